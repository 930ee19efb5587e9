#pragma once
#include <cstdint>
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

// True for "PROGRAM --spare-tab-host CONTAINER": a warm tab host the shell started ahead.
bool IsSpareHostCommand(const std::vector<std::string>& args);

// Argument 1 as the container handle: 0 when missing or not a number.
long ContainerArgument(const std::vector<std::string>& args);

// args[0] is the executable. shellAnswers: a running shell gave the identity reply.
RunMode DecideRunMode(const std::vector<std::string>& args, bool shellAnswers);

// Scrambles a file in place (atomically). Throws Error when it cannot be read or written;
// a file that cannot be read is left untouched.
void ScrambleFileInPlace(const std::string& path);

// Deletes the temporary files that writers which died before finishing left in the program folder
// and its userdata folder. Returns how many went.
int RemoveLeftoverTempFiles(const std::string& programFolder);

// The argument vector that starts a tab host: executable, container handle in decimal,
// location and, when not empty, the user name. Each value stays one argument, blanks included.
std::vector<std::string> TabHostCommand(const std::string& executable, std::uint32_t container,
                                        const std::string& location, const std::string& user);

// Starts a program from an argument vector, without a shell and without waiting for it.
// False when it could not be started.
bool StartProgram(const std::vector<std::string>& argv);

}  // namespace xyf
