// The host launcher alone, for its tests.
#include "platform/HostLauncher.h"

#include <unistd.h>

int main() { return xyf::RunHostLauncher(STDIN_FILENO); }
