/*
 * Rebuilds a tab host's command line from this process's stored arguments and starts it as a
 * detached process.
 */
#include "host/TabHostDuplicate.h"

#include "platform/ProcessSpawn.h"

#include <cstdio>

namespace xyf {

TabHostDuplicate::TabHostDuplicate(const std::vector<std::string>& args) : args_(args) {}

std::vector<std::string> TabHostDuplicate::Arguments(const std::string& program) const {
    if (!OfTabHost()) return {};
    // A user in args_[3] is dropped: {old, box, place, user} becomes {program, box, place}.
    return {program, args_[1], args_[2]};
}

bool TabHostDuplicate::Spawn(const std::string& program) const {
    const std::vector<std::string> words = Arguments(program);
    if (words.empty()) return false;
    std::string why;
    if (SpawnDetached(words, &why)) return true;
    std::fprintf(stderr, "Cannot start a duplicate tab host: %s\n", why.c_str());
    return false;
}

}  // namespace xyf
