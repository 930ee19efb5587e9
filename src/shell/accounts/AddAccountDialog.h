#pragma once
#include "catalogue/Catalogue.h"
#include "shell/accounts/GamePicker.h"
#include "skin/SkinnedWindow.h"

#include <gtkmm/button.h>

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
        std::string location;  // the picked game's; empty for the dialog of one game
    };

    explicit AddAccountDialog(const std::string& gameCaption);
    // The game is picked from the catalogue with the drop-down button beside the game box.
    explicit AddAccountDialog(const Catalogue& catalogue);
    // The boxes on OK; nothing on Cancel. OK with an empty account box is refused with a message,
    // and so is OK before a game was picked.
    std::optional<Account> Run(Gtk::Window* owner);

    Gtk::Entry nameBox, gameBox, accountBox, passwordBox;
    Gtk::Button dropButton;

private:
    void DropPicker();

    const Catalogue* catalogue_ = nullptr;
    std::string location_;
    GamePicker picker_;
    Gtk::Frame group_;
    Gtk::Label nameLabel_{"名称："}, gameLabel_{"游戏："}, accountLabel_{"帐号："}, passwordLabel_{"密码："};
};

}  // namespace xyf
