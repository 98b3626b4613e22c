/*
 * Checks the table of DSP modes and the functions that build preset choices from it. A mode's
 * record tells how many surrounds it needs, which of four streams it serves and its layout;
 * presets carry a mode and are known by a position and by a number with gaps. The tests go from
 * the table, through names, indexes and numbering, to the mapping lists, which combine all of
 * these. Expected values are written out here instead of being computed from the table, so a
 * changed record shows up as a failure.
 */
#include "model/products/DspModes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ModeCase {
    int mode;
    int surroundCount;
    std::vector<int> streams;
    int layout;
};

// The mode properties as the controller documents them.
const ModeCase kModes[] = {
    {0, 0, {1, 0, 1, 0}, 0},  {2, 0, {1, 0, 1, 0}, 0},  {5, 0, {1, 0, 1, 0}, 1},  {6, 2, {1, 1, 1, 0}, 0},
    {7, 2, {1, 0, 1, 0}, 0},  {10, 0, {1, 0, 1, 0}, 0}, {15, 0, {1, 0, 1, 0}, 1}, {18, 0, {1, 0, 1, 0}, 0},
    {30, 0, {1, 0, 1, 0}, 0}, {33, 4, {0, 1, 0, 1}, 2}, {34, 4, {0, 1, 0, 1}, 0}, {35, 0, {0, 1, 0, 1}, 2},
    {37, 4, {0, 1, 0, 1}, 2}, {39, 4, {0, 1, 0, 1}, 2}, {40, 4, {0, 1, 0, 1}, 0}, {44, 0, {0, 1, 0, 1}, 0},
    {45, 0, {0, 1, 0, 1}, 2}, {51, 0, {1, 0, 1, 0}, 0}, {53, 0, {1, 0, 1, 0}, 1}, {55, 0, {1, 0, 1, 0}, 1},
};

// A zero record stands for a mode that isn't carried. Mode 0 still counts as carried although its
// surround count and layout are 0, because two of its stream flags are set.
bool IsZero(const DspModeRecord& record)
{
    return record.surroundCount == 0 && record.layout == 0 && !record.streams[0] && !record.streams[1] &&
           !record.streams[2] && !record.streams[3];
}

// Makes one visible preset for each built-in mode, in position order. The shared name is a dummy:
// a list that showed it would have taken the folder's name instead of the mode's.
Util::Vector<PresetSummary> BuiltInPresets()
{
    Util::Vector<PresetSummary> presets;
    for (int mode : PresetDspModes)
        presets.push_back({true, mode, "namenode"});
    return presets;
}

// Reduces choices to their values, so that lists compare by content and order; names are checked
// separately.
std::vector<int> Values(const Util::Vector<PresetChoice>& choices)
{
    std::vector<int> values;
    for (const PresetChoice& choice : choices)
        values.push_back(choice.value);
    return values;
}

}  // namespace

TEST(DspModesTest, TableHoldsTheTwentyModesAndZeroElsewhere)
{
    int carried = 0;
    for (const ModeCase& expected : kModes) {
        const DspModeRecord& record = DspModeTable[expected.mode];
        EXPECT_EQ(record.surroundCount, expected.surroundCount) << expected.mode;
        EXPECT_EQ(record.layout, expected.layout) << expected.mode;
        for (int stream = 0; stream < 4; ++stream)
            EXPECT_EQ(record.streams[stream], expected.streams[stream]) << expected.mode << " stream " << stream;
    }
    // The loop above found the listed modes, all of them nonzero, so a total of exactly 20 over
    // the whole table proves that no other record is filled.
    for (int mode = 0; mode < kDspModeCount; ++mode)
        carried += !IsZero(DspModeTable[mode]);
    EXPECT_EQ(carried, 20) << "every other record is zero";
    // Every built-in preset's mode is one of the table's modes.
    for (int position = 0; position < kBuiltInPresetCount; ++position)
        EXPECT_FALSE(IsZero(DspModeTable[PresetDspModes[position]])) << position;
}

TEST(DspModesTest, ModesOutsideTheTableReadTheZeroRecord)
{
    // Covers a negative mode, the first one past the table (55 is the last listed), and the
    // largest int.
    for (int mode : {-1, 56, 200, 0x7fffffff}) {
        EXPECT_TRUE(IsZero(GetDspModeRecord(mode))) << mode;
        // With 99 surrounds a shortage of loudspeakers can't be the reason for the refusal; the
        // zero record's stream flags are.
        for (int stream = 0; stream < 4; ++stream)
            EXPECT_FALSE(IsDspModeOffered(mode, static_cast<PresetStream>(stream), 99)) << mode;
        EXPECT_EQ(GetDspModeName(mode, false), "");
        EXPECT_EQ(GetDspModeIndex(mode), 0) << "falls back to Direct";
    }
    // Index 0 is both Direct's own and the fallback, so the index alone can't reveal an unknown
    // mode; the empty name does.
    EXPECT_EQ(GetDspModeIndex(1), 0) << "a mode of the table that no preset carries";
    EXPECT_EQ(GetDspModeName(1, false), "");
}

TEST(DspModesTest, NamesAndIndexes)
{
    EXPECT_EQ(GetDspModeIndex(10), 0);
    EXPECT_EQ(GetDspModeIndex(53), 10);
    EXPECT_EQ(GetDspModeIndex(40), 19);
    EXPECT_EQ(GetDspModeName(45, false), "Cinema");
    EXPECT_EQ(GetDspModeName(45, true), "Cinema");
    struct Case {
        int mode;
        const char* plain;
        const char* four;
    };
    // The flag switches only these names to their PLIIx forms; Cinema above reads the same either
    // way.
    for (const Case& c : {Case{51, "PLII Music", "PLIIx Mus"}, Case{53, "PLII Movie", "PLIIx Mov"},
                          Case{55, "PLII THX", "PLIIx THX"}}) {
        EXPECT_EQ(GetDspModeName(c.mode, false), c.plain);
        EXPECT_EQ(GetDspModeName(c.mode, true), c.four);
    }
    // In the table above these three are the modes that serve only the second and fourth streams
    // and have layout 0. Modes 33, 35 and 45 serve the same streams but have layout 2.
    for (int mode : {34, 40, 44})
        EXPECT_TRUE(IsMultichannelMusicMode(mode)) << mode;
    for (int mode : {0, 6, 33, 35, 45, 1, 200})
        EXPECT_FALSE(IsMultichannelMusicMode(mode)) << mode;
}

TEST(DspModesTest, PresetNumbersSkipSevenEightAndTwentyTwoTwentyThree)
{
    std::vector<int> numbers;
    // Converts there and back: position 6 is number 6, position 7 is number 9, and position 20,
    // the first user preset, is number 24.
    for (int position = 0; position < 30; ++position) {
        numbers.push_back(PresetPositionToNumber(position));
        EXPECT_EQ(PresetNumberToPosition(numbers.back()), position);
    }
    const std::vector<int> expected = {0,  1,  2,  3,  4,  5,  6,  9,  10, 11, 12, 13, 14, 15, 16,
                                       17, 18, 19, 20, 21, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33};
    EXPECT_EQ(numbers, expected);
    for (int unused : {-1, 7, 8, 22, 23})
        EXPECT_EQ(PresetNumberToPosition(unused), -1) << unused;
    EXPECT_EQ(PresetPositionToNumber(-1), -1);
}

TEST(DspModesTest, TwoTwoTwoChoicesFollowTheLoudspeakers)
{
    struct Case {
        bool sides, height;
        std::vector<int> values;
        const char* last;
    };
    // Sides add the values 2 and 3, height adds 4. Values are not renumbered when some are left
    // out: with height alone the third choice has value 4, so a value must not be used as a
    // position in the list.
    for (const Case& c : {Case{false, false, {0, 1}, "5.1"}, Case{true, false, {0, 1, 2, 3}, "7.1"},
                          Case{false, true, {0, 1, 4}, "High"}, Case{true, true, {0, 1, 2, 3, 4}, "High"}}) {
        const auto choices = GetTwoTwoTwoChoices(c.sides, c.height);
        EXPECT_EQ(Values(choices), c.values) << c.sides << c.height;
        EXPECT_EQ(choices.back().name, c.last);
    }
    EXPECT_EQ(GetTwoTwoTwoChoices(true, true)[2].name, "Sides");
}

TEST(DspModesTest, MappingListsOfTheBuiltInPresets)
{
    const std::vector<int> twoChannelAll = {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13};
    const std::vector<int> twoChannelNoSurround = {0, 1, 2, 5, 6, 9, 10, 11, 12, 13};
    struct Case {
        PresetStream stream;
        int surrounds;
        std::vector<int> numbers;
    };
    // A preset is listed when its mode serves the stream and needs no more surrounds than there
    // are. Numbers 3 and 4 need two, so they are missing at 0. Number 3 also appears under Music6
    // because mode 6 serves that stream as well, but not Movie6. Numbers 16, 17, 19, 20 and 21
    // need four.
    const Case cases[] = {
        {PresetStream::Music2, 0, twoChannelNoSurround},
        {PresetStream::Movie2, 0, twoChannelNoSurround},
        {PresetStream::Music6, 0, {14, 15, 18}},
        {PresetStream::Movie6, 0, {14, 15, 18}},
        {PresetStream::Music2, 2, twoChannelAll},
        {PresetStream::Movie2, 2, twoChannelAll},
        {PresetStream::Music6, 2, {3, 14, 15, 18}},
        {PresetStream::Movie6, 2, {14, 15, 18}},
        {PresetStream::Music2, 4, twoChannelAll},
        {PresetStream::Music6, 4, {3, 14, 15, 16, 17, 18, 19, 20, 21}},
        {PresetStream::Movie6, 4, {14, 15, 16, 17, 18, 19, 20, 21}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Values(GetPresetMappingChoices(c.stream, BuiltInPresets(), c.surrounds, false)), c.numbers)
            << static_cast<int>(c.stream) << " with " << c.surrounds << " surrounds";
}

TEST(DspModesTest, MappingListNamesHiddenFoldersAndUserPresets)
{
    auto presets = BuiltInPresets();
    // Hiding position 1 takes number 1 off the list but leaves the other numbers alone.
    presets[1].visible = false;
    presets.push_back({true, 53, "Evening"});  // user preset 1: number 24
    presets.push_back({true, 200, "Broken"});  // a mode from a damaged image: never offered
    presets.push_back({false, 0, "Hidden"});
    presets.push_back({true, 34, "Party"});  // needs four surrounds

    const auto two = GetPresetMappingChoices(PresetStream::Movie2, presets, 4, true);
    EXPECT_EQ(Values(two), (std::vector<int>{0, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 24}));
    EXPECT_EQ(two.front().name, "Direct");
    // Mode 53 is at position 10, which is number 12; with number 1 hidden it comes tenth in the
    // list, at [9].
    EXPECT_EQ(two[9].name, "PLIIx Mov") << "built-in presets take the mode's name";
    EXPECT_EQ(two.back().name, "Evening") << "user presets take the folder's name";

    // Party is the fourth user preset and keeps number 27, as the broken and hidden ones before it
    // still use up 25 and 26. With two surrounds it drops out, as do 19 to 21, which leaves 18 as
    // the last.
    EXPECT_EQ(Values(GetPresetMappingChoices(PresetStream::Music6, presets, 4, true)).back(), 27);
    EXPECT_EQ(Values(GetPresetMappingChoices(PresetStream::Music6, presets, 2, false)).back(), 18);
    EXPECT_TRUE(GetPresetMappingChoices(PresetStream::Music2, {}, 4, false).empty());
}
