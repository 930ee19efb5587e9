#include "platform/BusMessageRules.h"

#include <glib.h>

namespace xyf {
namespace {

bool MayCross(MsgDirection direction, BusCrossing crossing) {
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

bool ModeAllows(MsgMode mode, bool posted) {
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

}  // namespace

BusMessageRules::Verdict BusMessageRules::Judge(std::uint32_t msg, bool posted, BusCrossing crossing) {
    const MessageInfo* info = FindMessage(msg);
    if (!info) return Verdict::Allowed;
    if (!MayCross(info->direction, crossing)) return Verdict::WrongDirection;
    if (!ModeAllows(info->mode, posted)) return Verdict::WrongMode;
    return Verdict::Allowed;
}

bool BusMessageRules::Allows(std::uint32_t msg, bool posted, BusCrossing crossing) {
    Verdict verdict = Judge(msg, posted, crossing);
    if (verdict == Verdict::Allowed) return true;
    const MessageInfo* info = FindMessage(msg);
    bool& logged = logged_[static_cast<std::size_t>(info - kMessageTable)];
    if (!logged) {
        logged = true;
        const char* why = verdict == Verdict::WrongMode
                              ? (posted ? "posted, but it is only ever sent" : "sent, but it is only ever posted")
                              : (crossing == BusCrossing::ToShell ? "it does not go from a host to the shell"
                                                                  : "it does not go from the shell to a host");
        g_log("xyf-bus", G_LOG_LEVEL_WARNING, "%s (0x%X) refused: %s", info->name, static_cast<unsigned>(info->number),
              why);
    }
    return false;
}

}  // namespace xyf
