/*
 * A modal dialog with one masked entry; Run gives its text on OK and nothing otherwise.
 */
#pragma once
#include "skin/SkinnedWindow.h"

#include <gtkmm/entry.h>

#include <optional>
#include <string>

namespace xyf {

// The tab-protection password.
class TabPasswordDialog : public SkinnedWindow {
public:
    TabPasswordDialog();
    std::optional<std::string> Run(Gtk::Window* owner);

    Gtk::Entry passwordBox;
};

}  // namespace xyf
