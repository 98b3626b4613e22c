#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

size_t CountEntries(const std::filesystem::path& folder)
{
    size_t count = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

TEST(AtomicFile, ReplacesTheTargetOnlyWhenCommitted)
{
    auto folder = TestSupport::MakeScratchFolder("atomic");
    auto target = folder / "doc.ovl";
    Platform::WriteFileAtomically(target, "old");
    {
        Platform::AtomicFile file(target);
        file.Write("half-written");
        // Dropped without Commit, as when the writer fails part way.
    }
    EXPECT_EQ(TestSupport::ReadFile(target), "old");
    EXPECT_EQ(CountEntries(folder), 1u) << "the temporary file must be removed";

    Platform::AtomicFile file(target);
    file.Write("new");
    file.Commit();
    EXPECT_EQ(TestSupport::ReadFile(target), "new");
}

TEST(AtomicFile, AReplacedFileKeepsItsModeAndAnythingElseGivesTheUmasksMode)
{
    // What stands in the target's place before the write; the mode the file written has.
    const auto folder = TestSupport::MakeScratchFolder("atomic-mode");
    const mode_t umask = ::umask(027);
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        unsigned mode;
    } cases[] = {
        {"nothing", [](const auto&) {}, 0640},
        {"a file of mode 0640", [](const auto& at) {
             TestSupport::WriteFile(at, "a");
             ::chmod(at.c_str(), 0640);
         },
         0640},
        {"a file of mode 0604", [](const auto& at) {
             TestSupport::WriteFile(at, "a");
             ::chmod(at.c_str(), 0604);
         },
         0604},
        // The device's mode (rw for everyone) is none a file may take.
        {"a link to a device", [](const auto& at) { std::filesystem::create_symlink("/dev/full", at); }, 0640},
        {"a link to a file of mode 0600", [&folder](const auto& at) {
             TestSupport::WriteFile(folder / "linked", "a");
             ::chmod((folder / "linked").c_str(), 0600);
             std::filesystem::create_symlink(folder / "linked", at);
         },
         0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto target = folder / c.what;
        c.make(target);
        Platform::WriteFileAtomically(target, "b");
        struct stat info {};
        ASSERT_EQ(lstat(target.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        EXPECT_EQ(TestSupport::ReadFile(target), "b");
    }
    ::umask(umask);
}

// Root saving a file of another user keeps it theirs: the owner and group
// stay with the mode, where root alone may set them.
TEST(AtomicFile, AReplacedFileKeepsItsOwnerAndGroupWhereTheWriterMaySetThem)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may make a file another user's";
    const auto target = TestSupport::MakeScratchFolder("atomic-owner") / "doc.ovl";
    TestSupport::WriteFile(target, "theirs");
    constexpr uid_t nobody = 65534;
    constexpr gid_t nogroup = 65534;
    ASSERT_EQ(::chown(target.c_str(), nobody, nogroup), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    Platform::WriteFileAtomically(target, "saved by root");
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, nobody);
    EXPECT_EQ(after.st_gid, nogroup);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(TestSupport::ReadFile(target), "saved by root");
}

// A writer killed at any moment leaves its temporary file; the next writer of
// the same file, or anyone clearing it, removes it, but never the temporary
// file of a writer still at work, in this process or another.
TEST(AtomicFile, TemporaryFilesOfWritersThatAreGoneAreClearedAndLiveOnesKept)
{
    const auto folder = TestSupport::MakeScratchFolder("atomic-stale");
    const auto target = folder / "doc.ovl";
    Platform::WriteFileAtomically(target, "old");

    // A writer in a child process, killed part way through its write.
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        Platform::AtomicFile file(target);
        file.Write(std::string(1 << 20, 'x'));
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(CountEntries(folder), 2u) << "the killed writer's temporary file stays";
    Platform::WriteFileAtomically(target, "after");
    EXPECT_EQ(CountEntries(folder), 1u) << "the next write clears it";
    EXPECT_EQ(TestSupport::ReadFile(target), "after");

    {
        // A writer at work meanwhile keeps its file through any clearing.
        Platform::AtomicFile live(target);
        live.Write("live");
        Platform::RemoveStaleTemporaries(target);
        EXPECT_TRUE(std::filesystem::exists(live.TemporaryPath()));
        EXPECT_EQ(CountEntries(folder), 2u) << "only the live writer's file is left beside the target";
        live.Commit();
    }
    EXPECT_EQ(TestSupport::ReadFile(target), "live");
    EXPECT_EQ(CountEntries(folder), 1u);

    // A file of the pattern that is not one (a link, a pipe) is never opened for good nor removed.
    std::filesystem::create_symlink("/dev/zero", folder / ".doc.ovl.orvane-partial-link00");
    ASSERT_EQ(::mkfifo((folder / ".doc.ovl.orvane-partial-pipe00").c_str(), 0600), 0);
    Platform::WriteFileAtomically(target, "new");
    EXPECT_EQ(CountEntries(folder), 3u);
}

// The files a user or another tool keeps beside a document under names like
// a temporary file's stay through every write and clearing; only the marked
// file of a killed writer goes, beside the target or anywhere below a folder.
TEST(AtomicFile, OnlyTheMarkedFilesOfKilledWritersAreCleared)
{
    const auto folder = TestSupport::MakeScratchFolder("atomic-foreign");
    const auto target = folder / "doc.ovl";
    const std::vector<std::string> foreign = {".doc.ovl.backup", ".doc.ovl.old123", ".doc.ovl.Ab12Cd",
                                              ".doc.ovl.2026v1", ".other.orvane-partial"};
    for (const std::string& name : foreign)
        TestSupport::WriteFile(folder / name, name);
    std::filesystem::create_directory(folder / "sub");
    const auto nested = folder / "sub" / "part.bin";
    for (const auto& written : {target, nested}) {
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            Platform::AtomicFile file(written);
            file.Write("partial");
            ::kill(::getpid(), SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    }
    ASSERT_EQ(CountEntries(folder), foreign.size() + 2) << "the killed writer's file stays beside the target";
    ASSERT_EQ(CountEntries(folder / "sub"), 1u);

    Platform::WriteFileAtomically(target, "saved");
    EXPECT_EQ(CountEntries(folder), foreign.size() + 2) << "the killed writer's file goes, the target comes";
    Platform::RemoveStaleTemporaries(target);
    Platform::RemoveStaleTemporariesBelow(folder);
    EXPECT_FALSE(std::filesystem::exists(folder / "sub")) << "the partial file below the folder goes, with the folder it was all of";
    for (const std::string& name : foreign)
        EXPECT_EQ(TestSupport::ReadFile(folder / name), name);
    EXPECT_EQ(TestSupport::ReadFile(target), "saved");
}

TEST(AtomicFile, FailsWithoutTouchingAnythingWhenTheFolderIsMissing)
{
    auto target = TestSupport::SandboxPath() / "no-such-folder" / "file";
    EXPECT_THROW(Platform::WriteFileAtomically(target, "x"), std::system_error);
    EXPECT_FALSE(std::filesystem::exists(target.parent_path()));
}

TEST(Folders, EveryFolderLivesInTheSandbox)
{
    auto sandbox = TestSupport::SandboxPath();
    for (const auto& folder : {Platform::UserConfigFolder(), Platform::MachineConfigFolder(),
                               Platform::UserDataFolder(), Platform::DocumentsFolder(),
                               Platform::TempFolder(), Platform::RuntimeFolder()}) {
        EXPECT_EQ(folder.string().rfind(sandbox.string(), 0), 0u) << folder;
    }
    struct stat info {};
    ASSERT_EQ(stat(Platform::TempFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
