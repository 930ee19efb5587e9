#pragma once
#include <glib.h>

#include <optional>

#include "host/LoginWalk.h"

// The WebKit user messages between a browser control and its web-process extension. The
// control never trusts a reply as it stands: every reader checks shape, sizes and text.
namespace xyf {

// Control to extension, no parameters: look for a filled-in login form in the page now.
inline constexpr const char* kCaptureMessage = "xyf.capture";
// Control to extension, (user, password, check field): fill the page's login form.
inline constexpr const char* kFillMessage = "xyf.fill";

// Longest user name or password that crosses, in bytes.
inline constexpr gsize kMaxFieldBytes = 4096;

// Reply to kCaptureMessage: (found, user, password).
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

}  // namespace xyf
