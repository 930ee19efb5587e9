#include "protocol/ProgramVersion.h"

namespace xyf {

ProgramVersion OwnVersion() {
    return {XYF_VERSION_MAJOR, XYF_VERSION_MINOR, XYF_VERSION_PATCH, XYF_VERSION_TWEAK};
}

}  // namespace xyf
