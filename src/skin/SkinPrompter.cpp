#include "skin/SkinPrompter.h"

#include "skin/MessageBoxWindow.h"

namespace xyf {

int SkinPrompter::ShowMessageBox(const std::string& text, const std::string& caption, MessageButtons buttons) {
    int kind = buttons == MessageButtons::YesNo ? 4 : buttons == MessageButtons::OkCancel ? 1 : 0;
    // A text of two lines fills the box's two labels.
    const auto lf = text.find('\n');
    if (lf == std::string::npos) return xyf::ShowMessageBox(caption, text, "", kind);
    return xyf::ShowMessageBox(caption, text.substr(0, lf), text.substr(lf + 1), kind);
}

}  // namespace xyf
