#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The walks over a page's INPUT elements that find a submitted login (capture) and write a saved
// account into a login form (fill). They run over an abstract document so that the web-process
// extension can feed them the real DOM and the unit tests a plain list.
namespace xyf {

// One INPUT element as the walks see it. type is compared exactly as the browser reports it.
struct LoginInput {
    std::string type;
    std::string value;
    std::string name;
    bool inForm = false;  // the element belongs to a form
};

// A document's INPUT elements in document order. Indexes stay valid for the whole walk, even if
// the page's own scripts change the document while a value is written.
class LoginDocument {
public:
    virtual ~LoginDocument() = default;
    virtual bool IsHtml() = 0;
    // The site of the document as the browser engine reports its frame's address (never what
    // the page says of itself); empty when it belongs to no site (about:blank, data:).
    virtual std::string Origin() = 0;
    virtual std::size_t InputCount() = 0;
    virtual LoginInput Input(std::size_t index) = 0;
    // Writes the value as if the user had typed it (the page sees its input events).
    virtual void SetValue(std::size_t index, const std::string& value) = 0;
    virtual void Focus(std::size_t index) = 0;
    virtual void SubmitForm(std::size_t index) = 0;
};

bool IsPasswordField(const LoginInput& input);
// A field that can hold the user name: type text, email or tel.
bool IsTextField(const LoginInput& input);

struct CapturedLogin {
    std::string user;
    std::string password;
    std::string origin{};  // the site of the document that held the password field
    bool operator==(const CapturedLogin&) const = default;
};

// The last filled password field that belongs to a form, and the nearest filled text field of a
// form before it. A second filled password field met before that text field (a registration
// form's repeated password) means no login: nothing is found.
std::optional<CapturedLogin> CaptureLoginForm(LoginDocument& document);

// The account to write; user and password are emptied as they are written.
struct FillAccount {
    std::string user;
    std::string password;
    std::string checkField;  // name of a field the user must type himself (verification code)
    std::string origin{};    // the site it belongs to: only documents of that site are written
};

// Writes the password into the last password field of a form and the user name into the nearest
// text field of a form before it, then submits that form unless the game has a check field; a
// check field after the password field gets the focus. True when the user name was written.
bool FillLoginForm(LoginDocument& document, FillAccount& account);

// A page is its top document followed by its frames' documents; both walks stop at the first
// document that answers yes. The fill passes over every document of another site than the
// account's, so a login form elsewhere on the page gets nothing.
std::optional<CapturedLogin> CaptureLoginPage(const std::vector<LoginDocument*>& documents);
bool FillLoginPage(const std::vector<LoginDocument*>& documents, FillAccount& account);

// The sites of the documents that hold a password field of a form, in walk order, each once:
// where a fill could write. Documents of no site are left out.
std::vector<std::string> LoginFormOrigins(const std::vector<LoginDocument*>& documents);

}  // namespace xyf
