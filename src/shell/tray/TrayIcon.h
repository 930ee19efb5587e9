#pragma once
#include "shell/tray/TrayFlow.h"

#include <gdk/gdk.h>

#include <functional>

typedef struct _GtkStatusIcon GtkStatusIcon;

namespace xyf {

// The shell's icon in the notification area, from creation to destruction: the program icon
// with the tip "星游坊". Presses on it are the owner's.
class TrayIcon {
public:
    TrayIcon();
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // A notification area shows the icon.
    bool Embedded() const;
    // Where it shows, on the screen; false while it does not.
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
    static gboolean Pressed(GtkStatusIcon* icon, GdkEventButton* e, gpointer self);
    static gboolean SizeChanged(GtkStatusIcon* icon, gint size, gpointer self);
    static void Notified(GObject* icon, GParamSpec* property, gpointer self);

    GtkStatusIcon* icon_ = nullptr;
    TrayPresses presses_;
};

}  // namespace xyf
