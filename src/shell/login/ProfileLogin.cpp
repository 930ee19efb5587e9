#include "shell/login/ProfileLogin.h"

#include "platform/Error.h"
#include "platform/FileIo.h"

namespace xyf {

std::string ProfileNameMessage(ProfileNameFault fault) {
    switch (fault) {
    case ProfileNameFault::kNone: return {};
    case ProfileNameFault::kEmpty: return kEnterNameText;
    case ProfileNameFault::kForbiddenCharacter:
    case ProfileNameFault::kControlCharacter: return "用户名不能含有 \\ / : * ? \" < > | 或控制字符！";
    case ProfileNameFault::kDotsOnly: return "用户名不能只由点组成！";
    case ProfileNameFault::kTooLong: return "用户名太长！";
    case ProfileNameFault::kNotText: return "用户名含有无效的字符！";
    }
    return kEnterNameText;
}

ProfileLogin::ProfileLogin(ProfileStore& shell, Settings& settings)
    : shell_(shell), settings_(settings), tried_(shell.ProgramFolder()) {
    tried_.SetPasswordCost(shell.PasswordCostUsed());
}

std::vector<std::string> ProfileLogin::ProfileNames() const { return ListProfileNames(shell_.UserDataFolder()); }

LoginOutcome ProfileLogin::Validate(const LoginForm& form) {
    using Kind = LoginOutcome::Kind;
    succeeded_ = false;
    afterwards_.clear();
    // Every try starts from an empty document of its own.
    tried_.ClearProfile();
    tried_.SetPath({});
    if (const ProfileNameFault fault = CheckProfileName(form.name); fault != ProfileNameFault::kNone)
        return {Kind::kRefused, ProfileNameMessage(fault)};
    tried_.SetPath(tried_.NamedProfilePath(form.name));
    const bool newProfile = form.mode == LoginMode::kNewProfile;
    try {
        if (FileExists(tried_.Path())) {
            if (newProfile) return {Kind::kRefused, kNameTakenText, true};
            // A profile that does not parse is refused and left as it is, never overwritten.
            if (!tried_.LoadProfile() || tried_.Document().TopLevelCount() < 2)
                return {Kind::kRefused, kDamagedLoginText};
        } else {
            if (!newProfile) return {Kind::kRefused, kNoSuchNameText};
            if (form.password != form.confirm) return {Kind::kRefused, kPasswordsDifferText};
        }
        if (form.password.empty()) return {Kind::kRefused, kEmptyPasswordText};
        if (!newProfile) {
            if (!tried_.CheckPassword(form.password)) {
                tried_.ClearProfile();  // nothing of a profile whose password was wrong stays in memory
                return {Kind::kRefused, kWrongPasswordText};
            }
            if (tried_.PasswordStoredInClear()) {
                // A password an earlier version kept in the clear is stored hashed from now on;
                // a failed write only delays that.
                tried_.SetPassword(form.password);
                try {
                    tried_.SaveProfile();
                } catch (const Error& e) {
                    afterwards_.push_back(e.what());
                }
            }
        } else {
            tried_.SetPassword(form.password);  // the skeleton with the hashed password
            tried_.SaveProfile();
        }
    } catch (const Error& e) {
        tried_.ClearProfile();
        afterwards_.clear();
        return {Kind::kFailed, e.what()};
    }
    // The login goes ahead when the setting cannot be written; the user hears of it afterwards.
    try {
        settings_.SetLogin(form.name);
    } catch (const Error& e) {
        afterwards_.push_back(e.what());
    }
    succeeded_ = true;
    return {Kind::kSucceeded, {}};
}

void ProfileLogin::Adopt() {
    if (!succeeded_) return;
    shell_.SwapWith(tried_);
    tried_.ClearProfile();
    tried_.SetPath({});
    succeeded_ = false;
}

void ProfileLogin::Cancel() {
    shell_.SetPath({});
    shell_.ClearProfile();
}

std::optional<std::string> LastProfileToOffer(const Settings& settings, const ProfileStore& profile) {
    std::string name = settings.Login();
    if (CheckProfileName(name) != ProfileNameFault::kNone) return std::nullopt;
    if (!FileExists(profile.NamedProfilePath(name))) return std::nullopt;
    return name;
}

bool LoginModeLayout::SwitchTo(LoginMode to, int confirmBoxHeight) {
    if (to == mode) return false;
    confirmTop += (to == LoginMode::kNewProfile ? 1 : -1) * (confirmBoxHeight + 8);
    mode = to;
    return true;
}

}  // namespace xyf
