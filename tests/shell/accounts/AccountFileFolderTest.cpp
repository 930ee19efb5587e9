#include "shell/accounts/AccountFileFolder.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

namespace xyf {
namespace {

TEST(AccountFileFolderTest, DocumentsWhenThereElseHome) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "Documents");
    test::WriteFile(dir / "file", "x");
    struct Case {
        std::string documents, expected;
    };
    const Case cases[] = {
        {dir / "Documents", dir / "Documents"},
        {"", dir.Path()},                  // no documents folder configured
        {dir / "missing", dir.Path()},     // configured but not made
        {dir / "file", dir.Path()},        // a file of that name
    };
    for (const Case& c : cases) EXPECT_EQ(AccountFileFolder(c.documents, dir.Path()), c.expected) << c.documents;
}

}  // namespace
}  // namespace xyf
