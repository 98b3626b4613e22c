/*
 * Checks that guarded blocks keep their contents when resized and that a write past the end stops
 * the process.
 */
#include "foundation/GuardedMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

TEST(GuardedMemory, ReallocKeepsTheContents)
{
    char* block = static_cast<char*>(WinUtil::GuardedAlloc(10));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "0123456789", 10);
    block = static_cast<char*>(WinUtil::GuardedRealloc(block, 4000));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(block, 10), "0123456789");
    block[3999] = 'x';  // the whole new size is usable
    // Shrinking keeps the bytes that still fit, here the first four.
    block = static_cast<char*>(WinUtil::GuardedRealloc(block, 4));
    EXPECT_EQ(std::string(block, 4), "0123");
    WinUtil::GuardedFree(block);

    // Given a null block, the call allocates a new one.
    char* fresh = static_cast<char*>(WinUtil::GuardedRealloc(nullptr, 1));
    ASSERT_NE(fresh, nullptr);
    fresh[0] = 1;
    WinUtil::GuardedFree(fresh);
}

TEST(GuardedMemoryDeathTest, WritingPastTheEndFaults)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char* block = static_cast<char*>(WinUtil::GuardedAlloc(24));
    ASSERT_NE(block, nullptr);
    block[23] = 1;
    // The write runs in a child process, so the parent's block survives to be freed; volatile
    // keeps the compiler from dropping the store.
    EXPECT_DEATH(static_cast<volatile char*>(block)[24] = 1, "");
    WinUtil::GuardedFree(block);
}
