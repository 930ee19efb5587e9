#pragma once
#include <array>
#include <optional>
#include <string>

namespace xyf {

// Pages compiled into the executable, shown through "res://" + executable path + "/" + name.

// Name of the ad banner page.
inline constexpr const char* kAdTopResource = "ad_top";
// Name of the account manager page; its script and style sheet are resources of their own, given
// to the page's view as user content (the page's policy lets nothing load).
inline constexpr const char* kAccountPageResource = "form";
std::string AccountPageScript();
std::string AccountPageStyle();
// The page style from the skin's font (face, size in points) and colour (0xRRGGBB): valid CSS
// whatever the face name holds.
std::string AccountPageSkinStyle(const std::string& face, int points, unsigned rgb);

// The script of the advertisement, under the home site.
inline constexpr const char* kAdScriptName = "475x36.js";

// The program icon compiled into the executable, square, in the sizes desktops ask for.
inline constexpr std::array<int, 8> kProgramIconSizes{16, 22, 24, 32, 48, 64, 128, 256};
// The PNG file of the icon at one of those sizes; nothing for another size.
std::optional<std::string> ProgramIconPng(int size);

// The options dialog's page images: one PNG strip of two 18 x 22 images, "常规" then "表单管理".
inline constexpr int kOptionsTreeImageWidth = 18, kOptionsTreeImageHeight = 22;
std::optional<std::string> OptionsTreeImagesPng();

// "res://" + the executable's path + "/" + name. Characters a URI cannot carry as they are
// (blanks, non-ASCII folder names) are percent-escaped.
std::string ResourceAddress(const std::string& executablePath, const std::string& name);

// The resource name a res URI path asks for: the path (percent-escaped as in a URI) must be this
// executable's path followed by "/" and a single name. Names compare without case, as resource
// names do; the answer is in lower case. Nothing when the path names another file or no name.
std::optional<std::string> ResourceNameOf(const std::string& uriPath, const std::string& executablePath);

// Text for a double-quoted HTML attribute value.
std::string HtmlAttributeEscape(const std::string& text);

// The banner page: the advertisement script is the home-site address followed by "475x36.js".
std::string AdTopPage(const std::string& homeSite);

// One request for a res URI path, answered.
struct ResourceReply {
    bool found = false;
    std::string contentType;  // with its charset
    std::string body;
    std::string error;        // why nothing was found
};

ResourceReply ServeResource(const std::string& uriPath, const std::string& executablePath,
                            const std::string& homeSite);

}  // namespace xyf
