// A skin INI file of arbitrary bytes: reading it either succeeds or ends with the colour error,
// and a colour that was accepted always has an on-screen value or is one of the two "no colour"s.
#include "platform/Error.h"
#include "skin/SkinIni.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/xyf-skin-fuzz-" + std::to_string(::getpid()) + ".ini";
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    xyf::SkinSettings s;
    try {
        xyf::ReadSkinIni(path, s);
    } catch (const xyf::Error& e) {
        if (std::string(e.what()).find("is not a valid integer value") == std::string::npos) std::abort();
        return 0;
    }
    for (xyf::ColourValue c : {s.font.colour, s.colours.face, s.colours.shadow, s.colours.light,
                               s.colours.menuShadow, s.colours.menuFace})
        if (!xyf::ColourToRgb(c) && c != xyf::clNone && c != xyf::clDefault) std::abort();
    return 0;
}
