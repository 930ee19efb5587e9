/*
 * Keeps one Gtk::Socket per tab in a stack, next to a blank page, an ended page and a hang notice.
 * Sync matches the sockets to the tab list but brings none into view; the Show methods and Hide
 * choose the page. The ended page and the notice are shared by all tabs, so endedHost_ and
 * hungHost_ remember which tab each was last shown for. onChanged tells the owner after a switch
 * of page.
 */
#include "shell/tabs/HostPanel.h"

#include "shell/tabs/ProtocolTabs.h"

#include <set>

namespace xyf {

HostPanel::HostPanel() {
    stack_.set_hexpand(true);
    stack_.set_vexpand(true);
    stack_.add(blank_);
    endedText_.set_text("游戏已结束");
    restart_.set_label("重新开始");
    restart_.set_halign(Gtk::ALIGN_CENTER);
    restart_.signal_clicked().connect([this] {
        if (onRestart) onRestart();
    });
    ended_.set_valign(Gtk::ALIGN_CENTER);
    ended_.set_halign(Gtk::ALIGN_CENTER);
    ended_.pack_start(endedText_, Gtk::PACK_SHRINK);
    ended_.pack_start(restart_, Gtk::PACK_SHRINK);
    ended_.show_all();
    // Layout can place the button after the page was switched, so the owner is told again once its
    // position is known.
    restart_.signal_size_allocate().connect([this](Gtk::Allocation&) {
        if (onChanged) onChanged();
    });
    stack_.add(ended_);
    hung_.onWait = [this] {
        if (onWaitForHung) onWaitForHung();
    };
    hung_.onRestart = [this] {
        if (onRestartHung) onRestartHung();
    };
    hung_.signal_size_allocate().connect([this](Gtk::Allocation&) {
        if (onChanged) onChanged();
    });
    stack_.add(hung_);
}

HostPanel::~HostPanel() { RemoveAll(); }

void HostPanel::RemoveAll() {
    for (auto& [key, socket] : sockets_) stack_.remove(*socket);
    sockets_.clear();
}

// Old sockets go before new ones come. A host is known by its key, so a tab whose host was
// replaced loses the old socket and gets a new one. onChanged is not called from here.
void HostPanel::Sync(const std::vector<ShellTab>& tabs) {
    std::set<TabKey> live;
    for (const ShellTab& t : tabs) live.insert(TabKeyOf(t.host));
    for (auto it = sockets_.begin(); it != sockets_.end();) {
        if (live.count(it->first)) {
            ++it;
            continue;
        }
        if (stack_.get_visible_child() == it->second.get()) stack_.set_visible_child(blank_);
        // A tab that is gone may be represented by a shared page instead of its socket, and that
        // page must go too.
        if (it->first == endedHost_ && stack_.get_visible_child() == &ended_) stack_.set_visible_child(blank_);
        if (it->first == hungHost_ && stack_.get_visible_child() == &hung_) stack_.set_visible_child(blank_);
        stack_.remove(*it->second);
        // erase returns the next entry, so the loop does not step on in this case.
        it = sockets_.erase(it);
    }
    for (const ShellTab& t : tabs) {
        const TabKey key = TabKeyOf(t.host);
        if (sockets_.count(key)) continue;
        auto socket = std::make_unique<Gtk::Socket>();
        // The socket stays when its plug goes away, so a crashed tab keeps its place.
        socket->signal_plug_removed().connect([] { return true; }, false);
        stack_.add(*socket);
        // add_id needs the socket's own window, which realizing creates. The stack must already be
        // inside a top-level window by then.
        gtk_widget_realize(GTK_WIDGET(socket->gobj()));
        socket->add_id(t.host.id);
        sockets_[key] = std::move(socket);
    }
}

void HostPanel::Show(TabKey host) {
    auto it = sockets_.find(host);
    if (it == sockets_.end()) return;
    // ShowEnded, ShowHung and Hide leave the socket hidden, and a Gtk::Stack cannot switch to a
    // hidden child.
    it->second->show();
    stack_.set_visible_child(*it->second);
    if (onChanged) onChanged();
}

void HostPanel::ShowEnded(TabKey host) {
    // The socket keeps the last picture of its plug: it goes out of sight.
    auto it = sockets_.find(host);
    if (it != sockets_.end()) it->second->hide();
    // Set even when the host has no socket; the page is shown all the same.
    endedHost_ = host;
    stack_.set_visible_child(ended_);
    if (onChanged) onChanged();
}

void HostPanel::ShowHung(TabKey host) {
    auto it = sockets_.find(host);
    if (it != sockets_.end()) it->second->hide();
    hungHost_ = host;
    stack_.set_visible_child(hung_);
    if (onChanged) onChanged();
}

HangNotice* HostPanel::ShownHangNotice() {
    // Being the stack's visible child is not enough: while the window itself is not on screen,
    // nothing is mapped and the result is null.
    return stack_.get_visible_child() == &hung_ && hung_.get_mapped() ? &hung_ : nullptr;
}

Gtk::Widget* HostPanel::ShownRestartButton() {
    return stack_.get_visible_child() == &ended_ && restart_.get_mapped() ? &restart_ : nullptr;
}

void HostPanel::Hide(TabKey host) {
    // The key is compared because the page is shared: if it was shown for A and then for B, hiding
    // A must not take B's page away.
    if ((host == endedHost_ && stack_.get_visible_child() == &ended_) ||
        (host == hungHost_ && stack_.get_visible_child() == &hung_)) {
        stack_.set_visible_child(blank_);
        if (onChanged) onChanged();
    }
    auto it = sockets_.find(host);
    if (it == sockets_.end()) return;
    // Switches to the blank page first, because a stack whose visible child gets hidden picks
    // another child by itself.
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
