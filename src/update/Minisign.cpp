/*
 * Reads minisign public keys and checks signature files with libsodium. Text is cut into lines and
 * the base64 lines are decoded strictly, then sizes, algorithm tag and key id are compared before
 * any Ed25519 check runs. A signature file carries two signatures, one over the data and one over
 * the first signature plus the trusted comment, and both must hold for Valid. libsodium is
 * initialised on first use by the parser or the verifier, so callers need no set-up call.
 */
#include "update/Minisign.h"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace xyf {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

// sodium_init returns 1 when the library was already initialised, so only a negative result is a
// failure. The static keeps the first answer for later calls.
bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Strict base64 (original alphabet, padding required, nothing else on the line).
std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text) {
    // The extra 3 bytes leave room when the length is not a multiple of 4: 56 characters give 45
    // bytes of room for a 42-byte key.
    std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, the decoder stops at the first character outside the alphabet and
    // still reports success, so end must be compared with the end of the text.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(length);
    return out;
}

// Splits at LF, dropping one CR before it; a last line without LF counts as well.
std::vector<std::string_view> Lines(std::string_view text) {
    // The views point into the caller's text, which must outlive them. "a\r\nb\n" gives "a" and
    // "b"; a second LF at the end would add one empty line.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
    return lines;
}

}  // namespace

std::optional<MinisignPublicKey> ParseMinisignPublicKey(std::string_view text) {
    if (!SodiumReady()) return std::nullopt;
    std::vector<std::string_view> lines = Lines(text);
    // The comment line is skipped only when another line follows, so a bare base64 line is
    // accepted too.
    if (lines.size() >= 2 && lines[0].starts_with(kUntrusted)) lines.erase(lines.begin());
    if (lines.empty()) return std::nullopt;
    const auto bytes = DecodeBase64(lines[0]);
    // The 42 bytes are the tag "Ed", the key id at offset 2 and the key at offset 10.
    if (!bytes || bytes->size() != 2 + 8 + 32 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') return std::nullopt;
    MinisignPublicKey key;
    std::memcpy(key.keyId.data(), bytes->data() + 2, 8);
    std::memcpy(key.key.data(), bytes->data() + 10, 32);
    return key;
}

const char* SignatureCheckName(SignatureCheck check) {
    switch (check) {
    case SignatureCheck::Valid: return "Valid";
    case SignatureCheck::Malformed: return "Malformed";
    case SignatureCheck::UnknownAlgorithm: return "UnknownAlgorithm";
    case SignatureCheck::WrongKey: return "WrongKey";
    case SignatureCheck::BadSignature: return "BadSignature";
    case SignatureCheck::BadTrustedComment: return "BadTrustedComment";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

SignatureCheck VerifyMinisign(std::string_view data, std::string_view signatureFile, const MinisignPublicKey& key) {
    if (!SodiumReady()) return SignatureCheck::Malformed;
    const std::vector<std::string_view> lines = Lines(signatureFile);
    // Four lines; a trailing empty line is all that may follow.
    if (lines.size() < 4 || (lines.size() == 5 && !lines[4].empty()) || lines.size() > 5) return SignatureCheck::Malformed;
    if (!lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) return SignatureCheck::Malformed;
    const auto sig = DecodeBase64(lines[1]);
    const auto global = DecodeBase64(lines[3]);
    // The first blob is tag, key id and a 64-byte signature, 74 bytes in all; the second is a bare
    // 64-byte signature. The fixed offsets below rely on these sizes.
    if (!sig || sig->size() != 2 + 8 + crypto_sign_BYTES || !global || global->size() != crypto_sign_BYTES)
        return SignatureCheck::Malformed;

    const bool prehashed = (*sig)[0] == 'E' && (*sig)[1] == 'D';
    const bool plain = (*sig)[0] == 'E' && (*sig)[1] == 'd';
    if (!prehashed && !plain) return SignatureCheck::UnknownAlgorithm;
    // Comparing ids first lets a signature from another key be reported as WrongKey instead of
    // BadSignature.
    if (std::memcmp(sig->data() + 2, key.keyId.data(), 8) != 0) return SignatureCheck::WrongKey;

    const unsigned char* signature = sig->data() + 10;
    int ok = -1;
    if (prehashed) {
        // The hash is 64 bytes long and unkeyed; the length is part of the BLAKE2b parameters, so
        // another size would give a different hash and no match.
        unsigned char hash[crypto_generichash_BYTES_MAX];
        crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
        ok = crypto_sign_verify_detached(signature, hash, sizeof hash, key.key.data());
    } else {
        ok = crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                         key.key.data());
    }
    if (ok != 0) return SignatureCheck::BadSignature;

    // The trusted comment is signed together with the signature it accompanies.
    const std::string_view comment = lines[2].substr(kTrusted.size());
    // The signed message is the 64 signature bytes followed by the comment without its prefix or
    // line ending, so a comment cannot be moved to another signature.
    std::vector<unsigned char> signedComment(signature, signature + crypto_sign_BYTES);
    signedComment.insert(signedComment.end(), comment.begin(), comment.end());
    if (crypto_sign_verify_detached(global->data(), signedComment.data(), signedComment.size(), key.key.data()) != 0)
        return SignatureCheck::BadTrustedComment;
    return SignatureCheck::Valid;
}

const MinisignPublicKey& UpdatePublicKey() {
    // Parsed once, on the first call; the returned reference stays valid until the program's
    // statics are destroyed.
    static const MinisignPublicKey key = [] {
        const auto parsed = ParseMinisignPublicKey(XYF_UPDATE_PUBLIC_KEY);
        return parsed ? *parsed : MinisignPublicKey{};  // an all-zero key verifies nothing
    }();
    return key;
}

}  // namespace xyf
