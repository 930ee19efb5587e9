#pragma once
#include "protocol/Messages.h"

#include <array>
#include <cstdint>
#include <iterator>

namespace xyf {

// Which way a message crosses the bus: between windows of one process, from a peer to the
// shell (the hub), or from the shell to a peer.
enum class BusCrossing : std::uint8_t { InProcess, ToShell, ToHost };

// Holds every message to what the message table declares: the way it may travel between the
// shell and its peers, and whether it is sent or posted. Numbers the table does not declare
// are private to their users (tests, benchmarks) and pass.
class BusMessageRules {
public:
    enum class Verdict : std::uint8_t { Allowed, WrongDirection, WrongMode };

    // Inline: the bus asks for every message it carries.
    static constexpr Verdict Judge(std::uint32_t msg, bool posted, BusCrossing crossing) {
        const MessageInfo* info = FindMessage(msg);
        if (!info) return Verdict::Allowed;
        if (!MayCross(info->direction, crossing)) return Verdict::WrongDirection;
        if (!ModeAllows(info->mode, posted)) return Verdict::WrongMode;
        return Verdict::Allowed;
    }

    // Judges, and logs a refusal the first time this message number is refused.
    bool Allows(std::uint32_t msg, bool posted, BusCrossing crossing) {
        Verdict verdict = Judge(msg, posted, crossing);
        return verdict == Verdict::Allowed || Refuse(msg, posted, crossing, verdict);
    }

private:
    static constexpr bool MayCross(MsgDirection direction, BusCrossing crossing) {
        switch (crossing) {
        case BusCrossing::InProcess:
            return true;  // the shell's own controls speak the hosts' side in its process
        case BusCrossing::ToShell:
            return direction == MsgDirection::AnyToShell || direction == MsgDirection::HostToShell ||
                   direction == MsgDirection::HostToStatus || direction == MsgDirection::BothWays;
        case BusCrossing::ToHost:
            return direction == MsgDirection::ShellToHost || direction == MsgDirection::BothWays;
        }
        return false;
    }

    static constexpr bool ModeAllows(MsgMode mode, bool posted) {
        switch (mode) {
        case MsgMode::Send:
            return !posted;
        case MsgMode::Post:
            return posted;
        case MsgMode::SendOrPost:
            return true;
        }
        return false;
    }

    // Logs the first refusal of a number; always false.
    bool Refuse(std::uint32_t msg, bool posted, BusCrossing crossing, Verdict verdict);

    std::array<bool, std::size(kMessageTable)> logged_{};
};

}  // namespace xyf
