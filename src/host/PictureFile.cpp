#include "host/PictureFile.h"

#include "platform/FileIo.h"

namespace xyf {

int WritePictureFile(const std::string& path, std::string_view bytes) {
    // A picture is for sharing: the usual mode, not the temporary file's owner-only one.
    return TryWriteFileAtomic(path, bytes, NewFileAccess::Usual);
}

}  // namespace xyf
