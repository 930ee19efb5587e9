#pragma once
#include "platform/Bus.h"

#include <string>
#include <vector>

namespace xyf {

// A running shell answered on this bus: brings it to the front and, for tab-host arguments,
// runs the tab host until its control is closed or the shell goes away. Returns the exit code.
int RunWithShell(Bus& shell, const std::vector<std::string>& args, GMainContext* context);

// The tab-host sequence: one host control window registered with the shell, served until
// WM_CLOSE or until the shell's connection ends (a host never outlives its shell).
int RunTabHost(Bus& shell, const std::vector<std::string>& args, GMainContext* context);

}  // namespace xyf
