// The folder goes only after the process named by "-wait=" has ended.

#include "PurgillRun.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <thread>

namespace fs = std::filesystem;
using namespace PurgillTest;

TEST(PurgillWaitTest, RemovesFolderOnlyAfterProcessHasEnded)
{
    const fs::path scratch = TestSupport::MakeScratchFolder("wait");
    const fs::path folder = scratch / "install";
    fs::create_directory(folder);
    ProcessToWaitFor setup;

    PurgillRun purgill({"-wait=" + std::to_string(setup.Id()), "-dir=\"" + folder.string() + "\""},
                       TestSupport::MakeScratchFolder("home"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(purgill.IsRunning());
    EXPECT_TRUE(fs::exists(folder));

    setup.End();
    const Outcome outcome = purgill.Finish();
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_FALSE(fs::exists(folder));
}
