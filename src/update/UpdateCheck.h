#pragma once
#include "protocol/ProgramVersion.h"

#include <optional>
#include <string>

namespace xyf {

// The shell's one update state; the menus offer "检查新版本" only while it is Idle.
enum class UpdateState : int {
    Idle = 0,
    Manual = 1,   // a check the user asked for: "no new version" is said aloud
    StartUp = 2,  // the silent check at first show
};

inline constexpr const char* kUpdateInfoFile = "update.ini";
inline constexpr const char* kInstallerPartFile = "update.ex_";
inline constexpr const char* kInstallerFile = "update.exe";
// The installer's signature, fetched from the installer's address followed by ".minisig".
inline constexpr const char* kInstallerSignatureFile = "update.exe.minisig";
inline constexpr const char* kSignatureSuffix = ".minisig";

inline constexpr const char* kUpdateCaption = "提示";
inline constexpr const char* kNoNewVersionText = "未发现新版本！";
inline constexpr const char* kNewVersionQuestion = "新版本经已发布，是否现在更新？";
// An installed program: its new version comes through the system's package manager.
inline constexpr const char* kUpdateBySystemText = "新版本已发布，请用软件包管理器更新。";

// The minor number of the program version, the number that update.ini's Main/Version is
// compared with.
inline long OwnVersionNumber() { return OwnVersion().minor; }

UpdateState StateForCheck(bool manual);
// The descriptor's address: the home site (with its trailing slash) followed by "update.ini".
std::string UpdateInfoAddress(const std::string& homeSite);

// What the shell does once update.ini has arrived.
struct UpdateDecision {
    // Fetch a fresh catalogue from this address; runs on its own, independent of the rest.
    std::optional<std::string> refreshCatalogueFrom;
    // Show kNoNewVersionText.
    bool sayNoNewVersion = false;
    // Ask kNewVersionQuestion; on Yes download the installer from this address.
    std::optional<std::string> offerInstallerFrom;
    // The update state after the evaluation; an offer leaves it as it was whatever the answer.
    UpdateState nextState = UpdateState::Idle;
    // Show kUpdateBySystemText.
    bool sayUpdateBySystem = false;

    bool operator==(const UpdateDecision&) const = default;
};

// Reads the downloaded update.ini. catalogueVersion: the catalogue root's version attribute
// (empty when missing). ownVersion: OwnVersionNumber() outside tests.
UpdateDecision EvaluateUpdateInfo(const std::string& updateIniPath,
                                  const std::string& catalogueVersion, long ownVersion,
                                  UpdateState state);

// The decision for an installed program, which the system's package manager updates: no
// installer is offered; a check the user asked for says where the new version comes from.
UpdateDecision WithoutInstaller(UpdateDecision decision);

}  // namespace xyf
