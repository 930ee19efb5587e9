// The shell's side of a browser control's plug for tests and tab_open_bench: a process of its own
// that embeds each plug id read from stdin (one decimal a line) in a socket of a new 900x640
// window at the screen's corner, as the shell embeds a tab host's page. WebKitGTK draws a page on
// its CPU path only into a plug of another process, as a tab host's is.
#include <gtk/gtkx.h>

#include <cstdlib>

namespace {

gboolean OnLine(GIOChannel* in, GIOCondition, gpointer) {
    gchar* line = nullptr;
    if (g_io_channel_read_line(in, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    const auto plug = static_cast<Window>(std::strtoul(line, nullptr, 10));
    g_free(line);
    if (plug == 0) return G_SOURCE_CONTINUE;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 900, 640);
    GtkWidget* socket = gtk_socket_new();
    gtk_container_add(GTK_CONTAINER(window), socket);
    gtk_widget_show_all(window);
    // The tab closed: its window goes with it.
    g_signal_connect_swapped(socket, "plug-removed", G_CALLBACK(gtk_widget_destroy), window);
    gtk_socket_add_id(GTK_SOCKET(socket), plug);
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(&argc, &argv)) return 1;
    GIOChannel* in = g_io_channel_unix_new(0);
    g_io_add_watch(in, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), OnLine, nullptr);
    gtk_main();
    g_io_channel_unref(in);
    return 0;
}
