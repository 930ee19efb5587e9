#include "app/HostPriority.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>

namespace xyf {

bool LowerTabHostPriority() {
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, 0);
    if (current == -1 && errno != 0) return false;
    // A process may lower its own priority without privileges, never raise it again.
    const int wanted = std::min(current + kTabHostNiceStep, 19);
    return wanted <= current || setpriority(PRIO_PROCESS, 0, wanted) == 0;
}

}  // namespace xyf
