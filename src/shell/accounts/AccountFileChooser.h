#pragma once
#include <gtkmm/window.h>

#include <optional>
#include <string>

namespace xyf {

// The account file's save and open dialogs: no filter, no default extension. Nothing when cancelled.
std::optional<std::string> ChooseAccountFileToSave(Gtk::Window* owner);
std::optional<std::string> ChooseAccountFileToOpen(Gtk::Window* owner);

}  // namespace xyf
