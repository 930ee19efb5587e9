#pragma once
#include <string>
#include <vector>

namespace xyf {

// The duplicate of a tab host: a new process of this program for the same container and
// location, without the account, so that it has cookies of its own.
class TabHostDuplicate {
public:
    // args: the arguments of this process; a tab host has program, container, location[, user].
    explicit TabHostDuplicate(const std::vector<std::string>& args);

    // False inside the shell, whose arguments name no container and location.
    bool OfTabHost() const { return args_.size() >= 3; }
    // The new process's argument vector with program as its first word; empty unless OfTabHost().
    std::vector<std::string> Arguments(const std::string& program) const;
    // Starts the new process without waiting for it. False (with the reason on stderr) when it
    // could not start or this is no tab host.
    bool Spawn(const std::string& program) const;

private:
    std::vector<std::string> args_;
};

}  // namespace xyf
