/*
 * File removals and replacements are recorded in a queue file, and the tests check that they
 * happen only when the queue is run. Add writes an entry, Run carries the entries out, and what
 * cannot be done yet stays behind as a reboot entry for a later run. The tests pass their own
 * rename function in PendingFileCalls to bring about a busy file, a refused move or a move between
 * file systems. Messages from Run collect in the fixture's traced list. The last test checks the
 * text form of an entry by itself.
 */
#include "platform/PendingFileOperations.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Platform::PendingFileOperation;
using Platform::PendingFileOperations;

void WriteText(const fs::path& file, const std::string& text)
{
    TestSupport::WriteFile(file, text);
}

class PendingQueue : public testing::Test {
protected:
    void SetUp() override { folder = TestSupport::MakeScratchFolder("pending"); }

    // Every call makes a new object on the same file, so whatever one call leaves for the next has
    // to pass through the disk. The folder "state" is not made here: the queue has to create it.
    PendingFileOperations Queue() const { return PendingFileOperations(folder / "state" / "queue.txt"); }

    fs::path folder;
    std::vector<std::string> traced;
    // The callback holds a pointer to the fixture and adds to traced, which is not cleared between
    // runs of one test.
    PendingFileOperations::Trace trace = [this](const std::string& line) { traced.push_back(line); };
};

TEST_F(PendingQueue, OperationsWaitForTheRunAndSurviveANewQueueObject)
{
    WriteText(folder / "old", "old");
    WriteText(folder / "new", "new");
    WriteText(folder / "gone", "");
    fs::create_directory(folder / "empty folder");

    // The first path is the new file and the second is the one it replaces. An empty second path
    // means that the first is deleted, which also works for an empty folder.
    ASSERT_TRUE(Queue().Add({PendingFileOperation::AtExit, (folder / "new").string(), (folder / "old").string()}));
    ASSERT_TRUE(Queue().Add({PendingFileOperation::AtExit, (folder / "gone").string(), ""}));
    ASSERT_TRUE(Queue().Add({PendingFileOperation::AtExit, (folder / "empty folder").string(), ""}));
    EXPECT_EQ(TestSupport::ReadFile(folder / "old"), "old") << "recording touches nothing";
    EXPECT_TRUE(fs::exists(folder / "gone"));

    // Adding the same deletion again succeeds but adds no entry: four calls leave three entries,
    // in the order in which they were first added.
    ASSERT_TRUE(Queue().Add({PendingFileOperation::AtExit, (folder / "gone").string(), ""})) << "queued already";
    const auto entries = Queue().Entries();
    ASSERT_EQ(entries.size(), 3u) << "an operation is queued once";
    EXPECT_EQ(entries[0].destination, (folder / "old").string());
    EXPECT_FALSE(Queue().HasRebootEntries());

    ASSERT_TRUE(Queue().Run(trace));
    EXPECT_EQ(TestSupport::ReadFile(folder / "old"), "new");
    EXPECT_FALSE(fs::exists(folder / "new"));
    EXPECT_FALSE(fs::exists(folder / "gone"));
    EXPECT_FALSE(fs::exists(folder / "empty folder"));
    // Operations that succeed say nothing.
    EXPECT_TRUE(traced.empty());
    EXPECT_TRUE(Queue().Entries().empty());
    EXPECT_FALSE(fs::exists(Queue().File())) << "an empty queue leaves no file";
    EXPECT_FALSE(fs::exists(Queue().File().string() + ".lock")) << "nor its lock";
    EXPECT_FALSE(fs::exists(Queue().File().parent_path())) << "nor the folder made for it";
    // A run with nothing queued makes nothing; a new operation locks afresh.
    ASSERT_TRUE(Queue().Run(trace));
    // Here Run finds neither a queue file nor a folder for it, succeeds, and must not create the
    // folder just to take a lock.
    EXPECT_FALSE(fs::exists(Queue().File().parent_path()));
    // The folder went with the emptied queue, so Add has to make it again.
    ASSERT_TRUE(Queue().Add({PendingFileOperation::AtExit, (folder / "old").string(), ""}));
    ASSERT_EQ(Queue().Entries().size(), 1u);
}

TEST_F(PendingQueue, ALinkIsRemovedOrMovedItselfNeverWhatItPointsAt)
{
    fs::create_directory(folder / "outside");
    WriteText(folder / "outside" / "keep.txt", "keep");
    WriteText(folder / "outside" / "replaced.txt", "replaced");
    fs::create_directory_symlink(folder / "outside", folder / "link to folder");
    fs::create_symlink(folder / "outside" / "keep.txt", folder / "link to file");
    fs::create_symlink(folder / "outside" / "keep.txt", folder / "moved link");

    ASSERT_TRUE(Queue().Add({PendingFileOperation::AtExit, (folder / "link to folder").string(), ""}));
    ASSERT_TRUE(Queue().Add({PendingFileOperation::AtExit, (folder / "link to file").string(), ""}));
    ASSERT_TRUE(Queue().Add({PendingFileOperation::AtExit, (folder / "moved link").string(),
                             (folder / "outside" / "replaced.txt").string()}));
    ASSERT_TRUE(Queue().Run(trace));

    // The link's own status is asked for, because exists on the path alone follows the link and
    // would also say no for a link that is still there but leads nowhere.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "link to folder")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "link to file")));
    EXPECT_TRUE(fs::is_directory(folder / "outside"));
    EXPECT_EQ(TestSupport::ReadFile(folder / "outside" / "keep.txt"), "keep");
    // A move that copied the target's content would leave a regular file with the text "keep"
    // here, which only this check tells apart.
    EXPECT_TRUE(fs::is_symlink(folder / "outside" / "replaced.txt")) << "the link itself took the file's place";
}

// Fails as a rename onto a running program may, and touches no file, so the caller sees only the
// return value and errno.
int BusyRename(const char*, const char*)
{
    errno = ETXTBSY;
    return -1;
}

// A deletion whose file is already gone is done, said nowhere; a replacement
// whose new file is gone cannot be done and is told.
TEST_F(PendingQueue, ABusyFileWaitsForTheNextStartAndAMissingFileIsDropped)
{
    WriteText(folder / "running", "v1");
    WriteText(folder / "update", "v2");
    WriteText(folder / "kept", "k");
    ASSERT_TRUE(Queue().Add({PendingFileOperation::AtExit, (folder / "update").string(), (folder / "running").string()}));
    ASSERT_TRUE(Queue().Add({PendingFileOperation::AtExit, (folder / "missing").string(), ""}));
    ASSERT_TRUE(Queue().Add({PendingFileOperation::AtExit, (folder / "missing source").string(),
                             (folder / "kept").string()}));

    Platform::PendingFileCalls busy = Platform::PendingFileCalls::System();
    // Only the rename is exchanged. Every other call stays the system's.
    busy.rename = BusyRename;
    // Run still returns true: an entry that has to wait or is dropped is not a failure of the run.
    ASSERT_TRUE(Queue().Run(trace, busy));
    // Three entries give one message. The deletion of a missing file counts as done, the busy
    // replacement waits without a word, and only the replacement whose source is missing is told.
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0], "Cannot move " + (folder / "missing source").string() + " to " + (folder / "kept").string() +
                             ": the new file is gone, so " + (folder / "kept").string() + " stays as it was");
    EXPECT_EQ(TestSupport::ReadFile(folder / "kept"), "k");
    const auto kept = Queue().Entries();
    ASSERT_EQ(kept.size(), 1u);
    // The entry was added with the stage AtExit. The busy rename moved it to AtReboot, and that is
    // what HasRebootEntries finds.
    EXPECT_EQ(kept[0].stage, PendingFileOperation::AtReboot);
    EXPECT_TRUE(Queue().HasRebootEntries());
    EXPECT_EQ(TestSupport::ReadFile(folder / "running"), "v1");

    // The same Run also takes up reboot entries, now with the system's own rename, so v2 arrives
    // and the queue has none left.
    ASSERT_TRUE(Queue().Run(trace)) << "the next start";
    EXPECT_EQ(TestSupport::ReadFile(folder / "running"), "v2");
    EXPECT_FALSE(Queue().HasRebootEntries());
}

// EXDEV is how rename says that the two paths lie on different file systems, where the content has
// to be copied instead.
int CrossDeviceRename(const char*, const char*)
{
    errno = EXDEV;
    return -1;
}

// EACCES is a plain refusal. Its system text, "Permission denied", appears in the message checked
// below.
int RefusedRename(const char*, const char*)
{
    errno = EACCES;
    return -1;
}

TEST_F(PendingQueue, AReplacementFromAnotherFileSystemIsCopiedAndAFailureIsKeptAndReported)
{
    WriteText(folder / "program", "v1");
    chmod((folder / "program").c_str(), 0755);
    WriteText(folder / "staged", "v2");
    // The two files get different modes, 0755 and 0700, so that the mode found at the end shows
    // which file it came from.
    chmod((folder / "staged").c_str(), 0700);
    const PendingFileOperation replace{PendingFileOperation::AtExit, (folder / "staged").string(),
                                       (folder / "program").string()};
    ASSERT_TRUE(Queue().Add(replace));

    Platform::PendingFileCalls refused = Platform::PendingFileCalls::System();
    refused.rename = RefusedRename;
    ASSERT_TRUE(Queue().Run(trace, refused));
    // Unlike a busy file, which waits silently, a refused move is both kept and reported.
    ASSERT_EQ(traced.size(), 1u) << "the failure is told";
    EXPECT_EQ(traced[0], "Cannot move " + replace.path + " to " + replace.destination +
                             ": Permission denied; this is tried again at the next start of setup and of the computer");
    ASSERT_EQ(Queue().Entries().size(), 1u) << "and the replacement is not lost";
    EXPECT_TRUE(Queue().HasRebootEntries());

    Platform::PendingFileCalls crossDevice = Platform::PendingFileCalls::System();
    crossDevice.rename = CrossDeviceRename;
    // The entry kept from the refused run is carried out here. The rename fails with EXDEV, so the
    // content is copied and the staged file removed afterwards.
    ASSERT_TRUE(Queue().Run(trace, crossDevice));
    EXPECT_EQ(TestSupport::ReadFile(folder / "program"), "v2");
    struct stat info {};
    ASSERT_EQ(stat((folder / "program").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the replacement's permission bits come along";
    EXPECT_FALSE(std::filesystem::exists(folder / "staged"));
    EXPECT_TRUE(Queue().Entries().empty());
    // Counting the folder's entries also catches a leftover whose name the test doesn't know, such
    // as a half-made copy or the queue's folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1)
        << "the program alone: no copy is left behind, and the emptied queue's folder went";
}

// What the rename that finds another file system puts in the staged file's
// place, the moment before it is copied.
std::function<void()> swapStaged;

// Swaps the file first and only then reports another file system, so the change falls between the
// failed rename and the copy. A plain function can capture nothing, so the swap comes through
// swapStaged, which has to be set before the run: calling an empty std::function throws.
int SwappingCrossDeviceRename(const char*, const char*)
{
    swapStaged();
    errno = EXDEV;
    return -1;
}

// A staged replacement that another program swaps for a pipe or a link just
// before the copy across file systems is neither waited on nor followed: the
// program stays and the replacement waits for the next start.
TEST_F(PendingQueue, AReplacementSwappedBeforeItsCopyIsNeitherWaitedOnNorFollowed)
{
    const fs::path staged = folder / "staged";
    const fs::path elsewhere = folder / "elsewhere";
    // The lambdas refer to staged and elsewhere by reference, and both outlive every run in the
    // loop.
    const struct {
        const char* what;
        std::function<void()> swap;
    } swaps[] = {
        {"a pipe no one writes",
         [&] {
             fs::remove(staged);
             ::mkfifo(staged.c_str(), 0600);
         }},
        {"a link to another file",
         [&] {
             fs::remove(staged);
             fs::create_symlink(elsewhere, staged);
         }},
    };
    for (const auto& swap : swaps) {
        SCOPED_TRACE(swap.what);
        // Clearing the folder also removes the queue left by the case before. Otherwise its
        // waiting entry would still be there when the entries are counted.
        fs::remove_all(folder);
        fs::create_directories(folder);
        WriteText(folder / "program", "v1");
        WriteText(staged, "v2");
        WriteText(elsewhere, "not the replacement");
        ASSERT_TRUE(Queue().Add({PendingFileOperation::AtExit, staged.string(), (folder / "program").string()}));
        swapStaged = swap.swap;
        Platform::PendingFileCalls crossDevice = Platform::PendingFileCalls::System();
        crossDevice.rename = SwappingCrossDeviceRename;

        // The run gets a thread of its own so that the test can stop waiting for it: opening a
        // pipe that no one writes may block for ever.
        auto ran = std::async(std::launch::async, [&] { return Queue().Run(trace, crossDevice); });
        // On a timeout the test opens the pipe for writing and closes it again. A reader blocked
        // on the pipe then meets the end of the data and returns, so the get below doesn't hang as
        // well.
        if (ran.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
            ADD_FAILURE() << "the copy waits";
            ::close(::open(staged.c_str(), O_WRONLY | O_NONBLOCK));
        }
        EXPECT_TRUE(ran.get());
        // Content of the swapped-in link's target would show here as "not the replacement", and an
        // empty read from the pipe as an empty program.
        EXPECT_EQ(TestSupport::ReadFile(folder / "program"), "v1");
        EXPECT_EQ(Queue().Entries().size(), 1u) << "the replacement waits for the next start";
    }
}

TEST(PendingFileOperationLines, PathsWithTabsLineBreaksAndBackslashesRoundTrip)
{
    // Tabs separate the fields of a line, and a backslash begins an escape. A path that contains
    // either one, or a line break, comes back whole only if both directions treat it alike.
    const PendingFileOperation cases[] = {
        {PendingFileOperation::AtExit, "/a\tb\nc\\d\re", ""},
        {PendingFileOperation::AtReboot, "/x y", "/z\\\\"},
    };
    for (const auto& operation : cases) {
        const std::string line = Platform::FormatPendingOperation(operation);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        PendingFileOperation back;
        ASSERT_TRUE(Platform::ParsePendingOperation(line, back)) << line;
        EXPECT_EQ(back, operation);
    }
    PendingFileOperation unchanged;
    // In order, the bad lines are empty, lack the path, name an unknown stage, name an unknown
    // action, replace without a destination, hold an unknown escape, and give a deletion one field
    // too many.
    for (const char* bad : {"", "exit\tdelete", "later\tdelete\t/a", "exit\tcopy\t/a\t/b", "exit\treplace\t/a",
                            "exit\tdelete\t/a\\q", "exit\tdelete\t/a\t/b"})
        EXPECT_FALSE(Platform::ParsePendingOperation(bad, unchanged)) << bad;
}

}  // namespace
