#pragma once
#include "profiles/ProfileNames.h"
#include "profiles/ProfileStore.h"
#include "settings/Settings.h"

#include <optional>
#include <string>
#include <vector>

namespace xyf {

inline constexpr const char* kLoginCaption = "用户登录";
inline constexpr const char* kEnterNameText = "请输入用户名！";
inline constexpr const char* kNameTakenText = "用户名已存在！";
inline constexpr const char* kPasswordsDifferText = "两次输入密码不一致！";
inline constexpr const char* kNoSuchNameText = "用户名不存在！";
inline constexpr const char* kEmptyPasswordText = "密码不能为空！";
inline constexpr const char* kWrongPasswordText = "密码错误！";
inline constexpr const char* kDamagedLoginText = "帐号文件已损坏，无法登录！";

// The message for a name that cannot be a profile's file name; empty for a good name.
std::string ProfileNameMessage(ProfileNameFault fault);

// Login mode (the confirmation box hidden) and new-profile mode (it shows).
enum class LoginMode { kLogin, kNewProfile };

// What the dialog's boxes hold when "登录" is pressed or Enter is typed in a box.
struct LoginForm {
    LoginMode mode = LoginMode::kLogin;
    std::string name, password, confirm;
};

struct LoginOutcome {
    enum class Kind {
        kRefused,    // `text` goes into the message line; the dialog stays
        kFailed,     // a file could not be read or written: `text` in a message box, the line keeps its text
        kSucceeded,  // the message line is emptied and the dialog closes
    };
    Kind kind = Kind::kRefused;
    std::string text;
    // "用户名已存在！" sends the focus to the name box.
    bool focusName = false;
};

// The confirmation of the login dialog without its widgets. The profile tried is loaded into a
// document of its own; the shell's profile is not touched until the caller adopts the chosen one,
// so a capture or a registration answered while the dialog is open never meets a half-made
// profile or one whose password was wrong.
class ProfileLogin {
public:
    // `shell`: the shell's profile (its folder and password cost; it is only changed by
    // Adopt and Cancel). `settings`: General/login is written on success.
    ProfileLogin(ProfileStore& shell, Settings& settings);

    LoginOutcome Validate(const LoginForm& form);
    bool Succeeded() const { return succeeded_; }
    // Problems that did not stop a successful login (writing General/login, storing a password
    // kept in the clear as a hash), for the user once the dialog has closed.
    const std::vector<std::string>& Afterwards() const { return afterwards_; }

    // After a success: the chosen profile becomes the shell's (path and document).
    void Adopt();
    // No profile chosen: the shell's profile path is emptied and its document cleared.
    void Cancel();

    // The named profiles for the dialog's list.
    std::vector<std::string> ProfileNames() const;

private:
    ProfileStore& shell_;
    Settings& settings_;
    ProfileStore tried_;
    bool succeeded_ = false;
    std::vector<std::string> afterwards_;
};

// The profile General/login names when it is a good name whose file exists: the dialog shows at
// start-up with it. None otherwise.
std::optional<std::string> LastProfileToOffer(const Settings& settings, const ProfileStore& profile);

// Where the "登录" button lies and how high the client area is in either mode. Entering
// new-profile mode moves the button down by the confirmation box's height + 8, leaving it moves
// it up by as much; switching to the mode already set moves nothing.
struct LoginModeLayout {
    LoginMode mode = LoginMode::kLogin;
    int confirmTop = 144;
    int ClientHeight() const { return confirmTop + 44; }
    // True when the mode changed.
    bool SwitchTo(LoginMode to, int confirmBoxHeight);
};

}  // namespace xyf
