#include "skin/SkinPrompter.h"

#include "skin/MessageBoxWindow.h"

namespace xyf {

int SkinPrompter::ShowMessageBox(const std::string& text, const std::string& caption, MessageButtons buttons) {
    int kind = buttons == MessageButtons::YesNo ? 4 : buttons == MessageButtons::OkCancel ? 1 : 0;
    return xyf::ShowMessageBox(caption, text, "", kind);
}

}  // namespace xyf
