#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace xyf {

// A minisign public key: its 8-byte key id and the Ed25519 key.
struct MinisignPublicKey {
    std::array<std::uint8_t, 8> keyId{};
    std::array<std::uint8_t, 32> key{};
};

// The key from its base64 line (the second line of a minisign .pub file), or from a whole .pub
// file; none when it is not a minisign Ed25519 public key.
std::optional<MinisignPublicKey> ParseMinisignPublicKey(std::string_view text);

// What a signature check found; only Valid lets the signed bytes be used.
enum class SignatureCheck {
    Valid,
    Malformed,          // not a minisign signature file (lines, prefixes, base64, sizes)
    UnknownAlgorithm,   // neither "Ed" (the data itself) nor "ED" (its BLAKE2b-512 hash)
    WrongKey,           // signed with another key id
    BadSignature,       // the data does not match the signature
    BadTrustedComment,  // the trusted comment does not match its signature
};

const char* SignatureCheckName(SignatureCheck check);

// Checks a minisign signature file (LF or CR LF lines) over `data` against `key`.
SignatureCheck VerifyMinisign(std::string_view data, std::string_view signatureFile, const MinisignPublicKey& key);

// The update's public key, fixed in the build.
const MinisignPublicKey& UpdatePublicKey();

}  // namespace xyf
