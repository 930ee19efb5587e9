/*
 * Walks each document's inputs from last to first, so a password field is met before the user name
 * field that precedes it. Capture returns the values it finds; fill empties the account's password
 * and user as it writes them, and that emptiness also tells the walk how far it has come. The page
 * functions run these walks over the documents in order.
 */
#include "host/LoginWalk.h"

#include <algorithm>

namespace xyf {

bool IsPasswordField(const LoginInput& input) { return input.type == "password"; }

// Many login pages ask for the user name in an e-mail or telephone field.
bool IsTextField(const LoginInput& input) {
    return input.type == "text" || input.type == "email" || input.type == "tel";
}

std::optional<CapturedLogin> CaptureLoginForm(LoginDocument& document) {
    if (!document.IsHtml()) return std::nullopt;
    std::string password;
    // Testing before decrementing lets the unsigned index stop at 0 and skips a document without
    // inputs.
    for (std::size_t i = document.InputCount(); i-- > 0;) {
        const LoginInput input = document.Input(i);
        if (IsPasswordField(input) && input.inForm && !input.value.empty()) {
            if (!password.empty()) return std::nullopt;
            // From here on a non-empty password means one was found: for inputs "ann", "pw" the
            // walk stores "pw", then returns with "ann".
            password = input.value;
        } else if (IsTextField(input) && !password.empty() && input.inForm && !input.value.empty()) {
            return CapturedLogin{input.value, password, document.Origin()};
        }
    }
    return std::nullopt;
}

bool FillLoginForm(LoginDocument& document, FillAccount& account) {
    if (!document.IsHtml()) return false;
    for (std::size_t i = document.InputCount(); i-- > 0;) {
        const LoginInput input = document.Input(i);
        if (IsPasswordField(input) && input.inForm) {
            // Nothing left to write: a second password field before any text field ends the walk.
            if (account.password.empty()) return false;
            document.SetValue(i, account.password);
            account.password.clear();
        } else if (IsTextField(input) && input.inForm) {
            // An empty password means it is already written, so this text field is the one for the
            // user name.
            if (account.password.empty()) {
                document.SetValue(i, account.user);
                account.user.clear();
                if (account.checkField.empty()) document.SubmitForm(i);
                return true;
            }
            if (!account.checkField.empty() && input.name == account.checkField) document.Focus(i);
        }
    }
    return false;
}

std::optional<CapturedLogin> CaptureLoginPage(const std::vector<LoginDocument*>& documents) {
    for (LoginDocument* document : documents) {
        if (!document) continue;
        if (auto found = CaptureLoginForm(*document)) return found;
    }
    return std::nullopt;
}

bool FillLoginPage(const std::vector<LoginDocument*>& documents, FillAccount& account) {
    // Without this, an empty site would equal the empty Origin() of documents such as about:blank.
    if (account.origin.empty()) return false;
    for (LoginDocument* document : documents) {
        if (!document || document->Origin() != account.origin) continue;
        if (FillLoginForm(*document, account)) return true;
    }
    return false;
}

std::vector<std::string> LoginFormOrigins(const std::vector<LoginDocument*>& documents) {
    std::vector<std::string> origins;
    for (LoginDocument* document : documents) {
        if (!document || !document->IsHtml()) continue;
        const std::string origin = document->Origin();
        // Tested before the inputs are read, so a site already listed costs no second walk.
        if (origin.empty() || std::find(origins.begin(), origins.end(), origin) != origins.end()) continue;
        for (std::size_t i = 0; i < document->InputCount(); ++i) {
            const LoginInput input = document->Input(i);
            if (IsPasswordField(input) && input.inForm) {
                origins.push_back(origin);
                break;
            }
        }
    }
    return origins;
}

}  // namespace xyf
