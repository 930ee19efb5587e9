/*
 * Turns the commands posted by the account manager page into changes of the profile document, and
 * saved accounts into the JSON rows that page shows. A message passes through
 * ParseAccountPageCommand, which gives a complete command or nothing, and then to
 * AccountPageRows::Apply, which finds the account by the id in the command. Row fills that id map,
 * so ListAll or RowFor must have handed out an id before a command can use it. Apply checks
 * session settings before it edits anything and saves the profile before it removes a data folder.
 */
#include "profiles/AccountPage.h"

#include "platform/Error.h"
#include "protocol/AccountSession.h"

#include <cstdint>
#include <variant>

namespace xyf {
namespace {

// The value's range picks a length of one to four bytes, and each byte after the first carries six
// bits. For example 0x20AC becomes E2 82 AC. Surrogates and values above 0x10FFFF are not checked
// here: String has already refused or combined them.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A reader of the flat objects the page posts: string and integer members only.
class FlatJson {
public:
    using Value = std::variant<std::string, long long>;

    explicit FlatJson(std::string_view text) : s_(text) {}

    std::optional<std::map<std::string, Value>> Object() {
        std::map<std::string, Value> members;
        Blank();
        if (!Take('{')) return std::nullopt;
        Blank();
        // Text after the closing brace makes the whole object invalid, apart from white space.
        if (Take('}')) return End() ? std::optional(members) : std::nullopt;
        for (;;) {
            Blank();
            std::optional<std::string> name = String();
            if (!name) return std::nullopt;
            Blank();
            if (!Take(':')) return std::nullopt;
            Blank();
            std::optional<Value> value = Member();
            if (!value) return std::nullopt;
            // A repeated name is ambiguous: refused.
            if (!members.emplace(std::move(*name), std::move(*value)).second) return std::nullopt;
            Blank();
            if (Take('}')) return End() ? std::optional(members) : std::nullopt;
            // After a comma the loop insists on another name, so a trailing comma as in {"a":1,}
            // is refused.
            if (!Take(',')) return std::nullopt;
        }
    }

private:
    bool End() {
        Blank();
        return at_ == s_.size();
    }
    void Blank() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r')) ++at_;
    }
    bool Take(char c) {
        if (at_ < s_.size() && s_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    std::optional<Value> Member() {
        if (at_ < s_.size() && s_[at_] == '"') {
            std::optional<std::string> text = String();
            if (!text) return std::nullopt;
            return Value(std::move(*text));
        }
        // Whatever does not start with a quote must be an integer, so true, null, arrays and
        // nested objects fail here.
        return Integer();
    }
    std::optional<Value> Integer() {
        const bool negative = Take('-');
        const std::size_t first = at_;
        long long value = 0;
        while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') {
            // Tested before the multiplication so that neither the sum nor its negation can
            // overflow. The limit is 899999999999999999, which with a last digit of 9 gives
            // 8999999999999999999, still within long long. One more in value is refused.
            if (value > (9'000'000'000'000'000'000LL - 9) / 10) return std::nullopt;
            value = value * 10 + (s_[at_++] - '0');
        }
        // No digit was read: a lone minus sign or some other character.
        if (at_ == first) return std::nullopt;
        // Leading zeros and fractions are not integers as the page writes them.
        if (at_ - first > 1 && s_[first] == '0') return std::nullopt;
        if (at_ < s_.size() && (s_[at_] == '.' || s_[at_] == 'e' || s_[at_] == 'E')) return std::nullopt;
        return Value(negative ? -value : value);
    }
    std::optional<std::uint32_t> Hex4() {
        // The position never passes the end of the text, so this unsigned subtraction cannot wrap.
        if (s_.size() - at_ < 4) return std::nullopt;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s_[at_++];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<std::uint32_t>(c - 'A' + 10);
            else return std::nullopt;
        }
        return v;
    }
    std::optional<std::string> String() {
        if (!Take('"')) return std::nullopt;
        std::string out;
        while (at_ < s_.size()) {
            const char c = s_[at_++];
            if (c == '"') return out;
            // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative
            // there and be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last character has nothing to escape, and reading on would run
            // past the text.
            if (at_ == s_.size()) return std::nullopt;
            switch (s_[at_++]) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                std::optional<std::uint32_t> cp = Hex4();
                if (!cp) return std::nullopt;
                // A low surrogate is valid only as the second half of a pair, which the next
                // branch reads itself.
                if (*cp >= 0xDC00 && *cp <= 0xDFFF) return std::nullopt;
                // A high surrogate must be followed at once by an escaped low one, and the two
                // give one code point. For D83D and DE00 that is 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                if (*cp >= 0xD800 && *cp <= 0xDBFF) {
                    if (!Take('\\') || !Take('u')) return std::nullopt;
                    std::optional<std::uint32_t> low = Hex4();
                    if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
                    *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
                }
                // A NUL cannot live in a document attribute.
                if (*cp == 0) return std::nullopt;
                AppendUtf8(out, *cp);
                break;
            }
            default: return std::nullopt;
            }
        }
        // Reached only when the text ends before the closing quote.
        return std::nullopt;
    }

    // Only a view: the text must outlive the reader. The parsed members are copies and do not
    // depend on it.
    std::string_view s_;
    std::size_t at_ = 0;
};

// Null stands for both a missing member and one that is an integer, so callers refuse the two
// alike. The pointer leads into the map and is good only while the map lives.
const std::string* TextOf(const std::map<std::string, FlatJson::Value>& m, const char* name) {
    auto it = m.find(name);
    return it == m.end() ? nullptr : std::get_if<std::string>(&it->second);
}

}  // namespace

std::optional<AccountPageCommand> ParseAccountPageCommand(std::string_view json) {
    std::optional<std::map<std::string, FlatJson::Value>> members = FlatJson(json).Object();
    if (!members) return std::nullopt;
    const std::string* cmd = TextOf(*members, "cmd");
    auto id = members->find("id");
    // The id must be a JSON number; "5" in quotes is refused.
    if (!cmd || id == members->end() || !std::holds_alternative<long long>(id->second)) return std::nullopt;
    AccountPageCommand command;
    command.id = std::get<long long>(id->second);
    // These two kinds need nothing but the id, so other members are not looked at, even when their
    // type is wrong.
    if (*cmd == "delete" || *cmd == "clearlogin") {
        command.kind = *cmd == "delete" ? AccountPageCommand::Kind::kDelete : AccountPageCommand::Kind::kClearLogin;
        return command;
    }
    if (*cmd != "save") return std::nullopt;
    const std::string* caption = TextOf(*members, "caption");
    const std::string* user = TextOf(*members, "user");
    const std::string* password = TextOf(*members, "password");
    if (!caption || !user || !password) return std::nullopt;
    command.kind = AccountPageCommand::Kind::kSave;
    command.caption = *caption;
    command.user = *user;
    command.password = *password;
    // The presence of keep decides whether session settings were sent. With it, the other four
    // must be there as strings, though they may be empty; without it, they are ignored and network
    // stays absent.
    if (auto keep = members->find("keep"); keep != members->end()) {
        const long long* flag = std::get_if<long long>(&keep->second);
        const std::string* proxy = TextOf(*members, "proxy");
        const std::string* proxyUser = TextOf(*members, "proxyUser");
        const std::string* proxyPassword = TextOf(*members, "proxyPassword");
        const std::string* agent = TextOf(*members, "agent");
        if (!flag || (*flag != 0 && *flag != 1) || !proxy || !proxyUser || !proxyPassword || !agent) return std::nullopt;
        // The session id stays empty here, since the page has no say in the folder name;
        // ApplyNetwork fills it in.
        AccountNetwork network;
        network.keepLogin = *flag == 1;
        network.proxy = *proxy;
        network.proxyUser = *proxyUser;
        network.proxyPassword = *proxyPassword;
        network.userAgent = *agent;
        command.network = network;
    }
    return command;
}

std::string JsonQuote(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        // Unsigned, so that the shift below gives a valid index into kHex and bytes from 0x80 up
        // are not taken for control characters.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Control characters escaped; '<' too, so the text can never close a script element.
            if (u < 0x20 || c == '<') {
                out += "\\u00";
                out += kHex[u >> 4];
                out += kHex[u & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

std::string AccountPageRows::Row(const Key& key, const SavedAccount& account, const AccountNetwork& network) {
    // Ids are not reused, and earlier ones stay in the map, so a row from an older list still
    // leads to its account.
    const long long id = next_++;
    ids_[id] = key;
    return "{\"id\":" + std::to_string(id) + ",\"caption\":" + JsonQuote(account.caption.value_or("")) +
           ",\"user\":" + JsonQuote(account.user) + ",\"password\":" + JsonQuote(account.password.value_or("")) +
           ",\"site\":" + JsonQuote(account.origin) + ",\"keep\":" + (network.keepLogin ? "1" : "0") +
           ",\"proxy\":" + JsonQuote(network.proxy) + ",\"proxyUser\":" + JsonQuote(network.proxyUser) +
           ",\"proxyPassword\":" + JsonQuote(network.proxyPassword) + ",\"agent\":" + JsonQuote(network.userAgent) +
           "}";
}

std::string AccountPageRows::ListAll() {
    std::string out = "[";
    for (const SavedAccount& account : store_.Accounts().List()) {
        if (!account.caption) continue;
        // Longer than the opening bracket means a row was written already. The position in the
        // list would not tell, because accounts without a caption are skipped.
        if (out.size() > 1) out += ',';
        const Key key{account.location, account.user, account.origin};
        out += Row(key, account, ReadAccountNetwork(EntryOf(key)));
    }
    return out + "]";
}

std::string AccountPageRows::RowFor(const std::string& location, const std::string& user) {
    // The first match ends the search even when it has no caption; a later account with the same
    // location and user is not tried.
    for (const SavedAccount& account : store_.Accounts().List())
        if (account.location == location && account.user == user) {
            const Key key{location, user, account.origin};
            return account.caption ? "[" + Row(key, account, ReadAccountNetwork(EntryOf(key))) + "]" : "[]";
        }
    return "[]";
}

bool AccountPageRows::Apply(const AccountPageCommand& command) {
    auto id = ids_.find(command.id);
    if (id == ids_.end()) return false;
    pugi::xml_node entry = EntryOf(id->second);
    // The account has gone since its row was made, so the id is dropped as well.
    if (!entry) {
        ids_.erase(id);
        return false;
    }
    // Read before any edit: the folder's name stands in the entry, and deleting the account would
    // take it away.
    const AccountNetwork stored = ReadAccountNetwork(entry);
    const std::string folder = SessionFolder(store_.Path(), stored.sessionId);
    if (command.kind == AccountPageCommand::Kind::kClearLogin) {
        // The document itself does not change, so there is nothing to save. An account without a
        // folder gives an empty path, which is skipped.
        EmptySessionFolder(folder);
        return true;
    }
    if (command.kind == AccountPageCommand::Kind::kDelete) {
        entry.parent().remove_child(entry);
        ids_.erase(id);
        store_.SaveProfile();
        // Comes after the save: if that throws, the folder is still there for the profile on disk
        // that names it.
        RemoveSessionFolder(folder);
        return true;
    }
    // Must come before Edit, so that a malformed setting throws while the document is still
    // unchanged. ApplyNetwork also relies on it.
    if (command.network) CheckNetwork(*command.network);
    SavedAccounts::Edit(entry, command.caption, command.user, command.password);
    // The key has to follow the new user name, or the next command with this id would look for the
    // old one and fail.
    id->second.user = command.user;
    const std::string dropped = command.network ? ApplyNetwork(entry, *command.network) : std::string();
    store_.SaveProfile();
    // Only once the profile no longer names it.
    RemoveSessionFolder(dropped);
    return true;
}

// Returns an empty path while the login is kept, which RemoveSessionFolder takes as nothing to do.
std::string AccountPageRows::ApplyNetwork(pugi::xml_node entry, const AccountNetwork& wanted) {
    const AccountNetwork stored = ReadAccountNetwork(entry);
    AccountNetwork next = wanted;
    // Without a proxy its user name and password have no use and are not kept.
    if (next.proxy.empty()) {
        next.proxyUser.clear();
        next.proxyPassword.clear();
    } else {
        // The result is used without a test because CheckNetwork has parsed the same text. What
        // gets stored is the parsed address written back as text, not the page's spelling.
        next.proxy = ParseProxyAddress(wanted.proxy).address->Text();
    }
    // A folder name once given stays with the account while it keeps its login.
    next.sessionId = wanted.keepLogin ? (IsSessionId(stored.sessionId) ? stored.sessionId : NewSessionId()) : "";
    WriteAccountNetwork(entry, next);
    // Built from the stored id, since the new one is already blank when the login is not kept.
    return wanted.keepLogin ? std::string() : SessionFolder(store_.Path(), stored.sessionId);
}

void CheckNetwork(const AccountNetwork& network) {
    // An empty proxy means none is wanted and is not an error.
    if (!network.proxy.empty()) {
        const ProxyParse parsed = ParseProxyAddress(network.proxy);
        if (!parsed.address) throw Error("代理地址不正确：" + parsed.error);
    }
    for (const std::string* text : {&network.proxyUser, &network.proxyPassword, &network.userAgent})
        if (text->find_first_of("\r\n") != std::string::npos) throw Error("代理用户名、密码和用户代理不能换行");
}

}  // namespace xyf
