#pragma once
#include "shell/ShellProtocol.h"
#include "shell/TabFlow.h"

#include <gtkmm/box.h>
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
    // Takes every socket out (the window's end).
    void RemoveAll();
    // Whether Panel2 shows that host's socket.
    bool Shows(TabKey host) const;
    // The host whose socket has the window's keyboard focus, if any.
    std::optional<TabKey> FocusedHost() const;

    // After a host was shown or hidden.
    std::function<void()> onChanged;

private:
    Gtk::Stack stack_;
    Gtk::Box blank_;
    std::map<TabKey, std::unique_ptr<Gtk::Socket>> sockets_;
};

}  // namespace xyf
