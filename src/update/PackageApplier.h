#pragma once
#include "update/Minisign.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace xyf {

// What an update package may hold and what it must be newer than.
struct PackageRules {
    std::string executableName;  // the program's executable in the program folder, replaced last
    std::string settingsName;    // the settings file beside it, never part of a package
    long ownVersion = 0;         // a package's version must be above it
};

// The manifest every package names its version in; it is read, not installed.
inline constexpr const char* kPackageManifest = "xyf-package.ini";
// Where a package is unpacked before its files move into the program folder, and the marker
// that says the unpacking finished.
inline constexpr const char* kStagingFolder = ".xyf-update-staging";
inline constexpr const char* kStagingMarker = ".xyf-complete";

struct PackageContents {
    bool ok = false;
    std::string problem;             // why the package is refused
    long version = 0;
    std::vector<std::string> files;  // relative paths in the order they move, the executable last
};

// Reads a package (a tar archive, optionally compressed) without writing anything: refused as a
// whole on an absolute path, "..", a link, a device or other special entry, anything naming user
// data (userdata/, *.dat, the settings file, games.xml, update.*), a missing manifest or a
// version that is not above ours.
PackageContents InspectPackage(std::string_view package, const PackageRules& rules);

enum class ApplyOutcome {
    Applied,
    Refused,      // signature, contents or version: nothing was changed
    Failed,       // the file system failed before any file moved: nothing was changed
    Interrupted,  // stopped after some files moved; the next start finishes it
};

// Checks the signature over exactly these bytes, inspects them, unpacks them into the staging
// folder (each file flushed), writes the marker and moves every file into place, the
// executable last. `stopAfterMoves` (tests only) stops after that many moves as a crash would.
ApplyOutcome ApplyPackage(const std::string& programFolder, std::string_view package, std::string_view signature,
                          const MinisignPublicKey& key, const PackageRules& rules, std::string* problem = nullptr,
                          int stopAfterMoves = -1);

// At start: a staging folder with its marker is an apply that was interrupted after unpacking,
// so its remaining files are moved into place; one without the marker is removed.
enum class StagingOutcome { NoStaging, Finished, Removed };
StagingOutcome FinishInterruptedApply(const std::string& programFolder);

// The package the shell downloaded (update.exe with update.exe.minisig beside it), applied when
// the shell ends; both files are deleted afterwards whatever the outcome.
ApplyOutcome ApplyPendingPackage(const std::string& programFolder, const MinisignPublicKey& key,
                                 const PackageRules& rules, std::string* problem = nullptr);

// The rules for the running program: its executable's name, its settings file, its version.
PackageRules RulesForProgram(const std::string& executablePath, long ownVersion);

}  // namespace xyf
