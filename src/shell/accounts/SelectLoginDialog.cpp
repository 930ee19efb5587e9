/*
 * Shows a scrolling list of check boxes and returns which were ticked. Rows are made in the order
 * of the given names and never reordered, so callers match ticks to names by index.
 */
#include "shell/accounts/SelectLoginDialog.h"

#include "platform/Prompter.h"
#include "shell/common/DialogPlacement.h"

namespace xyf {

SelectLoginDialog::SelectLoginDialog(const std::vector<std::string>& users) : SkinnedWindow(true, 307, 166) {
    set_title("请选择登录帐号");
    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller_.set_size_request(289, 105);
    scroller_.set_shadow_type(Gtk::SHADOW_IN);
    for (const std::string& user : users) {
        rows_.push_back(std::make_unique<Gtk::CheckButton>(user));
        rows_.back()->set_name("selectlogin-user");
        list_.pack_start(*rows_.back(), Gtk::PACK_SHRINK);
    }
    scroller_.add(list_);
    Client().put(scroller_, 8, 8);
    scroller_.show_all();
    AddDialogButtons(1);
}

std::optional<std::vector<bool>> SelectLoginDialog::Run(Gtk::Window* owner) {
    CentreDialogOn(*this, owner);
    // OK with nothing ticked still returns a vector, all false; for no users it is empty. Only a
    // result other than OK gives nullopt.
    if (ShowModal() != kResultOk) return std::nullopt;
    std::vector<bool> ticks;
    for (const auto& row : rows_) ticks.push_back(row->get_active());
    return ticks;
}

}  // namespace xyf
