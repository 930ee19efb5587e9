/*
 * Builds signed update packages in memory. MakeTar turns a list of TarEntry values into the bytes
 * of a tar archive, with the entries in the order of the list, and Manifest makes the entry that
 * states the version. TestSigner signs such bytes with its own key pair and returns the four lines
 * of a minisign signature file. Bad paths, links and devices go into the archive as given, which
 * lets a test make packages that have to be refused.
 */
#pragma once
#include "update/Minisign.h"

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

#include <cstring>
#include <string>
#include <vector>

namespace xyf::test {

// A key pair made for one test and signatures in minisign's (hashed) format, written here
// independently of the verifier.
class TestSigner {
public:
    TestSigner() {
        // libsodium has to be initialised before its other functions are used. It returns 1 if
        // that was done earlier, so only a negative value is a failure and a test can have several
        // signers.
        if (sodium_init() < 0) std::abort();
        crypto_sign_keypair(public_.key.data(), secret_);
        randombytes_buf(public_.keyId.data(), public_.keyId.size());
    }
    const MinisignPublicKey& PublicKey() const { return public_; }

    // The signature line holds 2 bytes for the algorithm, 8 for the key id and 64 for the
    // signature, 74 in all; this is where the offset 10 below comes from.
    std::string Sign(const std::string& data, const std::string& trusted = "timestamp:0\tfile:update.exe") const {
        unsigned char hash[crypto_generichash_BYTES_MAX];
        // In the "ED" form the signature is made over this 64-byte BLAKE2b hash and not over the
        // data itself.
        crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
        std::vector<unsigned char> sig{'E', 'D'};
        sig.insert(sig.end(), public_.keyId.begin(), public_.keyId.end());
        sig.resize(sig.size() + crypto_sign_BYTES);
        crypto_sign_detached(sig.data() + 10, nullptr, hash, sizeof hash, secret_);
        std::vector<unsigned char> global(crypto_sign_BYTES);
        // The global signature covers the 64 signature bytes, without algorithm and key id,
        // followed by the trusted comment. This ties the comment to the signature, so changing the
        // comment alone is detected.
        std::vector<unsigned char> signedComment(sig.begin() + 10, sig.end());
        signedComment.insert(signedComment.end(), trusted.begin(), trusted.end());
        crypto_sign_detached(global.data(), nullptr, signedComment.data(), signedComment.size(), secret_);
        return "untrusted comment: signature from a test key\n" + Base64(sig) + "\ntrusted comment: " + trusted + "\n" +
               Base64(global) + "\n";
    }

private:
    static std::string Base64(const std::vector<unsigned char>& bytes) {
        // The encoded length includes the terminating nul that sodium_bin2base64 writes; the
        // resize below cuts it off again.
        std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
        out.resize(std::strlen(out.c_str()));
        return out;
    }
    MinisignPublicKey public_;
    unsigned char secret_[crypto_sign_SECRETKEYBYTES];
};

// One entry of a test package.
struct TarEntry {
    // A path and a content are enough for a regular file with mode 0644; the further arguments are
    // for the special cases.
    TarEntry(std::string p, std::string c, mode_t t = AE_IFREG, std::string link = {}, mode_t mode = 0644)
        : path(std::move(p)), content(std::move(c)), type(t), linkTarget(std::move(link)), perm(mode) {}
    std::string path;
    std::string content;
    mode_t type = AE_IFREG;
    std::string linkTarget;  // for AE_IFLNK, or a hard link when type is AE_IFREG
    mode_t perm = 0644;
};

inline std::string MakeTar(const std::vector<TarEntry>& entries) {
    // The memory writer cannot enlarge its buffer, so the size is estimated beforehand: for each
    // entry its content plus 2048 bytes for headers and padding to 512-byte blocks, and 65536 for
    // the end of the archive.
    std::size_t room = 65536;
    for (const TarEntry& e : entries) room += e.content.size() + 2048;
    std::vector<char> buffer(room);
    // libarchive keeps the address and updates the count while it writes, so the variable has to
    // outlive the archive object.
    size_t used = 0;
    archive* a = archive_write_new();
    archive_write_set_format_pax_restricted(a);
    archive_write_open_memory(a, buffer.data(), buffer.size(), &used);
    for (const TarEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.c_str());
        archive_entry_set_filetype(entry, e.type);
        archive_entry_set_perm(entry, e.perm);
        if (e.type == AE_IFLNK) archive_entry_set_symlink(entry, e.linkTarget.c_str());
        if (e.type == AE_IFREG && !e.linkTarget.empty()) archive_entry_set_hardlink(entry, e.linkTarget.c_str());
        if (e.type == AE_IFCHR) archive_entry_set_rdev(entry, 0x0103);
        // Only regular files that are not hard links carry data. For the others the size is set to
        // 0, and their content is left out.
        const bool data = e.type == AE_IFREG && e.linkTarget.empty();
        archive_entry_set_size(entry, data ? static_cast<la_int64_t>(e.content.size()) : 0);
        archive_write_header(a, entry);
        if (data) archive_write_data(a, e.content.data(), e.content.size());
        archive_entry_free(entry);
    }
    // Closing writes the end of the archive, so buffer and used are complete only after this call.
    archive_write_close(a);
    archive_write_free(a);
    return std::string(buffer.data(), used);
}

// Manifest(4) has the content "[Package]\nVersion=4\n".
inline TarEntry Manifest(long version) { return {"xyf-package.ini", "[Package]\nVersion=" + std::to_string(version) + "\n"}; }

}  // namespace xyf::test
