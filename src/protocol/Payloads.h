#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text payloads that travel between the shell and its tab hosts.
namespace xyf {

// Splits a text into lines: a line ends at CR, LF or CR LF; a break at the very end of the
// text opens no further line, so "" has no lines and "a\n" has one.
std::vector<std::string> SplitLines(std::string_view text);

// ---- Launch text: location, or location LF user name ----

struct LaunchText {
    std::string location;
    std::string user;  // empty when the launch named no account
};

std::string BuildLaunchText(const std::string& location, const std::string& user);
// From a tab host's argument vector: program, container, location[, user]. The location and
// the user are taken whole, blanks included; further arguments are ignored.
std::string LaunchTextFromArguments(const std::vector<std::string>& args);
// The location is the text up to its first LF (all of it when there is none); the user the rest.
LaunchText SplitLaunchText(std::string_view text);

// ---- Registration reply: shell to host ----

// A saved password and the site it belongs to (empty: not recorded, as in older profiles).
struct SavedLogin {
    std::string password;
    std::string origin;

    bool operator==(const SavedLogin&) const = default;
};

// What the shell found for the launch; the caller does the lookups.
struct RegistrationLookup {
    // The game's url; empty optional when the location finds no game or the game has no url.
    std::optional<std::string> gameUrl;
    std::optional<std::string> gameCheck;  // the game's check attribute, if it has one
    // The saved accounts for location and user that store a password, in stored order: one per
    // site the account was saved on.
    std::vector<SavedLogin> saved{};
};

std::string BuildRegistrationReply(const std::string& location, const std::string& user,
                                   const RegistrationLookup& found);

struct RegistrationReply {
    std::string address;
    std::string checkField;
    std::string user;
    // The passwords to fill, each with its site; none when the launch named no saved password.
    std::vector<SavedLogin> logins{};
    bool captureArmed = false;  // the reply named a game (three lines or more)

    bool operator==(const RegistrationReply&) const = default;
};

// Address, check field, user, then password and site alternately (the last site may be left
// out, and an older shell sends one password without its site); fewer than three lines: the
// whole text is the address and capture stays off.
RegistrationReply ReadRegistrationReply(std::string_view text);

// ---- Captured-account record: host to shell ----

// The record's last field: how the account was captured. Hosts send the form kind; the shell
// also handles the manual kind (always asks, may overwrite a saved account).
inline constexpr const char* kCaptureKindForm = "0";
inline constexpr const char* kCaptureKindManual = "1";

struct CapturedAccount {
    std::string location;
    std::string user;
    std::string password;
    std::string title;
    std::string kind = kCaptureKindForm;
    // The site of the page that held the password field; empty when the host knew none.
    std::string origin{};

    bool operator==(const CapturedAccount&) const = default;
};

// Five fields joined by CR LF, without a final break; the site follows as a sixth when known.
std::string BuildCapturedAccountRecord(const CapturedAccount& account);
// None unless the text has five lines (an older host's record, or one without a site) or six
// whose last is a site, and the first is not empty. A value that held a line break therefore
// makes the record unreadable, and the shell ignores it.
std::optional<CapturedAccount> ReadCapturedAccountRecord(std::string_view text);

// The bytes of a copy-data block for a text: the text and one NUL.
std::string CopyDataBytes(std::string_view text);
// The text in a copy-data block: up to its first NUL, never past the block's byte count.
std::string_view CopyDataText(std::string_view bytes);

// ---- Progress ----

inline constexpr int kProgressScale = 200;

// progress x 200 / maximum while 0 <= progress < maximum, else 0; never overflows.
int ProgressValue(std::int64_t progress, std::int64_t maximum);

// ---- Spare tab host: its start argument, the launch it is handed (WM_SPARE_HOST_ADOPT) ----

// The argument that starts a spare tab host: executable, this, container handle.
inline constexpr const char* kSpareHostArgument = "--spare-tab-host";

// Location and user with kSpareLaunchSeparator between; read back only with exactly one.
std::string SpareLaunchPayload(const std::string& location, const std::string& user);
bool ReadSpareLaunchPayload(std::string_view payload, std::string& location, std::string& user);

}  // namespace xyf
