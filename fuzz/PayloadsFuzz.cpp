// The payload readers over arbitrary text, with the round trips that must hold.
#include "protocol/AccountSession.h"
#include "protocol/Payloads.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const xyf::LaunchText launch = xyf::SplitLaunchText(text);
    if (!launch.user.empty() && xyf::BuildLaunchText(launch.location, launch.user) != text) std::abort();

    const xyf::RegistrationReply reply = xyf::ReadRegistrationReply(text);
    const std::size_t lines = xyf::SplitLines(text).size();
    if (reply.captureArmed != (lines >= 3)) std::abort();
    if (!reply.captureArmed && reply.address != text) std::abort();

    if (auto record = xyf::ReadCapturedAccountRecord(text)) {
        if (record->location.empty()) std::abort();
        // An empty last field ends the built text in a break, which opens no line; the kind is
        // never empty in a real record.
        if (!record->kind.empty() && xyf::ReadCapturedAccountRecord(xyf::BuildCapturedAccountRecord(*record)) != record)
            std::abort();
    }
    // A session setup read back is built to the same setup; a parsed proxy prints to a text that
    // parses to it again.
    if (auto setup = xyf::ReadSessionSetup(text))
        if (xyf::ReadSessionSetup(xyf::BuildSessionSetup(*setup)) != setup) std::abort();
    if (auto proxy = xyf::ParseProxyAddress(text).address)
        if (xyf::ParseProxyAddress(proxy->Text()).address != proxy) std::abort();

    if (xyf::CopyDataText(xyf::CopyDataBytes(xyf::CopyDataText(text))) != xyf::CopyDataText(text))
        std::abort();

    if (size >= 16) {
        std::int64_t progress, maximum;
        std::memcpy(&progress, data, 8);
        std::memcpy(&maximum, data + 8, 8);
        const int v = xyf::ProgressValue(progress, maximum);
        if (v < 0 || v >= xyf::kProgressScale) std::abort();
        if (maximum > 0 && progress >= 0 && progress < maximum) {
            __extension__ typedef __int128 Wide;
            if (v != static_cast<int>(Wide(progress) * xyf::kProgressScale / maximum)) std::abort();
        } else if (v != 0) {
            std::abort();
        }
    }
    return 0;
}
