#include "host/PictureFile.h"

#include "platform/FileIo.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace xyf {

int WritePictureFile(const std::string& path, std::string_view bytes) {
    std::string tmp;
    const int fd = CreateTempFileBeside(path, tmp);
    if (fd < 0) return errno;
    // A picture is for sharing: the usual mode, not the temporary file's owner-only one.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    int err = 0;
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0 || ::fchmod(fd, 0644 & ~mask) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) ::unlink(tmp.c_str());
    return err;
}

}  // namespace xyf
