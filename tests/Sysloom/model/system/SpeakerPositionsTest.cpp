/*
 * Pins down the fixed facts about the ten loudspeaker positions, 0 to 9: mirror, output channel,
 * name, code and angle. The lookups need no system, so plain tests suffice. Input outside the
 * positions gets a different answer from each lookup, and callers have to know which.
 */
#include "model/system/SpeakerPositions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

TEST(SpeakerPositionsTest, MirrorsAreLeftRightPairs)
{
    for (int position = 0; position < kPositionCount; ++position) {
        const int mirror = GetMirrorPosition(position);
        if (position == CSpeakerType::FrontCentre || position == CSpeakerType::RearCentre) {
            EXPECT_EQ(mirror, CSpeakerType::NoPosition);
            continue;
        }
        ASSERT_NE(mirror, CSpeakerType::NoPosition) << position;
        EXPECT_EQ(GetMirrorPosition(mirror), position) << "a mirror's mirror is the position";
        // Mirrored positions lie on opposite sides at mirrored angles.
        EXPECT_NEAR(std::cos(DefaultSpeakerAngles[mirror]), -std::cos(DefaultSpeakerAngles[position]), 1e-12);
    }
    for (int outside : {-1, 10, 11})
        EXPECT_EQ(GetMirrorPosition(outside), CSpeakerType::NoPosition);
}

TEST(SpeakerPositionsTest, OutputChannels)
{
    // Indexed by position. Positions 4 and 6 share channel 4, and channel 3 is missing because it
    // belongs to the front centre subwoofer; elsewhere a subwoofer uses the main channel.
    const int mains[] = {2, 1, 5, 7, 4, 6, 4, 0, 8, 9};
    for (int position = 0; position < kPositionCount; ++position) {
        EXPECT_EQ(GetOutputChannelIndex(position, false), mains[position]) << position;
        EXPECT_EQ(GetOutputChannelIndex(position, true), position == 0 ? 3 : mains[position]) << position;
    }
    // Zero is also the true channel of position 7, so the result alone cannot reveal a bad
    // position.
    EXPECT_EQ(GetOutputChannelIndex(10, false), 0);
}

TEST(SpeakerPositionsTest, ParsingNamesAndCeilings)
{
    struct Case {
        const char* text;
        int position;
    };
    // 10 means not recognised. Case and spacing matter for the listed names: "Front centre" gives
    // 0 but "front centre" gives 10. The ceiling wording is looser, as "left CEILING" still gives
    // 8.
    const Case cases[] = {
        {"Front centre", 0},  {"Right height", 9}, {"left CEILING", 8}, {"Right ceiling", 9},
        {"front centre", 10}, {"Front  left", 10}, {"", 10},            {"Side left", 6},
    };
    for (const Case& test : cases)
        EXPECT_EQ(ParseSpeakerPosition(test.text), test.position) << test.text;
    for (int position = 0; position < kPositionCount; ++position)
        EXPECT_EQ(ParseSpeakerPosition(SpeakerPositionNames[position]), position);
    EXPECT_STREQ(SpeakerPositionCodes[CSpeakerType::RearLeft], "Lr");
    EXPECT_DOUBLE_EQ(DefaultSpeakerAngles[CSpeakerType::FrontCentre], -std::numbers::pi / 2);
}
