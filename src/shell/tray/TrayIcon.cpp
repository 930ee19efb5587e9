#include "shell/tray/TrayIcon.h"

#include "shell/common/ProgramIcon.h"
#include "shell/tray/TrayFlow.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace xyf {

namespace {

constexpr const char* kTrayTip = "星游坊";

}  // namespace

// The status icon is the notification-area icon GTK 3 offers over the XEmbed system tray; it is
// deprecated there, and used here on purpose.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

TrayIcon::TrayIcon() {
    Glib::RefPtr<Gdk::Pixbuf> image = ProgramIconImageFor(24);
    icon_ = image ? gtk_status_icon_new_from_pixbuf(image->gobj()) : gtk_status_icon_new();
    gtk_status_icon_set_title(icon_, kTrayTip);
    gtk_status_icon_set_tooltip_text(icon_, kTrayTip);
    g_signal_connect(icon_, "button-press-event", G_CALLBACK(&TrayIcon::Pressed), this);
    g_signal_connect(icon_, "size-changed", G_CALLBACK(&TrayIcon::SizeChanged), this);
    g_signal_connect(icon_, "notify::embedded", G_CALLBACK(&TrayIcon::Notified), this);
    g_signal_connect(icon_, "notify::size", G_CALLBACK(&TrayIcon::Notified), this);
    gtk_status_icon_set_visible(icon_, TRUE);
}

TrayIcon::~TrayIcon() {
    g_signal_handlers_disconnect_by_data(icon_, this);
    gtk_status_icon_set_visible(icon_, FALSE);
    g_object_unref(icon_);
}

bool TrayIcon::Embedded() const { return gtk_status_icon_is_embedded(icon_); }

bool TrayIcon::Geometry(GdkRectangle& area) const {
    if (!Embedded()) return false;
    return gtk_status_icon_get_geometry(icon_, nullptr, &area, nullptr);
}

gboolean TrayIcon::Pressed(GtkStatusIcon*, GdkEventButton* e, gpointer self) {
    auto* tray = static_cast<TrayIcon*>(self);
    if (e->type != GDK_BUTTON_PRESS && e->type != GDK_2BUTTON_PRESS) return FALSE;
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
    return FALSE;
}

gboolean TrayIcon::SizeChanged(GtkStatusIcon* icon, gint size, gpointer self) {
    // The notification area's size: the nearest drawing of the icon.
    if (Glib::RefPtr<Gdk::Pixbuf> image = ProgramIconImageFor(size)) gtk_status_icon_set_from_pixbuf(icon, image->gobj());
    Notified(nullptr, nullptr, self);
    return TRUE;
}

void TrayIcon::Notified(GObject*, GParamSpec*, gpointer self) {
    auto* tray = static_cast<TrayIcon*>(self);
    if (tray->onChanged) tray->onChanged();
}

G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace xyf
