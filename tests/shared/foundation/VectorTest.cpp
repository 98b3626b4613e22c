/*
 * These tests cover the array and byte helpers: sorting, searching, inserting, bounds checks,
 * signed sums and scoped value changes. Each test builds its own data, so they can run in any
 * order. The pointer tests sort by the numbers pointed at but compare results by address, which
 * keeps two equal numbers apart.
 */
#include <gtest/gtest.h>

#include "foundation/String.h"
#include "foundation/Vector.h"

namespace {

// Sort passes pointers to the elements, which are pointers themselves, hence the double
// dereference. The subtraction suits small values only, as a large difference would overflow int.
int CompareValues(int* const* a, int* const* b)
{
    return **a - **b;
}

TEST(VectorTest, SortOfPointersBothWaysIsStable)
{
    int one = 1, three = 3, two = 2, otherTwo = 2;
    Util::Vector<int*> pointers{&one, &three, &two};
    pointers.Sort(CompareValues, false);
    EXPECT_EQ(pointers, (Util::Vector<int*>{&three, &two, &one}));
    pointers.Sort(CompareValues, true);
    EXPECT_EQ(pointers, (Util::Vector<int*>{&one, &two, &three}));

    // Both twos compare equal, so only a stable sort is sure to leave two ahead of otherTwo.
    Util::Vector<int*> equal{&two, &otherTwo, &one};
    equal.Sort(CompareValues);
    EXPECT_EQ(equal, (Util::Vector<int*>{&one, &two, &otherTwo}));
}

TEST(VectorTest, FindAndRemoveEveryOccurrence)
{
    int a = 0, b = 0;
    Util::Vector<int*> pointers{&a, &b, &a, &a};
    EXPECT_EQ(pointers.Find(&b), 1);
    EXPECT_EQ(pointers.Find(nullptr), -1);
    // Three entries go but 1 comes back: the result matches the number left, not the number
    // removed.
    EXPECT_EQ(pointers.Remove(&a), 1U);
    EXPECT_EQ(pointers, (Util::Vector<int*>{&b}));
}

TEST(VectorTest, InsertionsAcceptTheEnd)
{
    Util::Vector<Util::String> names{"a", "d"};
    names.InsertAt(1, "b");
    names.InsertAt(3, "e");
    const Util::Vector<Util::String> more{"x", "c", "y"};
    // Takes one element from index 1 of more, the "c", and puts it before "d".
    names.InsertRange(2, more, 1, 1);
    EXPECT_EQ(names, (Util::Vector<Util::String>{"a", "b", "c", "d", "e"}));
    EXPECT_THROW(names.InsertAt(9, "z"), Util::Exception);
    EXPECT_THROW(names.InsertRange(0, more, 2, 2), Util::Exception);
    EXPECT_THROW(names.GetAt(5), Util::Exception);
}

TEST(VectorTest, BufferBytes)
{
    Util::Buffer empty;
    EXPECT_EQ(empty.At(0), nullptr);

    Util::Buffer buffer(4);
    EXPECT_EQ(buffer, (Util::Buffer{std::vector<unsigned char>{0, 0, 0, 0}.data(), 4}));
    buffer.Fill(0xAB);
    EXPECT_EQ(*buffer.At(3), 0xAB);
    EXPECT_THROW(buffer.At(4), Util::Exception);
    const Util::Buffer copy(buffer);
    EXPECT_EQ(copy, buffer);
}

TEST(VectorTest, ByteSumTakesBytesAsSigned)
{
    const unsigned char bytes[] = {0x01, 0xFF, 0x80, 0x7F};
    // As signed bytes 0xFF is -1 and 0x80 is -128, so the sum is -1.
    EXPECT_EQ(Util::ByteSum(bytes, 4), 1 - 1 - 128 + 127);
    EXPECT_EQ(Util::ByteSum(bytes, 0), 0);
}

TEST(VectorTest, VerifyAndPush)
{
    EXPECT_TRUE(Util::Verify(256)) << "a non-zero value is true whatever its low byte";
    EXPECT_FALSE(Util::Verify(0));

    unsigned value = 1;
    {
        Util::Push<unsigned> keep(value, 5U);
        EXPECT_EQ(value, 5U);
        value = 9;
    }
    EXPECT_EQ(value, 1U);
    bool flag = true;
    {
        Util::Push<bool> keep(flag);
        flag = false;
    }
    EXPECT_TRUE(flag);
}

}  // namespace
