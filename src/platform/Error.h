#pragma once
#include <stdexcept>
#include <string>

namespace xyf {

// An error meant for the program's standard error display: its text is shown as it stands.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& text) : std::runtime_error(text) {}
};

// printf-style "%s" substitution, in order, for the fixed error texts.
std::string FormatText(const std::string& pattern, std::initializer_list<std::string> args);

}  // namespace xyf
