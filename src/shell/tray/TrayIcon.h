#pragma once
#include "shell/tray/TrayFlow.h"

#include <gdk/gdk.h>

#include <functional>
#include <string>

typedef struct _GtkStatusIcon GtkStatusIcon;
typedef struct _GtkMenu GtkMenu;
typedef struct _AppIndicator AppIndicator;

namespace xyf {

// The shell's icon in the notification area, from creation to destruction: the program icon
// with the tip "星游坊". Where a StatusNotifierItem host runs, the icon is an item of that host,
// which shows `hostMenu` itself; otherwise it is an XEmbed icon whose presses are the owner's.
class TrayIcon {
public:
    explicit TrayIcon(GtkMenu* hostMenu);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // A notification area shows the icon.
    bool Embedded() const;
    // A StatusNotifierItem host shows it (Embedded then), not an XEmbed tray.
    bool ItemOfHost() const { return indicator_ != nullptr; }
    // Where it shows, on the screen; false while it does not, and for a host's item.
    bool Geometry(GdkRectangle& area) const;

    // A single left click.
    std::function<void()> onClick;
    // A left double-click.
    std::function<void()> onRestore;
    // A right press; the press event, for a menu at the pointer.
    std::function<void(const GdkEvent* press)> onMenu;
    // Embedded or not any more, or moved or resized.
    std::function<void()> onChanged;

private:
    void CreateStatusIcon();
    void CreateIndicator(GtkMenu* hostMenu);
    static gboolean Pressed(GtkStatusIcon* icon, GdkEventButton* e, gpointer self);
    static gboolean SizeChanged(GtkStatusIcon* icon, gint size, gpointer self);
    static void Notified(GObject* icon, GParamSpec* property, gpointer self);
    static void ConnectionChanged(AppIndicator* indicator, gboolean connected, gpointer self);

    GtkStatusIcon* icon_ = nullptr;
    TrayPresses presses_;
    AppIndicator* indicator_ = nullptr;
    bool connected_ = false;
    // The icon drawn into a private folder, which the host reads it from by name.
    std::string iconFolder_;
};

// A StatusNotifierItem host is registered with the session's watcher.
bool StatusNotifierHostPresent();

}  // namespace xyf
