/*
 * Logs a refused message once per message number and returns false, which Allows hands on as its
 * own answer.
 */
#include "platform/BusMessageRules.h"

#include <glib.h>

namespace xyf {

bool BusMessageRules::Refuse(std::uint32_t msg, bool posted, BusCrossing crossing, Verdict verdict) {
    const MessageInfo* info = FindMessage(msg);
    // info is not null here: Judge allows numbers without a table entry. One flag serves both
    // reasons, so a second refusal stays silent.
    bool& logged = logged_[static_cast<std::size_t>(info - kMessageTable)];
    if (logged) return false;
    logged = true;
    const char* why = verdict == Verdict::WrongMode
                          ? (posted ? "posted, but it is only ever sent" : "sent, but it is only ever posted")
                          : (crossing == BusCrossing::ToShell ? "it does not go from a host to the shell"
                                                              : "it does not go from the shell to a host");
    g_log("xyf-bus", G_LOG_LEVEL_WARNING, "%s (0x%X) refused: %s", info->name, static_cast<unsigned>(info->number), why);
    return false;
}

}  // namespace xyf
