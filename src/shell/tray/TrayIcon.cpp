/*
 * Puts the program into the notification area in one of two ways, chosen once by the constructor:
 * an indicator when there is a menu and a StatusNotifier host answers, otherwise a GTK status
 * icon. The other methods test indicator_ and icon_ to tell which is in use. Pointer presses reach
 * the callbacks only from the status icon, while the indicator is given the menu itself. Both
 * report changes through onChanged.
 */
#include "shell/tray/TrayIcon.h"

#include "shell/common/ProgramIcon.h"
#include "shell/tray/TrayFlow.h"

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <algorithm>

namespace xyf {

namespace {

constexpr const char* kTrayTip = "星游坊";
constexpr const char* kIconName = "xingyoufang-tray";

}  // namespace

// The property call blocks for up to 2000 ms, and its flag keeps the question from starting a
// watcher that is not running.
bool StatusNotifierHostPresent() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return false;
    // No watcher, no answer within the timeout, or no host: no host to show the item.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.kde.StatusNotifierWatcher", "IsStatusNotifierHostRegistered"),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, nullptr);
    g_object_unref(bus);
    if (!reply) return false;
    GVariant* value = nullptr;
    // Unpacking gives a reference of its own to the inner value, so both it and the reply are
    // released. The type is checked first because a variant can hold something other than a
    // boolean.
    g_variant_get(reply, "(v)", &value);
    const bool present = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    return present;
}

TrayIcon::TrayIcon(GtkMenu* hostMenu) {
    if (hostMenu && StatusNotifierHostPresent())
        CreateIndicator(hostMenu);
    else
        CreateStatusIcon();
}

void TrayIcon::CreateIndicator(GtkMenu* hostMenu) {
    // The host loads the icon by name from a folder it is told; the program's icon is compiled in.
    if (gchar* folder = g_dir_make_tmp("xyf-tray-XXXXXX", nullptr)) {
        iconFolder_ = folder;
        g_free(folder);
        // A missing image or a failed save is tolerated: the indicator is created all the same,
        // without this file behind its name.
        if (Glib::RefPtr<Gdk::Pixbuf> image = ProgramIconImageFor(48)) {
            try {
                image->save(iconFolder_ + "/" + kIconName + ".png", "png");
            } catch (const Glib::Error&) {
            }
        }
    }
    // The icon name is the saved file's name without ".png"; the two must stay the same for the
    // host to find it in the folder.
    indicator_ = app_indicator_new_with_path("xingyoufang", kIconName, APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                             iconFolder_.c_str());
    app_indicator_set_title(indicator_, kTrayTip);
    // Connected before the menu and status are set, so a connection change that follows them is
    // noticed.
    g_signal_connect(indicator_, "connection-changed", G_CALLBACK(&TrayIcon::ConnectionChanged), this);
    app_indicator_set_menu(indicator_, hostMenu);
    // The host's secondary activation (usually the middle button) gives the menu's first row.
    GList* rows = gtk_container_get_children(GTK_CONTAINER(hostMenu));
    // An empty menu gives a null list and no target. The list belongs to this code, the rows in it
    // do not.
    if (rows) app_indicator_set_secondary_activate_target(indicator_, GTK_WIDGET(rows->data));
    g_list_free(rows);
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
}

void TrayIcon::ConnectionChanged(AppIndicator*, gboolean connected, gpointer self) {
    auto* tray = static_cast<TrayIcon*>(self);
    // Stored before the callback, so Embedded already gives the new state when called from it.
    tray->connected_ = connected;
    if (tray->onChanged) tray->onChanged();
}

// The status icon is the notification-area icon GTK 3 offers over the XEmbed system tray; it is
// deprecated there, and used here on purpose.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

void TrayIcon::CreateStatusIcon() {
    // 24 pixels is only the first drawing; SizeChanged replaces it once the area tells its size.
    // Without an image an empty icon is created, so icon_ is still set.
    Glib::RefPtr<Gdk::Pixbuf> image = ProgramIconImageFor(24);
    icon_ = image ? gtk_status_icon_new_from_pixbuf(image->gobj()) : gtk_status_icon_new();
    gtk_status_icon_set_title(icon_, kTrayTip);
    gtk_status_icon_set_tooltip_text(icon_, kTrayTip);
    g_signal_connect(icon_, "button-press-event", G_CALLBACK(&TrayIcon::Pressed), this);
    g_signal_connect(icon_, "size-changed", G_CALLBACK(&TrayIcon::SizeChanged), this);
    // Embedding and size both affect what Embedded and Geometry answer, so either change is passed
    // on.
    g_signal_connect(icon_, "notify::embedded", G_CALLBACK(&TrayIcon::Notified), this);
    g_signal_connect(icon_, "notify::size", G_CALLBACK(&TrayIcon::Notified), this);
    gtk_status_icon_set_visible(icon_, TRUE);
}

TrayIcon::~TrayIcon() {
    if (icon_) {
        // Disconnected first, so that hiding the icon cannot call back into an object being
        // destroyed. The indicator below follows the same order.
        g_signal_handlers_disconnect_by_data(icon_, this);
        gtk_status_icon_set_visible(icon_, FALSE);
        g_object_unref(icon_);
    }
    if (indicator_) {
        g_signal_handlers_disconnect_by_data(indicator_, this);
        app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
        g_object_unref(indicator_);
    }
    if (!iconFolder_.empty()) {
        // The file goes before its folder, since rmdir removes only an empty directory.
        g_remove((iconFolder_ + "/" + kIconName + ".png").c_str());
        g_rmdir(iconFolder_.c_str());
    }
}

bool TrayIcon::Embedded() const { return indicator_ ? connected_ : gtk_status_icon_is_embedded(icon_); }

bool TrayIcon::Geometry(GdkRectangle& area) const {
    // An indicator has no icon_, so it gets false and `area` stays untouched.
    if (!icon_ || !Embedded()) return false;
    return gtk_status_icon_get_geometry(icon_, nullptr, &area, nullptr);
}

gboolean TrayIcon::Pressed(GtkStatusIcon*, GdkEventButton* e, gpointer self) {
    auto* tray = static_cast<TrayIcon*>(self);
    // GTK sends a double-click as press, press, then a double press. Triple presses and other
    // events stop here.
    if (e->type != GDK_BUTTON_PRESS && e->type != GDK_2BUTTON_PRESS) return FALSE;
    // 400 is the starting value the setting overwrites; a negative setting is raised to 0 below,
    // as the cast would turn it into a huge limit.
    gint doubleClickMs = 400;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &doubleClickMs, nullptr);
    switch (tray->presses_.Press(e->button, e->type == GDK_2BUTTON_PRESS, e->time,
                                 static_cast<std::uint32_t>(std::max(0, doubleClickMs)))) {
    case TrayPress::kClick:
        if (tray->onClick) tray->onClick();
        return TRUE;
    case TrayPress::kRestore:
        if (tray->onRestore) tray->onRestore();
        return TRUE;
    case TrayPress::kMenu:
        if (tray->onMenu) tray->onMenu(reinterpret_cast<const GdkEvent*>(e));
        return TRUE;
    case TrayPress::kNone: break;
    }
    // Lets GTK go on with a press that had no meaning here. A recognised press counts as handled
    // even with no callback set.
    return FALSE;
}

gboolean TrayIcon::SizeChanged(GtkStatusIcon* icon, gint size, gpointer self) {
    // The notification area's size: the nearest drawing of the icon.
    if (Glib::RefPtr<Gdk::Pixbuf> image = ProgramIconImageFor(size)) gtk_status_icon_set_from_pixbuf(icon, image->gobj());
    // Notified reads only `self`, so the null arguments do no harm.
    Notified(nullptr, nullptr, self);
    // TRUE tells GTK the icon was updated for the new size, so it does not scale it itself.
    return TRUE;
}

void TrayIcon::Notified(GObject*, GParamSpec*, gpointer self) {
    auto* tray = static_cast<TrayIcon*>(self);
    if (tray->onChanged) tray->onChanged();
}

G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace xyf
