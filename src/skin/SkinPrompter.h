#pragma once
#include "platform/Prompter.h"

#include <string>

namespace xyf {

// The message box behind the logic's Prompter: OK is kind 0, OK/Cancel kind 1, Yes/No kind 4.
class SkinPrompter : public Prompter {
public:
    int ShowMessageBox(const std::string& text, const std::string& caption, MessageButtons buttons) override;
};

}  // namespace xyf
