/*
 * Covers which user names may become profile files, how existing profiles are listed, and how
 * ProfileStore swaps contents and handles password costs. CheckProfileName names a fault for each
 * rejected text, and the listing leaves out files whose names would fail it. The store tests work
 * in memory with made-up paths, and just the listing test creates files.
 */
#include "profiles/ProfileNames.h"
#include "profiles/ProfileStore.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace xyf {
namespace {

using namespace test;

TEST(ProfileNames, OnlyNamesThatAreOneFileNameInUserdata) {
    struct Case {
        // A std::string, because one case holds a NUL byte and needs its explicit length of 3; a C
        // string would end after "a".
        std::string name;
        ProfileNameFault fault;
    };
    const Case cases[] = {
        {"alice", ProfileNameFault::kNone},
        {"小明", ProfileNameFault::kNone},
        {"a b.c", ProfileNameFault::kNone},
        {".alice", ProfileNameFault::kNone},
        {"", ProfileNameFault::kEmpty},
        {"a/b", ProfileNameFault::kForbiddenCharacter},
        {"..\\x", ProfileNameFault::kForbiddenCharacter},
        {"c:", ProfileNameFault::kForbiddenCharacter},
        {"a*", ProfileNameFault::kForbiddenCharacter},
        {"a?", ProfileNameFault::kForbiddenCharacter},
        {"a\"", ProfileNameFault::kForbiddenCharacter},
        {"<a>", ProfileNameFault::kForbiddenCharacter},
        {"a|b", ProfileNameFault::kForbiddenCharacter},
        {"a\tb", ProfileNameFault::kControlCharacter},
        {"a\nb", ProfileNameFault::kControlCharacter},
        {std::string("a\0b", 3), ProfileNameFault::kControlCharacter},
        {"a\x7f", ProfileNameFault::kControlCharacter},
        {".", ProfileNameFault::kDotsOnly},
        {"..", ProfileNameFault::kDotsOnly},
        {"...", ProfileNameFault::kDotsOnly},
        {std::string(251, 'x'), ProfileNameFault::kNone},  // with ".dat" exactly 255 bytes
        {std::string(252, 'x'), ProfileNameFault::kTooLong},
        {"\xff", ProfileNameFault::kNotText},
        {"\xe5\xb0", ProfileNameFault::kNotText},          // a character cut short
        {"\xc0\xaf", ProfileNameFault::kNotText},          // an overlong "/"
        {"\xed\xa0\x80", ProfileNameFault::kNotText},      // a surrogate
    };
    // Dots are refused only when there is nothing else: ".alice" passes and "..." does not.
    // Lengths count bytes, so 251 plus the 4 of ".dat" just fits 255.
    for (const Case& c : cases) EXPECT_EQ(CheckProfileName(c.name), c.fault) << c.name;
}

TEST(ProfileNames, ListHoldsRegularDatFilesWithGoodNamesSorted) {
    TempDir dir;
    EXPECT_TRUE(ListProfileNames(dir / "userdata").empty()) << "no folder";
    std::filesystem::create_directory(dir / "userdata");
    // Cutting ".dat" off the last two leaves an empty name and "..", both of which are bad names,
    // so neither is listed.
    for (const char* file : {"zoe.dat", "bob.dat", "小明.dat", "alice.dat", "notes.txt", "x.dat.bak", ".dat", "...dat"})
        WriteFile(dir / "userdata/" + file, "");
    // The suffix alone is not enough: this directory has it and must be skipped.
    std::filesystem::create_directory(dir / "userdata/folder.dat");
    // A link to a regular file counts as one, so "link" is expected in the list.
    std::filesystem::create_symlink(dir / "userdata/bob.dat", dir / "userdata/link.dat");
    // The order is that of the bytes, which places the Chinese name behind the ASCII ones.
    EXPECT_EQ(ListProfileNames(dir / "userdata"),
              (std::vector<std::string>{"alice", "bob", "link", "zoe", "小明"}));
}

TEST(ProfileStore, SwapMovesPathAndDocumentWithTheirNodes) {
    ProfileStore a("/p"), b("/p");
    a.SetPath("/p/a.dat");
    // This handle points into the document of a. It stays valid only if the swap moves the nodes
    // themselves instead of copying them.
    pugi::xml_node aRoot = a.EnsureSkeleton();
    aRoot.append_attribute("name") = "a";
    b.SetPath("/p/b.dat");
    a.SwapWith(b);
    EXPECT_EQ(a.Path(), "/p/b.dat");
    // Store b never got a root, so what a receives is the declaration alone, one top-level node.
    EXPECT_EQ(a.Document().TopLevelCount(), 1u);
    EXPECT_EQ(b.Path(), "/p/a.dat");
    // A node taken before the swap is the swapped document's own.
    EXPECT_EQ(b.Document().Root(), aRoot);
    EXPECT_STREQ(aRoot.attribute("name").value(), "a");
}

TEST(ProfileStore, PasswordCostComesThroughAndClearPasswordsAreTold) {
    // One pass over 8192 bytes keeps hashing quick. The hash text gives memory in KiB, so 8192 /
    // 1024 appears as m=8.
    const PasswordCost cheap{1, 8192};
    const std::string hash = HashPassword("pw", cheap);
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_NE(hash.find("m=8,t=1"), std::string::npos) << hash;  // KiB and passes as given
    EXPECT_TRUE(PasswordMatches(hash, "pw"));
    const PasswordCost standard = InteractivePasswordCost();
    EXPECT_GE(standard.memLimit, 64u << 20) << "the default is libsodium's interactive limit";
    EXPECT_GE(standard.opsLimit, 2u);

    ProfileStore store("/p");
    store.SetPasswordCost(cheap);
    // Writing the attribute directly goes round SetPassword, which would have hashed the text.
    store.EnsureSkeleton().append_attribute("password") = "plain";
    EXPECT_TRUE(store.PasswordStoredInClear());
    store.SetPassword("pw");
    EXPECT_FALSE(store.PasswordStoredInClear());
    // The cost set on the store must reach the hash that SetPassword writes, not just direct calls
    // to HashPassword.
    EXPECT_NE(std::string(store.Document().Root().attribute("password").value()).find("m=8,t=1"), std::string::npos);
    store.Document().Root().remove_attribute("password");
    EXPECT_FALSE(store.PasswordStoredInClear()) << "no password at all";
}

TEST(ProfileStore, ClearPasswordsCompareWholeTexts) {
    EXPECT_TRUE(PasswordMatches("secret", "secret"));
    EXPECT_FALSE(PasswordMatches("secret", "secre"));
    EXPECT_FALSE(PasswordMatches("secret", "secret1"));
    EXPECT_FALSE(PasswordMatches("", "x"));
    EXPECT_TRUE(PasswordMatches(std::string("a\0b", 3), std::string("a\0b", 3)));
    // The comparison runs over the full length, so a NUL inside the text does not end it early.
    EXPECT_FALSE(PasswordMatches(std::string("a\0b", 3), "a"));
}

}  // namespace
}  // namespace xyf
