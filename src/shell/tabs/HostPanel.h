#pragma once
#include "shell/tabs/HangNotice.h"
#include "shell/tabs/ShellProtocol.h"
#include "shell/tabs/TabFlow.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/socket.h>
#include <gtkmm/stack.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace xyf {

// Panel2: one socket per tab embedding its host window, at most one of them shown.
class HostPanel {
public:
    HostPanel();
    ~HostPanel();
    HostPanel(const HostPanel&) = delete;
    HostPanel& operator=(const HostPanel&) = delete;

    Gtk::Widget& Widget() { return stack_; }
    // A socket for every tab of the list, none for a tab that is gone.
    void Sync(const std::vector<ShellTab>& tabs);
    void Show(TabKey host);
    void Hide(TabKey host);
    // The page of a tab whose host went away, in place of its socket.
    void ShowEnded(TabKey host);
    // The ended page's button when Panel2 shows it, else null.
    Gtk::Widget* ShownRestartButton();
    // The notice of a tab whose host stopped answering, in place of its socket (which would
    // show whatever was on screen there before).
    void ShowHung(TabKey host);
    // The notice when Panel2 shows it, else null.
    HangNotice* ShownHangNotice();
    // Takes every socket out (the window's end).
    void RemoveAll();
    // Whether Panel2 shows that host's socket.
    bool Shows(TabKey host) const;
    // The host whose socket has the window's keyboard focus, if any.
    std::optional<TabKey> FocusedHost() const;

    // After a host was shown or hidden.
    std::function<void()> onChanged;
    // The ended page's "重新开始".
    std::function<void()> onRestart;
    // The hang notice's "等待" and "重新开始".
    std::function<void()> onWaitForHung;
    std::function<void()> onRestartHung;

private:
    Gtk::Stack stack_;
    Gtk::Box blank_;
    Gtk::Box ended_{Gtk::ORIENTATION_VERTICAL, 12};
    Gtk::Label endedText_;
    Gtk::Button restart_;
    TabKey endedHost_ = 0;
    HangNotice hung_;
    TabKey hungHost_ = 0;
    std::map<TabKey, std::unique_ptr<Gtk::Socket>> sockets_;
};

}  // namespace xyf
