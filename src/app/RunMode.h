#pragma once
#include <string>
#include <vector>

namespace xyf {

enum class RunMode {
    Scramble,      // "Encrypt FILE": scramble the file in place and exit
    TabHost,       // a shell answers and argument 1 is a non-zero number
    BringToFront,  // a shell answers, no tab-host arguments: raise it and exit
    Shell,         // no shell answers: become the shell
};

// True for exactly "PROGRAM Encrypt FILE" (letter case counts).
bool IsScrambleCommand(const std::vector<std::string>& args);

// Argument 1 as the container handle: 0 when missing or not a number.
long ContainerArgument(const std::vector<std::string>& args);

// args[0] is the executable. shellAnswers: a running shell gave the identity reply.
RunMode DecideRunMode(const std::vector<std::string>& args, bool shellAnswers);

// Scrambles a file in place (atomically). Throws Error when it cannot be read or written;
// a file that cannot be read is left untouched.
void ScrambleFileInPlace(const std::string& path);

}  // namespace xyf
