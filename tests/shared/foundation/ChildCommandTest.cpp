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

    // Named by its path: a search along a PATH holding a folder this user may
    // not enter would end in EACCES instead.
    EXPECT_EQ(Util::RunCommand("/orvane-no-such-folder/no-such-program x", exitCode), "PROCESS CREATION FAILED rc=2\n");
    EXPECT_EQ(exitCode, 2);
}
