#include "profiles/ProfileStore.h"

#include "platform/Error.h"
#include "platform/FileIo.h"

#include <sodium.h>

namespace xyf {

PasswordCost InteractivePasswordCost() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

ProfileStore::ProfileStore(std::string programFolder)
    : folder_(std::move(programFolder)), doc_(std::make_unique<XmlDocument>()) {
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

std::string ProfileStore::UserDataFolder() const { return folder_ + "userdata"; }

std::string ProfileStore::DefaultProfilePath() const { return folder_ + "defaultuser.dat"; }

std::string ProfileStore::NamedProfilePath(const std::string& name) const {
    return folder_ + "userdata/" + name + ".dat";
}

void ProfileStore::SwapWith(ProfileStore& other) {
    std::swap(path_, other.path_);
    std::swap(doc_, other.doc_);
    std::swap(buffer_, other.buffer_);
}

bool ProfileStore::LoadProfile() {
    if (!FileExists(path_)) return true;
    return LoadProfileBytes(ReadWholeFile(path_));
}

bool ProfileStore::LoadProfileBytes(std::string stored) {
    return LoadScrambled(*doc_, std::move(stored), buffer_);
}

void ProfileStore::SaveProfile() {
    if (path_.empty()) return;
    // Profiles hold game passwords: their folder and files are the user's own.
    EnsureDirectory(UserDataFolder(), NewFileAccess::OwnerOnly);
    WriteFileAtomic(path_, ScrambledText(*doc_), NewFileAccess::OwnerOnly);
}

void ProfileStore::ClearProfile() {
    // Everything after the declaration goes, so no later node can move up into the root's place.
    while (doc_->TopLevelCount() > 1) RemoveSubtree(doc_->TopLevel(1));
}

bool ProfileStore::CheckPassword(const std::string& typed) const {
    pugi::xml_attribute stored = doc_->Root().attribute("password");
    if (!stored) return false;
    return PasswordMatches(stored.value(), typed);
}

bool ProfileStore::PasswordStoredInClear() const {
    pugi::xml_attribute stored = doc_->Root().attribute("password");
    return stored && !IsHashedPassword(stored.value());
}

void ProfileStore::SetPassword(const std::string& password) {
    pugi::xml_node root = EnsureSkeleton();
    if (root.type() != pugi::node_element) throw Error("The profile document has no root folder.");
    SetAttr(root, "password", HashPassword(password, cost_));
}

pugi::xml_node ProfileStore::EnsureSkeleton() {
    if (doc_->TopLevelCount() > 1) return doc_->Root();
    return AppendProfileSkeleton(*doc_);
}

pugi::xml_node AppendProfileSkeleton(XmlDocument& doc) {
    // A document read from a file without declaration holds a lone element that is not its root;
    // a skeleton behind it would be saved as a second top-level element, which no reader takes.
    if (doc.TopLevel(0).type() != pugi::node_declaration) doc.Reset();
    pugi::xml_node root = doc.AppendRoot("folder");
    root.append_child("folder");
    pugi::xml_node lists = root.append_child("folder");
    lists.append_child("folder");
    lists.append_child("folder");
    return root;
}

namespace {
void InitSodium() {
    if (sodium_init() < 0) throw Error("The password library could not be initialised.");
}
}  // namespace

std::string HashPassword(const std::string& password, PasswordCost cost) {
    InitSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), cost.opsLimit, cost.memLimit) != 0) {
        throw Error("The password could not be hashed (out of memory).");
    }
    return out;
}

bool IsHashedPassword(std::string_view stored) { return stored.starts_with("$argon2"); }

bool PasswordMatches(const std::string& stored, const std::string& typed) {
    InitSodium();
    if (!IsHashedPassword(stored)) {
        // Digests of equal length compared in constant time: neither the content nor the length
        // of the stored password shows in the time taken.
        unsigned char a[crypto_generichash_BYTES], b[crypto_generichash_BYTES];
        crypto_generichash(a, sizeof a, reinterpret_cast<const unsigned char*>(stored.data()), stored.size(), nullptr, 0);
        crypto_generichash(b, sizeof b, reinterpret_cast<const unsigned char*>(typed.data()), typed.size(), nullptr, 0);
        return sodium_memcmp(a, b, sizeof a) == 0;
    }
    return crypto_pwhash_str_verify(stored.c_str(), typed.data(), typed.size()) == 0;
}

}  // namespace xyf
