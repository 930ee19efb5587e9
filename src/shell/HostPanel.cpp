/*
 * Keeps a GTK stack with one socket per tab host, keyed by TabKey, and a blank page for when no
 * host is shown. Sync must have added a host before Show or Hide can act on it; an unknown key is
 * ignored and does not fire onChanged.
 */
#include "shell/HostPanel.h"

#include "shell/ProtocolTabs.h"

#include <set>

namespace xyf {

HostPanel::HostPanel() {
    stack_.set_hexpand(true);
    stack_.set_vexpand(true);
    stack_.add(blank_);
}

HostPanel::~HostPanel() { RemoveAll(); }

void HostPanel::RemoveAll() {
    for (auto& [key, socket] : sockets_) stack_.remove(*socket);
    sockets_.clear();
}

void HostPanel::Sync(const std::vector<ShellTab>& tabs) {
    std::set<TabKey> live;
    for (const ShellTab& t : tabs) live.insert(TabKeyOf(t.host));
    for (auto it = sockets_.begin(); it != sockets_.end();) {
        if (live.count(it->first)) {
            ++it;
            continue;
        }
        // The blank page takes over first, so removing the socket does not leave the stack without
        // a visible child.
        if (stack_.get_visible_child() == it->second.get()) stack_.set_visible_child(blank_);
        stack_.remove(*it->second);
        it = sockets_.erase(it);
    }
    for (const ShellTab& t : tabs) {
        const TabKey key = TabKeyOf(t.host);
        if (sockets_.count(key)) continue;
        auto socket = std::make_unique<Gtk::Socket>();
        // The socket stays when its plug goes away, so a crashed tab keeps its place.
        socket->signal_plug_removed().connect([] { return true; }, false);
        stack_.add(*socket);
        // GTK needs the socket anchored under a top-level window before add_id, so it joins the
        // stack and is realized first.
        gtk_widget_realize(GTK_WIDGET(socket->gobj()));
        socket->add_id(t.host.id);
        sockets_[key] = std::move(socket);
    }
}

void HostPanel::Show(TabKey host) {
    auto it = sockets_.find(host);
    if (it == sockets_.end()) return;
    // A GTK stack does not switch to a hidden child, so a socket hidden by Hide has to be shown
    // first.
    it->second->show();
    stack_.set_visible_child(*it->second);
    if (onChanged) onChanged();
}

void HostPanel::Hide(TabKey host) {
    auto it = sockets_.find(host);
    if (it == sockets_.end()) return;
    // Blank goes up before the socket is hidden; otherwise the stack picks another visible child
    // itself, which could be a different tab's host.
    if (stack_.get_visible_child() == it->second.get()) stack_.set_visible_child(blank_);
    it->second->hide();
    if (onChanged) onChanged();
}

bool HostPanel::Shows(TabKey host) const {
    auto it = sockets_.find(host);
    if (it == sockets_.end()) return false;
    return it->second->get_visible() && stack_.get_visible_child() == it->second.get();
}

std::optional<TabKey> HostPanel::FocusedHost() const {
    for (const auto& [key, socket] : sockets_)
        if (socket->is_focus()) return key;
    return std::nullopt;
}

}  // namespace xyf
