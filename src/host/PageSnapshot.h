#pragma once
#include <webkit2/webkit2.h>

#include <cstdint>
#include <string>

namespace xyf {

// Takes a picture of the visible part of the page and writes it to `path` as PNG. Waits for the
// web process's picture while the main loop keeps running, at most a few seconds. Answers
// SNAPSHOT_SAVED, SNAPSHOT_NO_PICTURE, or minus the errno of a failed write.
std::int64_t SaveSnapshot(WebKitWebView* view, const std::string& path);

}  // namespace xyf
