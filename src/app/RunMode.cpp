/*
 * Turns the argument vector into a run mode and builds the vector that starts a tab host, so both
 * sides agree on argument positions. The remaining functions do the file work and process start
 * around that choice.
 */
#include "app/RunMode.h"

#include "platform/FileIo.h"
#include "platform/ProcessSpawn.h"
#include "protocol/Payloads.h"
#include "profiles/ProfileStore.h"
#include "profiles/Scrambler.h"
#include "settings/IniFile.h"


namespace xyf {

bool IsScrambleCommand(const std::vector<std::string>& args) {
    return args.size() == 3 && args[1] == "Encrypt";
}

bool IsSpareHostCommand(const std::vector<std::string>& args) {
    return args.size() == 3 && args[1] == kSpareHostArgument;
}

long ContainerArgument(const std::vector<std::string>& args) {
    if (args.size() < 2) return 0;
    auto n = ParseIniInteger(args[1]);
    return n ? *n : 0;
}

RunMode DecideRunMode(const std::vector<std::string>& args, bool shellAnswers) {
    // Tested before the shell's answer, so scrambling wins whether or not a shell runs.
    if (IsScrambleCommand(args)) return RunMode::Scramble;
    if (!shellAnswers) return RunMode::Shell;
    return ContainerArgument(args) != 0 ? RunMode::TabHost : RunMode::BringToFront;
}

void ScrambleFileInPlace(const std::string& path) {
    // The read comes first, so its failure throws before anything is written.
    std::string data = ReadWholeFile(path);
    ScrambleInPlace(data);
    WriteFileAtomic(path, data);
}

int RemoveLeftoverTempFiles(const std::string& programFolder) {
    return RemoveStaleTempFiles(programFolder) + RemoveStaleTempFiles(ProfileStore(programFolder).UserDataFolder());
}

std::vector<std::string> TabHostCommand(const std::string& executable, std::uint32_t container,
                                        const std::string& location, const std::string& user) {
    // The user name goes last because an empty one is dropped: container 42 without a user gives
    // three arguments, ending at the location.
    std::vector<std::string> argv{executable, std::to_string(container), location};
    if (!user.empty()) argv.push_back(user);
    return argv;
}

bool StartProgram(const std::vector<std::string>& argv) {
    return SpawnDetached(argv);
}

}  // namespace xyf
