/*
 * Formats version numbers as dotted text and builds the addresses of the home site's pages by
 * appending to its base address.
 */
#include "shell/window/AboutInfo.h"

#include "protocol/ProgramVersion.h"

#include <cstdio>

namespace xyf {

std::string VersionText(int major, int minor, int release, int build) {
    // Four ints of at most 11 characters, three dots and the terminating null need 48 bytes, so
    // nothing is cut off.
    char text[64];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", major, minor, release, build);
    return text;
}

std::string ProgramVersionText() {
    const ProgramVersion own = OwnVersion();
    return VersionText(own.major, own.minor, own.release, own.build);
}

std::string SitePageAddress(const std::string& homeSite, SitePage page) {
    switch (page) {
    case SitePage::kHome: return homeSite;
    case SitePage::kAbout: return homeSite + "about";
    case SitePage::kCommunity: return homeSite + "bbs/";
    case SitePage::kHelp: return homeSite + "help";
    }
    return homeSite;
}

}  // namespace xyf
