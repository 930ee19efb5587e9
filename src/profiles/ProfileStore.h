#pragma once
#include "platform/XmlDocument.h"
#include "profiles/ProfileEntries.h"
#include "profiles/StoredDocument.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace xyf {

// The work factors of the password hash (Argon2id): libsodium's interactive limits unless a
// caller asks for others.
struct PasswordCost {
    unsigned long long opsLimit;
    std::size_t memLimit;
};
PasswordCost InteractivePasswordCost();

// The one profile document of the shell, the file it belongs to, and its saved accounts.
//
// Layout (positions count, names are what we write):
//   <folder password="...">          root; password only for profiles made at login
//     <folder> saved accounts... </folder>
//     <folder> <folder/> <folder/> </folder>   my games, recently played (ProfileEntries.h)
class ProfileStore {
public:
    // programFolder: the folder of the executable (a trailing slash is added when missing).
    explicit ProfileStore(std::string programFolder);

    const std::string& ProgramFolder() const { return folder_; }
    std::string UserDataFolder() const;                          // <program>/userdata
    std::string DefaultProfilePath() const;                      // <program>/defaultuser.dat
    std::string NamedProfilePath(const std::string& name) const; // <program>/userdata/<name>.dat

    // Empty while no profile is chosen.
    const std::string& Path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }

    XmlDocument& Document() { return *doc_; }
    const XmlDocument& Document() const { return *doc_; }

    // Takes the path and the document of `other`, which gets this one's. Nodes of either
    // document stay valid and move along with it.
    void SwapWith(ProfileStore& other);

    // True when there is no file (the document stays as it is) or the file parsed. False when
    // the file does not parse: the document is left empty and the file is not touched, so a
    // caller can refuse to go on instead of saving a fresh skeleton over it.
    // Throws Error "Cannot open file ..." when the file exists but cannot be read.
    bool LoadProfile();
    // The parse step of LoadProfile, on the file's bytes as stored.
    bool LoadProfileBytes(std::string stored);

    // Writes the document scrambled to Path(), atomically; creates the userdata folder first
    // (also for the default profile). Nothing happens while Path() is empty. Throws Error on
    // failure; the document in memory keeps its changes.
    void SaveProfile();

    // Removes the root with everything below it; the declaration stays.
    void ClearProfile();

    // The saved accounts of the document as it is (none while it has no root).
    SavedAccounts Accounts() const { return SavedAccounts::Of(*doc_); }

    // No root or no password attribute: nothing matches. A hashed value is verified; any
    // other value was stored in the clear by an earlier version and is compared as text.
    bool CheckPassword(const std::string& typed) const;
    // Stores the password hashed with PasswordCostUsed(); an empty document gets the skeleton first.
    void SetPassword(const std::string& password);
    // The root's password was stored in the clear by an earlier version.
    bool PasswordStoredInClear() const;
    PasswordCost PasswordCostUsed() const { return cost_; }
    void SetPasswordCost(PasswordCost cost) { cost_ = cost; }

    // Gives an empty document the skeleton (no password) and returns the root; a document
    // that has a root is left alone.
    pugi::xml_node EnsureSkeleton();

private:
    std::string folder_;
    std::string path_;
    // Held apart so that a swap moves no node.
    std::unique_ptr<XmlDocument> doc_;
    DocumentBuffer buffer_;
    PasswordCost cost_ = InteractivePasswordCost();
};

// Appends the profile skeleton as the root of `doc`: a root folder, its two folders, and the
// two list folders inside the second one. Returns the root. A document without declaration
// (its lone element is no root) is emptied first.
pugi::xml_node AppendProfileSkeleton(XmlDocument& doc);

// Argon2id through libsodium; the text names its method and carries its salt and work factors.
std::string HashPassword(const std::string& password, PasswordCost cost = InteractivePasswordCost());
// A stored value counts as hashed only when it starts with "$argon2".
bool IsHashedPassword(std::string_view stored);
// A hashed value is verified; a value in the clear is compared in constant time.
bool PasswordMatches(const std::string& stored, const std::string& typed);

}  // namespace xyf
