#pragma once
#include <string>
#include <string_view>

namespace xyf {

// Writes a picture of a page to `path` as a whole: a temporary file beside it, flushed and
// renamed over, so a full disk never leaves half a picture. 0 on success, else the errno of
// the step that failed (the temporary file is then gone).
int WritePictureFile(const std::string& path, std::string_view bytes);

}  // namespace xyf
