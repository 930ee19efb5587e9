#pragma once
#include "TestUtil.h"

#include <cstdlib>
#include <string>

namespace xyf::test {

// The key pair of the update tests (never a release key) and Debian's minisign tool.
inline std::string TestPublicKeyFile() { return std::string(XYF_TEST_KEYS) + "/test.pub"; }
inline std::string TestSecretKeyFile() { return std::string(XYF_TEST_KEYS) + "/test.key"; }

inline bool HaveMinisign() { return std::system("minisign -v >/dev/null 2>&1") == 0; }

// Signs `file` with the test key into `file`.minisig; legacy: the data itself, not its hash.
inline bool MinisignSign(const std::string& file, bool legacy = false, const std::string& secretKey = TestSecretKeyFile()) {
    const std::string command = "minisign -S -s '" + secretKey + "' -m '" + file + "'" + (legacy ? " -l" : "") +
                                " -t 'xyf update test' >/dev/null 2>&1 </dev/null";
    return std::system(command.c_str()) == 0;
}

inline bool MinisignVerifies(const std::string& file, const std::string& signature,
                             const std::string& publicKey = TestPublicKeyFile()) {
    const std::string command = "minisign -V -q -p '" + publicKey + "' -m '" + file + "' -x '" + signature +
                                "' >/dev/null 2>&1 </dev/null";
    return std::system(command.c_str()) == 0;
}

}  // namespace xyf::test
