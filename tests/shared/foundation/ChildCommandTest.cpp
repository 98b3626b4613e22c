#include "foundation/ChildCommand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

TEST(ChildCommand, CollectsOutputAndErrorInOrder)
{
    int exitCode = -1;
    const Util::String output =
        Util::RunCommand("sh -c \"echo one; echo two >&2; echo three; exit 3\"", exitCode);
    EXPECT_EQ(output, "one\ntwo\nthree\n");
    EXPECT_EQ(exitCode, 3);

    // No shell sees the line: ";" and "$" reach the program as they are.
    EXPECT_EQ(Util::RunCommand("printf %s \"a;b $HOME `id`\"", exitCode), "a;b $HOME `id`");
    EXPECT_EQ(exitCode, 0);

    EXPECT_EQ(Util::RunCommand("no-such-program-anywhere x", exitCode), "PROCESS CREATION FAILED rc=2\n");
    EXPECT_EQ(exitCode, 2);
}
