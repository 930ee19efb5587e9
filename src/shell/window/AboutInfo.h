#pragma once
#include <string>

// What the about dialog says, and the home site's pages the shell's menus open.
namespace xyf {

inline constexpr const char* kAboutCaption = "关于";
inline constexpr const char* kProductName = "星游坊";
inline constexpr const char* kAboutWelcome = "欢迎使用";
inline constexpr const char* kAboutVersionLabel = "当前软件版本：";
inline constexpr const char* kAboutCopyright = "© 2026 星游坊开发组，保留所有权利。";

// "%d.%d.%d.%d": major, minor, release and build, not padded.
std::string VersionText(int major, int minor, int release, int build);
// The program's own version, from the build's version (a missing part counts 0).
std::string ProgramVersionText();

// Pages of the home site (an address ending with a slash).
enum class SitePage { kHome, kAbout, kCommunity, kHelp };
std::string SitePageAddress(const std::string& homeSite, SitePage page);

}  // namespace xyf
