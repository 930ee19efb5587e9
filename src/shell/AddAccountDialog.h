#pragma once
#include "skin/SkinnedWindow.h"

#include <gtkmm/entry.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>

#include <optional>
#include <string>

namespace xyf {

// "添加帐号" for one game of the side bar: the game box shows the game and cannot be changed.
class AddAccountDialog : public SkinnedWindow {
public:
    struct Account {
        std::string caption, user, password;
    };

    explicit AddAccountDialog(const std::string& gameCaption);
    // The boxes on OK; nothing on Cancel. OK with an empty account box is refused with a message.
    std::optional<Account> Run(Gtk::Window* owner);

    Gtk::Entry nameBox, gameBox, accountBox, passwordBox;

private:
    Gtk::Frame group_;
    Gtk::Label nameLabel_{"名称："}, gameLabel_{"游戏："}, accountLabel_{"帐号："}, passwordLabel_{"密码："};
};

}  // namespace xyf
