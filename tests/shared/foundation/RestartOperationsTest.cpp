/*
 * Checks the queue of file replacements and deletions that are put off until the end of setup. The
 * WinUtil calls only record entries in a per-user file, and RunPendingFileOperations later carries
 * them out and empties the queue. Both tests give up administrative rights first, so that the
 * queue in use is the current user's.
 */
#include "foundation/RestartOperations.h"
#include "platform/AdministrativeRights.h"
#include "platform/InstallFolders.h"
#include "platform/PendingFileOperations.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(RestartOperations, AreRecordedForTheEndOfSetupAndCarriedOutThen)
{
    const auto folder = TestSupport::MakeScratchFolder("restart-operations");
    TestSupport::WriteFile(folder / "setup", "old");
    TestSupport::WriteFile(folder / "setup.new", "new");
    TestSupport::WriteFile(folder / "remover copy", "");

    Platform::ScopedAdministrativeRights user(false);
    const auto queue = Platform::PendingFileOperations::ForThisProcess();
    EXPECT_EQ(queue.File(), Platform::InstallFolders::CurrentUser().PendingOperationsFile());

    EXPECT_TRUE(WinUtil::ReplaceFileAtRestart((folder / "setup.new").c_str(), (folder / "setup").c_str()));
    EXPECT_TRUE(WinUtil::DeleteFileAtRestart((folder / "remover copy").c_str()));
    // An empty name is refused and leaves no entry, which is why the queue holds two and not
    // three.
    EXPECT_FALSE(WinUtil::DeleteFileAtRestart(WinUtil::CFileName()));
    ASSERT_EQ(queue.Entries().size(), 2u);
    // Recording must not touch the files yet.
    EXPECT_TRUE(std::filesystem::exists(folder / "remover copy"));
    // Queued entries alone do not count as a pending restart.
    EXPECT_FALSE(WinUtil::IsRestartPending());

    EXPECT_TRUE(WinUtil::RunPendingFileOperations());
    EXPECT_FALSE(std::filesystem::exists(folder / "remover copy"));
    std::ifstream in(folder / "setup");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "new");
    EXPECT_TRUE(queue.Entries().empty());
}

TEST(RestartOperations, AQueueThatCannotBeWrittenAnswersFalse)
{
    Platform::ScopedAdministrativeRights user(false);
    const auto state = Platform::InstallFolders::CurrentUser().setupState;
    // A plain file takes the place of the state folder, so the queue file cannot be created below
    // it. The parent has to exist first for that file to be written.
    std::filesystem::remove_all(state);
    std::filesystem::create_directories(state.parent_path());
    TestSupport::WriteFile(state, "a file where the folder belongs");
    EXPECT_FALSE(WinUtil::DeleteFileAtRestart("/tmp/anything"));
    EXPECT_TRUE(WinUtil::GetWininitPath().empty());
    // With the obstacle gone the path is available again, so the failure was not remembered.
    std::filesystem::remove(state);
    EXPECT_FALSE(WinUtil::GetWininitPath().empty());
}

}  // namespace
