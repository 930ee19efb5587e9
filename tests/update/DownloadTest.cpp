/*
 * Drives Download against a loopback HTTP server and checks how a transfer ends: with a file, with
 * text, with an error, or silently after an abort. Watch turns the callbacks into counts and last
 * values in an Events record. A test starts the download, turns the main loop with RunUntil until
 * something is recorded, then goes on with RunFor so that events which should not come get their
 * chance to show. Files go to a temporary folder made anew for each case, so leftovers can be
 * looked for there.
 */
#include "update/Download.h"

#include "LoopbackServer.h"
#include "TestUtil.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace xyf {
namespace {

using test::Body;
using test::ReadFile;
using test::RunFor;
using test::RunUntil;
using test::TestServer;
using test::TempDir;

// What a download reported.
struct Events {
    // These are counts rather than flags, so a callback that comes twice shows up as 2.
    int progress = 0;
    std::uint64_t lastTotal = 0, lastRead = 0;
    // Once a report breaks the order this stays false, whatever the later reports say.
    bool monotonic = true;
    int doneFile = 0, doneText = 0, errors = 0;
    std::string file, text, reason;
    std::uint64_t size = 0;
    // Adds up the three ways to end, so 1 means a single end event of whichever kind, and 0 means
    // that none has come yet.
    int Finishes() const { return doneFile + doneText + errors; }
};

// The handlers hold a reference to e, so e has to live as long as d can still call them. A test
// may replace one handler afterwards, as the pause and abort tests do with onProgress.
void Watch(Download& d, Events& e) {
    d.onProgress = [&e](std::uint64_t total, std::uint64_t read) {
        // The comparison has to come before lastRead is overwritten below. Equal values pass, so
        // reporting the same count twice is not an error.
        e.monotonic = e.monotonic && read >= e.lastRead && read <= total;
        ++e.progress;
        e.lastTotal = total;
        e.lastRead = read;
    };
    d.onDoneFile = [&e](const std::string& file, std::uint64_t size) {
        ++e.doneFile;
        e.file = file;
        e.size = size;
    };
    d.onDoneText = [&e](const std::string& text) {
        ++e.doneText;
        e.text = text;
    };
    d.onError = [&e](const std::string& reason) {
        ++e.errors;
        e.reason = reason;
    };
}

// Looks at the names directly in the folder and does not descend into subfolders.
bool NoTempFiles(const TempDir& dir) {
    for (const auto& f : std::filesystem::directory_iterator(dir.Path()))
        if (f.path().filename().string().find(".xyf-tmp-") != std::string::npos) return false;
    return true;
}

TEST(DownloadTest, BodiesArriveWholeWithAndWithoutContentLength) {
    TestServer server;
    struct Case {
        const char* what;
        std::string path;
        std::size_t size;
        bool toFile;
        // Whether progress reports are expected. In the table that is so only where the server
        // states a length and the body is not empty.
        bool progress;
    };
    const Case cases[] = {
        {"length, to a file", "/len/300000", 300000, true, true},
        {"no length, to a file", "/close/300000", 300000, true, false},
        {"length, as text", "/len/5000", 5000, false, true},
        {"no length, as text", "/close/5000", 5000, false, false},
        {"empty body", "/len/0", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Download d({server.Url(c.path), c.toFile ? dir / "out.bin" : "", 1024 * 1024});
        Events e;
        Watch(d, e);
        d.Start();
        ASSERT_TRUE(RunUntil([&] { return e.Finishes() > 0; }));
        // RunUntil returns at the first end event; these 50 ms let a second one arrive, which the
        // count of Finishes() would then reveal.
        RunFor(std::chrono::milliseconds(50));
        EXPECT_EQ(e.errors, 0) << e.reason;
        EXPECT_EQ(e.Finishes(), 1);
        if (c.toFile) {
            EXPECT_EQ(e.doneFile, 1);
            EXPECT_EQ(e.file, dir / "out.bin");
            EXPECT_EQ(e.size, c.size);
            EXPECT_EQ(ReadFile(dir / "out.bin"), Body(c.size));
        } else {
            EXPECT_EQ(e.doneText, 1);
            EXPECT_EQ(e.text, Body(c.size));
        }
        // Compares two truth values, so it fails on reports that are missing and also on reports
        // that should not be there, as for /close/300000.
        EXPECT_EQ(e.progress > 0, c.progress && c.size > 0);
        if (e.progress > 0) {
            EXPECT_TRUE(e.monotonic);
            EXPECT_EQ(e.lastTotal, c.size);
            EXPECT_EQ(e.lastRead, c.size);
        }
        EXPECT_TRUE(NoTempFiles(dir));
        EXPECT_FALSE(d.Running());
    }
}

TEST(DownloadTest, FailuresLeaveNoFileBehind) {
    TestServer server;
    struct Case {
        const char* what;
        std::string address;
        // Limit in bytes. The two cases over the cap use 70000 bytes against 64 * 1024 = 65536,
        // once announced in the header and once noticeable only while the body arrives.
        std::uint64_t cap;
    };
    const Case cases[] = {
        {"404", server.Url("/missing"), 1024 * 1024},
        {"connection dropped mid-body", server.Url("/drop/400000"), 1024 * 1024},
        {"Content-Length over the cap", server.Url("/len/70000"), 64 * 1024},
        {"body without length over the cap", server.Url("/close/70000"), 64 * 1024},
        {"nothing listening", "http://127.0.0.1:1/x", 1024},
        {"not an address", "no address", 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // With a file already at the target, a failed download that overwrote or removed it would
        // be noticed.
        test::WriteFile(dir / "out.bin", "previous");
        Download d({c.address, dir / "out.bin", c.cap});
        Events e;
        Watch(d, e);
        d.Start();
        ASSERT_TRUE(RunUntil([&] { return e.Finishes() > 0; }));
        RunFor(std::chrono::milliseconds(50));
        EXPECT_EQ(e.errors, 1);
        EXPECT_EQ(e.Finishes(), 1);
        EXPECT_FALSE(e.reason.empty());
        EXPECT_EQ(ReadFile(dir / "out.bin"), "previous");
        EXPECT_TRUE(NoTempFiles(dir));
    }
}

// Paused, nothing more is read; resumed, the body completes from where it stopped.
TEST(DownloadTest, PauseStopsReadingAndResumeCompletes) {
    TestServer server;
    TempDir dir;
    // 8 MiB is meant to be far more than has arrived by the first report, so that the pause falls
    // inside the body; the cap of 16 MiB stays clear of it.
    const std::size_t size = 8 * 1024 * 1024;
    Download d({server.Url("/len/" + std::to_string(size)), dir / "out.bin", 16 * 1024 * 1024});
    Events e;
    Watch(d, e);
    // Replaces the handler set by Watch, so monotonic is not updated in this test. Only the first
    // report pauses; otherwise the resumed transfer would stop again at the next one.
    d.onProgress = [&](std::uint64_t total, std::uint64_t read) {
        ++e.progress;
        e.lastTotal = total;
        e.lastRead = read;
        if (e.progress == 1) d.SetPaused(true);
    };
    d.Start();
    ASSERT_TRUE(RunUntil([&] { return e.progress > 0; }));
    // A reader that ignored the pause would have 400 ms to raise progress above 1.
    RunFor(std::chrono::milliseconds(400));
    EXPECT_TRUE(d.Paused());
    EXPECT_EQ(e.progress, 1);
    EXPECT_LT(e.lastRead, size);
    EXPECT_EQ(e.Finishes(), 0);

    d.SetPaused(false);
    ASSERT_TRUE(RunUntil([&] { return e.Finishes() > 0; }));
    EXPECT_EQ(e.doneFile, 1) << e.reason;
    EXPECT_GT(e.progress, 1);
    EXPECT_EQ(e.lastRead, size);
    EXPECT_EQ(ReadFile(dir / "out.bin"), Body(size));
}

// Abort and destruction in the middle of a body: no event follows, no file stays.
TEST(DownloadTest, AbortAndDestructionStopSilently) {
    TestServer server;
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "aborted");
        TempDir dir;
        // Held by pointer so that the handler below can destroy the download in the middle of the
        // transfer.
        auto d = std::make_unique<Download>(Download::Options{server.Url("/len/4000000"), dir / "out.bin", 8 * 1024 * 1024});
        Events e;
        Watch(*d, e);
        // Captures d itself by reference, so reset() destroys the Download while its own handler
        // is running. Nothing captured may be used after that call, which is why the count goes up
        // first.
        d->onProgress = [&](std::uint64_t, std::uint64_t) {
            ++e.progress;
            if (destroy) {
                d.reset();
            } else {
                d->Abort();
            }
        };
        d->Start();
        ASSERT_TRUE(RunUntil([&] { return e.progress > 0; }));
        RunFor(std::chrono::milliseconds(300));
        EXPECT_EQ(e.progress, 1);
        EXPECT_EQ(e.Finishes(), 0);
        EXPECT_FALSE(std::filesystem::exists(dir / "out.bin"));
        EXPECT_TRUE(NoTempFiles(dir));
        // After reset() d is null, so only the aborted download can still be asked.
        if (d) {
            EXPECT_FALSE(d->Running());
        }
    }
}

}  // namespace
}  // namespace xyf
