/*
 * Declares a modal prompt that takes the proposed interval as text and returns the entered one as
 * text.
 */
#pragma once
#include "skin/SkinnedWindow.h"

#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <optional>
#include <string>

namespace xyf {

// The auto-refresh interval in seconds.
class RefreshIntervalDialog : public SkinnedWindow {
public:
    explicit RefreshIntervalDialog(const std::string& proposed);
    // Holds a value only when the dialog ended with OK.
    std::optional<std::string> Run(Gtk::Window* owner);

    Gtk::Label intervalLabel, secondsLabel, noteTitle, noteShort, noteAdvice;
    Gtk::Entry intervalBox;
};

}  // namespace xyf
