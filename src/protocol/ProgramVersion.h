#pragma once

namespace xyf {

// The build's own version. One translation unit holds it, so a build of another version needs
// only that unit compiled again.
struct ProgramVersion {
    int major = 0;
    int minor = 0;
    int release = 0;
    int build = 0;
};

ProgramVersion OwnVersion();

}  // namespace xyf
