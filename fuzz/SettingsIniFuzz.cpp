// Settings over a settings file of arbitrary bytes: every key reads without fault, and writing
// one key leaves every other key as it was.
#include "settings/Settings.h"

#include "platform/Error.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Take fills this by position, so the order of the fields must match its initializer list; two
// swapped bools would still compile.
struct Snapshot {
    bool saveForm, fillForm, miniToTray, closeToTray, checkUpdate, askClose, autoSide;
    long actClose;
    std::string login, homeSite;
    xyf::WindowPlacement placement;

    // Login is left out because it is the one key the test writes between the two snapshots.
    bool SameBesidesLogin(const Snapshot& o) const {
        return saveForm == o.saveForm && fillForm == o.fillForm && miniToTray == o.miniToTray &&
               closeToTray == o.closeToTray && checkUpdate == o.checkUpdate &&
               askClose == o.askClose && autoSide == o.autoSide && actClose == o.actClose &&
               homeSite == o.homeSite && placement == o.placement;
    }
};

// Both snapshots pass the same screen size, so a difference in placement cannot come from the
// arguments.
Snapshot Take(const std::string& path) {
    xyf::Settings s(path);
    return {s.SaveForm(),   s.FillForm(), s.MiniToTray(), s.CloseToTray(),
            s.CheckUpdate(), s.AskClose(), s.AutoSide(),   s.ActClose(),
            s.Login(),      s.HomeSite(), s.ReadWindowPlacement(1920, 1080)};
}

// The process id keeps fuzzers running side by side from overwriting each other's file.
std::string Path() {
    // tmpfs keeps the flush of every atomic write cheap.
    static const std::string path = "/dev/shm/xyf-fuzz-settings-" + std::to_string(getpid()) + ".ini";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = Path();
    {
        // The inner block closes the stream, which flushes it, before Take reads the file; trunc
        // drops the bytes of the previous input.
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const Snapshot before = Take(path);
    if (before.login.size() > xyf::IniFile::kMaxValueLength) std::abort();
    // The empty test comes first because back() on an empty string is undefined.
    if (before.homeSite.empty() || before.homeSite.back() != '/') std::abort();
    // The result is dropped: only a crash or a sanitizer report counts here.
    xyf::ParseIniInteger(std::string(reinterpret_cast<const char*>(data), size));

    xyf::Settings s(path);
    try {
        s.SetLogin("fuzz user");
    } catch (const xyf::Error&) {
        // A refused write is an accepted outcome, so nothing is compared after it.
        return 0;
    }
    const Snapshot after = Take(path);
    if (after.login != "fuzz user") std::abort();
    if (!before.SameBesidesLogin(after)) std::abort();
    return 0;
}
