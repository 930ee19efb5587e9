// update.ini evaluation over arbitrary descriptor bytes, for every update state.
#include "update/UpdateCheck.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built once per process, so each input reuses one file.
    static const std::string path = "/dev/shm/xyf-fuzz-update-" + std::to_string(getpid()) + ".ini";
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // The same descriptor is judged in each state, since the rules below depend on the state as
    // well as the bytes.
    for (auto state : {xyf::UpdateState::Idle, xyf::UpdateState::Manual, xyf::UpdateState::StartUp}) {
        const xyf::UpdateDecision d = xyf::EvaluateUpdateInfo(path, "1", 3, state);
        if (d.offerInstallerFrom && (d.sayNoNewVersion || state == xyf::UpdateState::Idle)) std::abort();
        if (d.sayNoNewVersion && state != xyf::UpdateState::Manual) std::abort();
        // The state outlasts the evaluation only along with an offer: Manual stays Manual when an
        // installer is offered and otherwise falls back to Idle.
        if (!d.offerInstallerFrom && d.nextState != xyf::UpdateState::Idle) std::abort();
        if (d.offerInstallerFrom && d.nextState != state) std::abort();
    }
    return 0;
}
