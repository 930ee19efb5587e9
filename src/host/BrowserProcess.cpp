/*
 * Keeps one settings record for the whole process, created on first use.
 */
#include "host/BrowserProcess.h"

#include <utility>

namespace xyf {
namespace {

BrowserProcess& Process() {
    static BrowserProcess process;
    return process;
}

}  // namespace

// Replaces every field; references handed out earlier then see the new values.
void SetBrowserProcess(BrowserProcess process) { Process() = std::move(process); }

const BrowserProcess& CurrentBrowserProcess() { return Process(); }

}  // namespace xyf
