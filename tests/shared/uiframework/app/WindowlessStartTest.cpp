#include "uiframework/app/WindowlessStart.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace {

// What the program says on standard error and its status, when making its
// application (folders and all) or running it afterwards fails.
struct Ending {
    int status;
    bool ran;
    std::string said;
};

Ending EndWhenFailing(bool inMaking)
{
    testing::internal::CaptureStderr();
    bool ran = false;
    const int status = MFCUtil::RunWhereFoldersCanBeMade(
        "prog",
        [inMaking] {
            if (inMaking)
                throw std::system_error(EACCES, std::generic_category(), "cannot create /closed/config");
        },
        [&ran]() -> int {
            ran = true;
            throw std::system_error(EIO, std::generic_category(), "cannot rename /hive");
        });
    return {status, ran, testing::internal::GetCapturedStderr()};
}

// Folders that cannot be made end the program before it does anything, and
// say so; a failure of the system once it runs is said as what it is, never
// as folders that could not be made nor as nothing done.
TEST(WindowlessStart, OnlyAFailureBeforeTheRunIsToldAsFoldersThatCannotBeMade)
{
    const Ending making = EndWhenFailing(true);
    EXPECT_EQ(making.status, 1);
    EXPECT_FALSE(making.ran);
    EXPECT_EQ(making.said, "prog: the folders for its settings and files cannot be made (cannot create "
                           "/closed/config: Permission denied); nothing was done.\n");

    const Ending running = EndWhenFailing(false);
    EXPECT_EQ(running.status, 1);
    EXPECT_TRUE(running.ran);
    EXPECT_EQ(running.said.find("cannot be made"), std::string::npos) << running.said;
    EXPECT_EQ(running.said.find("nothing was done"), std::string::npos) << running.said;
    EXPECT_EQ(running.said.rfind("prog: ", 0), 0u) << running.said;
    EXPECT_NE(running.said.find("cannot rename /hive: Input/output error"), std::string::npos) << running.said;
}

}  // namespace
