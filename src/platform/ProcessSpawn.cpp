/*
 * Lays argument strings out as the null-ended pointer array exec expects and has GLib start the
 * program from it.
 */
#include "platform/ProcessSpawn.h"

#include <glib.h>

namespace xyf {

std::vector<char*> NullTerminatedWords(const std::vector<std::string>& texts) {
    std::vector<char*> words;
    // The pointers borrow each string's buffer, so `texts` must outlive the result and stay
    // unchanged.
    for (const std::string& text : texts) words.push_back(const_cast<char*>(text.c_str()));
    words.push_back(nullptr);
    return words;
}

bool SpawnDetached(const std::vector<std::string>& argv, std::string* error, int* pid) {
    if (argv.empty()) {
        if (error) *error = "no program";
        return false;
    }
    std::vector<char*> words = NullTerminatedWords(argv);
    GError* failure = nullptr;
    GPid child = 0;
    // Null folder and environment let the child inherit both; G_SPAWN_DEFAULT searches no PATH, so
    // argv[0] must be a path.
    const bool started =
        g_spawn_async(nullptr, words.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &child, &failure);
    if (started && pid) *pid = child;
    if (!started && error) *error = failure ? failure->message : "unknown error";
    g_clear_error(&failure);
    return started;
}

}  // namespace xyf
