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

    static Verdict Judge(std::uint32_t msg, bool posted, BusCrossing crossing);

    // Judges, and logs a refusal the first time this message number is refused.
    bool Allows(std::uint32_t msg, bool posted, BusCrossing crossing);

private:
    std::array<bool, std::size(kMessageTable)> logged_{};
};

}  // namespace xyf
