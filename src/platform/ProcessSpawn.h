#pragma once
#include <string>
#include <vector>

namespace xyf {

// Starts a program from an argument vector, without a shell, and does not wait for it (GLib reaps
// the child). False, with the reason in *error when asked for, when it could not start; the
// child's process id in *pid when asked for.
// The words as exec and GLib take them: pointers into `texts`, ending in a null pointer.
std::vector<char*> NullTerminatedWords(const std::vector<std::string>& texts);

bool SpawnDetached(const std::vector<std::string>& argv, std::string* error = nullptr, int* pid = nullptr);

}  // namespace xyf
