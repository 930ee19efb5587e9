// Update packages and their signatures from the network: the package reader over arbitrary
// archive bytes, and the signature reader over arbitrary signature files.
#include "update/Minisign.h"
#include "update/PackageApplier.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Any bytes as a signature of themselves: the build's key never accepts what it did not sign.
    (void)xyf::VerifyMinisign(input, input, xyf::UpdatePublicKey());
    (void)xyf::ParseMinisignPublicKey(input);

    const xyf::PackageRules rules{"xingyoufang", "xingyoufang.ini", 3};
    const xyf::PackageContents contents = xyf::InspectPackage(input, rules);
    if (!contents.ok) return 0;
    if (contents.version <= rules.ownVersion || contents.files.empty()) std::abort();
    for (std::size_t i = 0; i < contents.files.size(); ++i) {
        const std::string& f = contents.files[i];
        if (f.empty() || f.front() == '/' || f.find("..") != std::string::npos || f.rfind("userdata", 0) == 0 ||
            f == xyf::kPackageManifest || f.find(".dat") != std::string::npos)
            std::abort();
        // The executable is replaced last.
        if (f == rules.executableName && i + 1 != contents.files.size()) std::abort();
    }
    return 0;
}
