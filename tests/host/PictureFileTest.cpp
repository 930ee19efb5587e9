#include "host/PictureFile.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

namespace xyf {
namespace {

using test::TempDir;

TEST(PictureFile, WrittenWholeWithTheUsualModeAndNothingLeftOnFailure) {
    TempDir dir;
    const std::string path = dir / "g_1.png";
    ASSERT_EQ(WritePictureFile(path, "\x89PNG picture"), 0);
    EXPECT_EQ(test::ReadFile(path), "\x89PNG picture");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0644 & ~mask);

    // A folder that is not there: its errno, and no file.
    EXPECT_EQ(WritePictureFile(dir / "missing/g.png", "x"), ENOENT);
    // A folder nobody may write to (root may write anywhere: only the file's absence is sure).
    std::filesystem::create_directory(dir / "locked");
    ::chmod((dir / "locked").c_str(), 0500);
    const int err = WritePictureFile(dir / "locked/g.png", "x");
    if (::geteuid() != 0) {
        EXPECT_EQ(err, EACCES);
    }
    ::chmod((dir / "locked").c_str(), 0700);
    std::size_t leftovers = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir / "locked"))
        if (e.path().filename() != "g.png") ++leftovers;
    EXPECT_EQ(leftovers, 0u) << "no temporary file stays behind";
}

}  // namespace
}  // namespace xyf
