#pragma once
#include <string>

namespace xyf {

// Buttons of the program's message box and the results it gives (those of Windows dialogs).
enum class MessageButtons { Ok, OkCancel, YesNo };
inline constexpr int kResultOk = 1;
inline constexpr int kResultCancel = 2;
inline constexpr int kResultYes = 6;
inline constexpr int kResultNo = 7;

inline constexpr const char* kCaptionHint = "提示";
inline constexpr const char* kCaptionConfirm = "确认";
// Asked wherever an account that is already saved would be written again.
inline constexpr const char* kOverwriteAccountText = "游戏大厅中有相同的帐号，是否覆盖？";

// Where logic asks the user something: the shell answers with its skinned message box, tests
// with scripted answers.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual int ShowMessageBox(const std::string& text, const std::string& caption, MessageButtons buttons) = 0;
};

}  // namespace xyf
