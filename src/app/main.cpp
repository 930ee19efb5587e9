#include "app/RunMode.h"
#include "platform/Error.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    if (xyf::IsScrambleCommand(args)) {
        try {
            xyf::ScrambleFileInPlace(args[2]);
        } catch (const xyf::Error& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "xingyoufang: only \"Encrypt FILE\" is available in this build\n");
    return 2;
}
