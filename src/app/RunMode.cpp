#include "app/RunMode.h"

#include "platform/FileIo.h"
#include "profiles/Scrambler.h"
#include "settings/IniFile.h"

namespace xyf {

bool IsScrambleCommand(const std::vector<std::string>& args) {
    return args.size() == 3 && args[1] == "Encrypt";
}

long ContainerArgument(const std::vector<std::string>& args) {
    if (args.size() < 2) return 0;
    auto n = ParseIniInteger(args[1]);
    return n ? *n : 0;
}

RunMode DecideRunMode(const std::vector<std::string>& args, bool shellAnswers) {
    if (IsScrambleCommand(args)) return RunMode::Scramble;
    if (!shellAnswers) return RunMode::Shell;
    return ContainerArgument(args) != 0 ? RunMode::TabHost : RunMode::BringToFront;
}

void ScrambleFileInPlace(const std::string& path) {
    std::string data = ReadWholeFile(path);
    ScrambleInPlace(data);
    WriteFileAtomic(path, data);
}

}  // namespace xyf
