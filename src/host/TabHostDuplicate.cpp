#include "host/TabHostDuplicate.h"

#include <glib.h>

#include <cstdio>

namespace xyf {

TabHostDuplicate::TabHostDuplicate(const std::vector<std::string>& args) : args_(args) {}

std::vector<std::string> TabHostDuplicate::Arguments(const std::string& program) const {
    if (!OfTabHost()) return {};
    return {program, args_[1], args_[2]};
}

bool TabHostDuplicate::Spawn(const std::string& program) const {
    const std::vector<std::string> words = Arguments(program);
    if (words.empty()) return false;
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error)) {
        std::fprintf(stderr, "Cannot start a duplicate tab host: %s\n", error ? error->message : "unknown error");
        g_clear_error(&error);
        return false;
    }
    return true;
}

}  // namespace xyf
