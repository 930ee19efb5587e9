/*
 * Checks the XML document wrapper, the atomic file write with its error texts, and the paths
 * derived from the executable's name. The document tests load or build a tree, turn it into text
 * and often load that text again, so saving and parsing are checked against each other. A
 * declaration counts as a top-level node, which is why a document with a root has two. The file
 * tests look at both the contents and the number of folder entries after a write.
 */
#include "platform/FileIo.h"
#include "platform/Error.h"
#include "platform/ProgramPaths.h"
#include "platform/XmlDocument.h"
#include "TestUtil.h"

#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace xyf {
namespace {

TEST(XmlDocument, NewDocumentIsALoneDeclaration) {
    XmlDocument doc;
    EXPECT_EQ(doc.TopLevelCount(), 1u);
    EXPECT_EQ(doc.TopLevel(0).type(), pugi::node_declaration);
    // A missing node is a null handle that tests false, so callers can check it without an
    // exception.
    EXPECT_FALSE(doc.Root());
}

TEST(XmlDocument, RoundTripsChineseAndAwkwardAttributeValues) {
    XmlDocument doc;
    pugi::xml_node root = doc.AppendRoot("folder");
    pugi::xml_node item = root.append_child("item");
    // An XML parser turns a raw tab or line break in an attribute into a space. These characters
    // must therefore be saved as character references to come back unchanged.
    const std::string tricky = "a b \"q\" <x> & 'y'\r\nline2\ttab 游戏";
    SetAttr(item, "caption", "热门游戏");
    SetAttr(item, "pass", tricky);
    std::string text = doc.XmlText();
    EXPECT_NE(text.find("\r\n"), std::string::npos);

    XmlDocument back;
    ASSERT_TRUE(back.LoadFromText(text));
    ASSERT_EQ(back.TopLevelCount(), 2u);
    pugi::xml_node it = ElementAt(back.Root(), 0);
    EXPECT_EQ(Attr(it, "caption"), "热门游戏");
    EXPECT_EQ(Attr(it, "pass"), tricky);
    // Saving what was loaded gives the same bytes, so repeated load and save cycles do not change
    // a file.
    EXPECT_EQ(back.XmlText(), text);
}

TEST(XmlDocument, VeryDeepDocumentTextStaysLinearAndRoundTrips) {
    const int depth = 100000;
    std::string text = "<?xml version=\"1.0\"?>";
    for (int i = 0; i < depth; ++i) text += "<f>";
    for (int i = 0; i < depth; ++i) text += "</f>";
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadFromText(text));
    std::string out = doc.XmlText();
    // The limit is 2,000,000 bytes. The tags need about 7 bytes a level and line breaks a few
    // more, while one tab per level of depth would add some 10,000,000,000.
    EXPECT_LT(out.size(), 20u * depth) << "indentation must not grow with depth squared";
    EXPECT_EQ(out.rfind("<?xml", 0), 0u);
    XmlDocument back;
    ASSERT_TRUE(back.LoadFromText(out));
    EXPECT_EQ(back.XmlText(), out);
}

TEST(XmlDocument, BadTextLeavesALoneDeclaration) {
    // Empty text, wrongly nested tags and bytes that are no markup. The length 9 counts the two
    // control bytes and the seven letters.
    for (std::string bad : {std::string(), std::string("<a><b></a>"), std::string("\x01\x02garbage", 9)}) {
        XmlDocument doc;
        // The root is added first so that the failed load has something to discard: the count must
        // drop from 2 to 1.
        doc.AppendRoot("folder");
        EXPECT_FALSE(doc.LoadFromText(bad));
        EXPECT_EQ(doc.TopLevelCount(), 1u);
    }
}

TEST(XmlDocument, DocumentWithoutDeclarationHasNoRoot) {
    XmlDocument doc;
    // The load succeeds and the element is there, yet Root is null. A caller must therefore check
    // Root as well as the result of the load.
    ASSERT_TRUE(doc.LoadFromText("<folder><item/></folder>"));
    EXPECT_EQ(doc.TopLevelCount(), 1u);
    EXPECT_FALSE(doc.Root());
}

TEST(XmlDocument, ElementIndexingSkipsTextAndComments) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadFromText("<?xml version=\"1.0\"?><r>text<!--c--><a/>more<b/></r>"));
    // The root has five children, of which a is element 0 and b is element 1. An index past the
    // end gives a null node.
    EXPECT_EQ(ElementCount(doc.Root()), 2u);
    EXPECT_STREQ(ElementAt(doc.Root(), 1).name(), "b");
    EXPECT_FALSE(ElementAt(doc.Root(), 2));
}

TEST(FileIo, AtomicWriteReplacesWholeAndLeavesNoTemporaryFiles) {
    test::TempDir dir;
    std::string path = dir / "f.dat";
    WriteFileAtomic(path, "first");
    WriteFileAtomic(path, "second, longer");
    EXPECT_EQ(ReadWholeFile(path), "second, longer");
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.Path())) { (void)e; ++entries; }
    EXPECT_EQ(entries, 1);
}

TEST(FileIo, FailuresCarryTheFixedTexts) {
    test::TempDir dir;
    try {
        ReadWholeFile(dir / "missing");
        FAIL();
    } catch (const Error& e) {
        // Finding the text at position 0 is a test for the beginning. What follows it is left
        // open.
        EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"" + (dir / "missing") + "\". ", 0), 0u);
    }
    // The folder sub does not exist, so no file can be created there. The message must name the
    // path the caller gave, not a temporary one.
    std::string path = dir / "sub/none.dat";
    try {
        WriteFileAtomic(path, "x");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"" + path + "\". ", 0), 0u);
    }
}

TEST(FileIo, FullDiskDuringReplaceKeepsTheOldFile) {
    test::TempDir dir;
    std::string path = dir / "keep.dat";
    WriteFileAtomic(path, "old contents");
    // A file-size limit makes the write fail part-way, as a full disk would.
    pid_t pid = fork();
    if (pid == 0) {
        // SIGXFSZ would by default kill the child at the limit. Ignored, it lets the write call
        // fail with an error that the code under test has to handle.
        signal(SIGXFSZ, SIG_IGN);
        // The limit holds for the child alone. It allows 4096 of the 100000 bytes, so the failure
        // comes after some data may already be written.
        rlimit lim{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &lim);
        try {
            WriteFileAtomic(path, std::string(100000, 'n'));
        } catch (const Error&) {
            _exit(0);
        }
        _exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write must raise";
    EXPECT_EQ(ReadWholeFile(path), "old contents");
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.Path())) { (void)e; ++entries; }
    EXPECT_EQ(entries, 1) << "temporary file left behind";
}

TEST(ProgramPaths, SettingsFileReplacesTheExtension) {
    EXPECT_EQ(SettingsPathFor("/opt/g/game.bin"), "/opt/g/game.ini");
    EXPECT_EQ(SettingsPathFor("/opt/g/x.exe"), "/opt/g/x.ini");
    EXPECT_EQ(SettingsPathFor("/opt/g/xingyoufang"), "/opt/g/xingyoufang.ini");
    // The dot in v1.2 belongs to a folder, so only the last part of the path is searched for an
    // extension.
    EXPECT_EQ(SettingsPathFor("/opt/v1.2/xingyoufang"), "/opt/v1.2/xingyoufang.ini");
    EXPECT_EQ(FolderOf("/a/b/c"), "/a/b/");
}

}  // namespace
}  // namespace xyf
