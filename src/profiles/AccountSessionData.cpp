/*
 * Keeps an account's session settings as attributes of its entry, and maps its session id to a
 * data folder next to the profile file. SessionFolder gives an empty path for a malformed id or a
 * missing profile path, and the functions that remove or empty a folder take that as nothing to
 * do. Check turns file system error codes into Error.
 */
#include "profiles/AccountSessionData.h"

#include "platform/Error.h"

#include <sodium.h>

#include <filesystem>
#include <system_error>

namespace xyf {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKeepLogin = "keeplogin";
constexpr const char* kSession = "session";
constexpr const char* kProxy = "proxy";
constexpr const char* kProxyUser = "proxyuser";
constexpr const char* kProxyPassword = "proxypass";
constexpr const char* kAgent = "agent";
constexpr std::size_t kSessionIdBytes = 16;

void SetOrRemove(pugi::xml_node entry, const char* name, const std::string& value) {
    if (value.empty()) {
        RemoveAttr(entry, name);
    } else {
        SetAttr(entry, name, value);
    }
}

void Check(const std::error_code& ec, const std::string& what, const std::string& folder) {
    if (ec) throw Error(what + " " + folder + ": " + ec.message());
}

}  // namespace

AccountNetwork ReadAccountNetwork(pugi::xml_node entry) {
    AccountNetwork n;
    n.keepLogin = Attr(entry, kKeepLogin) == "1";
    n.sessionId = Attr(entry, kSession);
    n.proxy = Attr(entry, kProxy);
    n.proxyUser = Attr(entry, kProxyUser);
    n.proxyPassword = Attr(entry, kProxyPassword);
    n.userAgent = Attr(entry, kAgent);
    return n;
}

void WriteAccountNetwork(pugi::xml_node entry, const AccountNetwork& network) {
    // Off is stored as no attribute at all; reading counts only "1" as on.
    SetOrRemove(entry, kKeepLogin, network.keepLogin ? "1" : "");
    SetOrRemove(entry, kSession, network.sessionId);
    SetOrRemove(entry, kProxy, network.proxy);
    SetOrRemove(entry, kProxyUser, network.proxyUser);
    SetOrRemove(entry, kProxyPassword, network.proxyPassword);
    SetOrRemove(entry, kAgent, network.userAgent);
}

bool IsSessionId(std::string_view id) {
    // Two digits a byte, so 32 characters. As only digits and a to f pass, an id cannot hold a
    // slash or dots that lead out of the sessions folder.
    if (id.size() != kSessionIdBytes * 2) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string NewSessionId() {
    // A repeated call returns 1, so only a negative result is a failure.
    if (sodium_init() < 0) throw Error("Cannot make a session folder name");
    unsigned char bytes[kSessionIdBytes];
    randombytes_buf(bytes, sizeof bytes);
    // One more than the 32 digits, for the terminating zero.
    char hex[kSessionIdBytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

std::string SessionsFolderOf(const std::string& profilePath) {
    if (profilePath.empty()) return {};
    std::string base = profilePath;
    constexpr std::string_view kDat = ".dat";
    // "a/main.dat" gives "a/main.sessions", while "a/main.xml" keeps its ending and gives
    // "a/main.xml.sessions".
    if (base.size() > kDat.size() && base.compare(base.size() - kDat.size(), kDat.size(), kDat) == 0)
        base.resize(base.size() - kDat.size());
    return base + ".sessions";
}

std::string SessionFolder(const std::string& profilePath, std::string_view sessionId) {
    if (!IsSessionId(sessionId) || profilePath.empty()) return {};
    return SessionsFolderOf(profilePath) + "/" + std::string(sessionId);
}

void MakePrivateFolder(const std::string& folder) {
    const fs::path path(folder);
    // Parent first, because create_directory makes a single level. A folder that exists already is
    // no error and gets its permissions set again.
    for (const fs::path& p : {path.parent_path(), path}) {
        std::error_code ec;
        fs::create_directory(p, ec);
        Check(ec, "Cannot create folder", p.string());
        fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace, ec);
        Check(ec, "Cannot protect folder", p.string());
    }
}

void RemoveSessionFolder(const std::string& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    fs::remove_all(folder, ec);
    Check(ec, "Cannot remove folder", folder);
}

void EmptySessionFolder(const std::string& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    // The status of the path itself, so a symbolic link is not followed and its target is not
    // emptied. A missing folder ends here too.
    if (!fs::is_directory(fs::symlink_status(folder, ec))) return;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        // A code of its own, so that ec still holds the result of opening the folder for the check
        // after the loop.
        std::error_code one;
        fs::remove_all(e.path(), one);
        Check(one, "Cannot empty folder", folder);
    }
    Check(ec, "Cannot empty folder", folder);
}

}  // namespace xyf
