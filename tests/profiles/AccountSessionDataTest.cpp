/*
 * Checks the network settings kept as attributes on an account's XML item, and the private session
 * folders kept on disk beside a profile. The network test writes, reads back and clears settings
 * on one and the same node, so its steps depend on their order. The folder tests lead from a fresh
 * id to a path, and from that path to a directory that is created, emptied and removed inside a
 * temporary directory.
 */
#include "profiles/AccountSessionData.h"

#include "TestUtil.h"
#include "platform/Error.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace xyf {
namespace {

using test::TempDir;

unsigned ModeOf(const std::string& path) {
    // The mask drops the file type bits, so a directory compares equal to plain 0700.
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

TEST(AccountNetwork, ReadsOlderEntriesAsOffAndWritesOnlyWhatIsSet) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadFromText(R"(<?xml version="1.0"?><folder><item location="L" user="u" pass="p"/></folder>)"));
    pugi::xml_node entry = doc.Root().first_child();
    EXPECT_EQ(ReadAccountNetwork(entry), AccountNetwork{});

    const AccountNetwork all{true, "0123456789abcdef0123456789abcdef", "socks5://h:1", "pu", "pp", "UA"};
    WriteAccountNetwork(entry, all);
    EXPECT_EQ(ReadAccountNetwork(entry), all);
    // The older attributes keep their places and values: an older reader finds them as before.
    EXPECT_STREQ(entry.first_attribute().name(), "location");
    EXPECT_STREQ(entry.attribute("pass").value(), "p");

    // Default settings must take their attributes away instead of writing blanks: only location,
    // user and pass remain, hence the count of 3.
    WriteAccountNetwork(entry, AccountNetwork{});
    int count = 0;
    for (pugi::xml_attribute a = entry.first_attribute(); a; a = a.next_attribute()) ++count;
    EXPECT_EQ(count, 3);
}

TEST(SessionFolder, IsNamedByARandomIdUnderItsOwnProfile) {
    const std::string id = NewSessionId();
    EXPECT_TRUE(IsSessionId(id));
    EXPECT_NE(id, NewSessionId());
    EXPECT_EQ(SessionFolder("/d/defaultuser.dat", id), "/d/defaultuser.sessions/" + id);
    EXPECT_EQ(SessionFolder("/d/userdata/张三.dat", id), "/d/userdata/张三.sessions/" + id);
    // Profiles never share: the default profile and a named one of the same name differ.
    EXPECT_NE(SessionsFolderOf("/d/defaultuser.dat"), SessionsFolderOf("/d/userdata/defaultuser.dat"));

    // Anything but an id from us never becomes a path.
    for (const char* bad : {"", "../../../../etc", "0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef0123456789abcde",
                            "0123456789abcdef0123456789abcdef0", "0123456789abcdef/123456789abcdef"}) {
        EXPECT_FALSE(IsSessionId(bad)) << bad;
        EXPECT_EQ(SessionFolder("/d/defaultuser.dat", bad), "") << bad;
    }
    // Without a profile path even a valid id gives no folder.
    EXPECT_EQ(SessionFolder("", id), "");
}

TEST(SessionFolder, IsMadePrivateEmptiedAndRemoved) {
    TempDir dir;
    const std::string folder = SessionFolder(dir / "defaultuser.dat", NewSessionId());
    // Neither level exists yet, so this one call has to create the sessions folder and the id
    // folder, both with mode 0700.
    MakePrivateFolder(folder);
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(SessionsFolderOf(dir / "defaultuser.dat")), 0700u);

    std::filesystem::create_directories(folder + "/data/storage");
    std::ofstream(folder + "/data/cookies.sqlite") << "x";
    EmptySessionFolder(folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    std::ofstream(folder + "/lock") << "";
    RemoveSessionFolder(folder);
    EXPECT_FALSE(std::filesystem::exists(folder));
    RemoveSessionFolder(folder);  // gone already: fine
    EmptySessionFolder(folder);

    // Nobody can create directories under /proc, not even root, so this fails whoever runs the
    // tests.
    EXPECT_THROW(MakePrivateFolder("/proc/no-such/" + NewSessionId()), Error);
}

}  // namespace
}  // namespace xyf
