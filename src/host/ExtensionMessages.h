#pragma once
#include <glib.h>

#include <optional>
#include <string>
#include <vector>

#include "host/LoginWalk.h"

// The WebKit user messages between a browser control and its web-process extension. The
// control never trusts a reply as it stands: every reader checks shape, sizes and text.
namespace xyf {

// Control to extension, no parameters: look for a filled-in login form in the page now.
inline constexpr const char* kCaptureMessage = "xyf.capture";
// Control to extension, (user, password, check field, site): fill the page's login form in the
// documents of that site only.
inline constexpr const char* kFillMessage = "xyf.fill";
// Control to extension, no parameters: the sites of the page's documents that hold a login
// form. Asked before any password leaves the control.
inline constexpr const char* kLoginSitesMessage = "xyf.login-sites";

// Most sites a reply names; a page has at most a hundred frames we look at.
inline constexpr gsize kMaxLoginSites = 101;

// Longest user name or password that crosses, in bytes.
inline constexpr gsize kMaxFieldBytes = 4096;

// Reply to kCaptureMessage: (found, user, password, site of the password's document).
GVariant* MakeCaptureReply(const std::optional<CapturedLogin>& found);
// None for a reply that found nothing or that is malformed.
std::optional<CapturedLogin> ReadCaptureReply(GVariant* reply);

GVariant* MakeFillRequest(const FillAccount& account);
// False for malformed parameters.
bool ReadFillRequest(GVariant* parameters, FillAccount& account);

// Reply to kFillMessage: what the walk wrote and used up.
struct FillResult {
    bool userWritten = false;
    bool passwordUsed = false;
    bool userUsed = false;
    bool operator==(const FillResult&) const = default;
};
GVariant* MakeFillReply(const FillResult& result);
std::optional<FillResult> ReadFillReply(GVariant* reply);

// Reply to kLoginSitesMessage: the sites in walk order. None for a malformed reply or one that
// names anything but sites.
GVariant* MakeLoginSitesReply(const std::vector<std::string>& origins);
std::optional<std::vector<std::string>> ReadLoginSitesReply(GVariant* reply);

}  // namespace xyf
