#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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

TEST(AtomicFile, KeepsTheModeOfTheFileItReplaces)
{
    auto target = TestSupport::MakeScratchFolder("atomic-mode") / "settings";
    Platform::WriteFileAtomically(target, "a");
    chmod(target.c_str(), 0640);
    Platform::WriteFileAtomically(target, "b");
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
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
