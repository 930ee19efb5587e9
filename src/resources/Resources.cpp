/*
 * Looks up files compiled into the executable and turns them into replies for res addresses.
 * ServeResource has ResourceNameOf reduce the URI path to a lower-case name and then answers with
 * one of two pages, the banner page after AdTopPage has filled in its script address. The account
 * page's script and styles and the PNG images are not reachable that way; functions of their own
 * hand them out. A missing image comes back as nothing, while a missing account script or style
 * sheet throws Error.
 */
#include "resources/Resources.h"

#include "platform/Error.h"

#include <gio/gio.h>

#include <cstdio>
#include <memory>

// Made by glib-compile-resources from resources.gresource.xml.
extern "C" GResource* xyf_resources_get_resource(void);

namespace xyf {
namespace {

constexpr const char* kScheme = "res://";
constexpr const char* kScriptPlaceholder = "@AD_SCRIPT@";

struct GFreeDeleter {
    void operator()(char* p) const { g_free(p); }
};
using GText = std::unique_ptr<char, GFreeDeleter>;

// Changes ASCII letters only, so the bytes of UTF-8 sequences stay whole and the locale has no
// influence.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A compiled-in file, or nothing.
std::optional<std::string> CompiledFile(const std::string& path) {
    GBytes* bytes = g_resource_lookup_data(xyf_resources_get_resource(), path.c_str(),
                                           G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (!bytes) return std::nullopt;
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // The data pointer of an empty GBytes may be null, which std::string must not be given.
    std::string text(data ? data : "", size);
    g_bytes_unref(bytes);
    return text;
}

// The compiled-in page of a resource name, or nothing.
std::optional<std::string> CompiledText(const std::string& name) { return CompiledFile("/xyf/res/" + name + ".html"); }

}  // namespace

std::optional<std::string> ProgramIconPng(int size) {
    for (int s : kProgramIconSizes)
        if (s == size) return CompiledFile("/xyf/res/icons/xingyoufang-" + std::to_string(size) + ".png");
    return std::nullopt;
}

std::optional<std::string> OptionsTreeImagesPng() { return CompiledFile("/xyf/res/icons/options-tree.png"); }

std::string ResourceAddress(const std::string& executablePath, const std::string& name) {
    GText path(g_uri_escape_string(executablePath.c_str(), "/", FALSE));
    return kScheme + std::string(path.get()) + "/" + name;
}

std::optional<std::string> ResourceNameOf(const std::string& uriPath, const std::string& executablePath) {
    // Decoding comes before the checks below, so an escaped slash (%2F) counts as a real one.
    GText decoded(g_uri_unescape_string(uriPath.c_str(), nullptr));
    // Escapes that do not decode (or decode to a NUL) name nothing.
    if (!decoded) return std::nullopt;
    const std::string path = decoded.get();
    const std::string prefix = executablePath + "/";
    // The size test also turns away an empty name. For the executable "/opt/x", the path
    // "/opt/x/FORM" passes and ends as "form"; "/opt/x/" and "/opt/xy/form" name nothing.
    if (executablePath.empty() || path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const std::string name = path.substr(prefix.size());
    if (name.find('/') != std::string::npos) return std::nullopt;
    return Lower(name);
}

// Works in one pass over the input, so the ampersands it writes are not escaped again.
std::string HtmlAttributeEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string AdTopPage(const std::string& homeSite) {
    // A missing page becomes empty text, which has no placeholder either, so the one check below
    // catches both cases.
    std::string page = CompiledText(kAdTopResource).value_or("");
    const auto at = page.find(kScriptPlaceholder);
    if (at == std::string::npos) throw Error("The banner page has no script place.");
    // Replaces the first placeholder only. The two parts are joined without a separator, so
    // homeSite has to end in a slash.
    page.replace(at, std::char_traits<char>::length(kScriptPlaceholder),
                 HtmlAttributeEscape(homeSite + kAdScriptName));
    return page;
}

std::string AccountPageScript() {
    std::optional<std::string> text = CompiledFile("/xyf/res/form.js");
    if (!text) throw Error("The account page has no script.");
    return *text;
}

std::string AccountPageStyle() {
    std::optional<std::string> text = CompiledFile("/xyf/res/form.css");
    if (!text) throw Error("The account page has no style sheet.");
    return *text;
}

std::string AccountPageSkinStyle(const std::string& face, int points, unsigned rgb) {
    // The face as a CSS string: quotes, backslashes and control characters as hex escapes.
    std::string quoted = "\"";
    for (char c : face) {
        // Unsigned, so that UTF-8 bytes above 0x7F are not negative and taken for control
        // characters.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || u < 0x20 || u == 0x7F) {
            char hex[8];
            // The blank ends the hex escape; without it a following hex digit would be read as
            // part of the code. A quote before "a" becomes "\22 a".
            std::snprintf(hex, sizeof hex, "\\%x ", u);
            quoted += hex;
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    // Exactly room for "#", six digits and the closing NUL; the mask below keeps larger values
    // from needing more digits.
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%06x", rgb & 0xFFFFFFu);
    return "body, td, a:link, a:visited { font-family: " + quoted + "; font-size: " +
           std::to_string(points > 0 ? points : 9) + "pt; color: " + colour + "; text-decoration: none }\n";
}

ResourceReply ServeResource(const std::string& uriPath, const std::string& executablePath,
                            const std::string& homeSite) {
    ResourceReply reply;
    const std::optional<std::string> name = ResourceNameOf(uriPath, executablePath);
    if (!name) {
        reply.error = FormatText("No resource of this program at \"%s\".", {uriPath});
        return reply;
    }
    if (*name == kAccountPageResource) {
        std::optional<std::string> page = CompiledText(kAccountPageResource);
        if (!page) {
            reply.error = "The account page is missing.";
            return reply;
        }
        reply.found = true;
        reply.contentType = "text/html; charset=utf-8";
        reply.body = std::move(*page);
        return reply;
    }
    if (*name != kAdTopResource) {
        reply.error = FormatText("The program has no resource \"%s\".", {*name});
        return reply;
    }
    // AdTopPage may still throw after this. The half-filled reply is then lost with the stack
    // frame, and the caller keeps its own, which says not found.
    reply.found = true;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = AdTopPage(homeSite);
    return reply;
}

}  // namespace xyf
