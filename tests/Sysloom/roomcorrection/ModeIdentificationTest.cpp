/*
 * Checks the steps that find long room modes and design cuts for them, first one at a time and
 * then together through RoomCorrection. Candidates are picked from score or spectrum peaks, ranked
 * by how far their decay time exceeds the target, and the selected ones are marked in an array
 * that later picking consults. That array, the targets, the scores and the levels are indexed by
 * whole hertz, so each has hertzCount entries. Synthetic responses with known modes serve as input
 * for the full run.
 */
#include "roomcorrection/ModeIdentification.h"

#include "SyntheticRoom.h"

#include "foundation/CancelToken.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Tulme;

namespace {

std::vector<double> FlatTarget(double t)
{
    return std::vector<double>(hertzCount, t);
}

}  // namespace

TEST(ModeFilterTest, CutValuesAgainstTheTarget)
{
    ModeFilter filter;
    ASSERT_TRUE(DesignModeFilter(0.6, 0.4, filter));
    // The widths come from 6.91 / (pi * time): 0.6 s gives 3.666 and 0.4 s gives 5.499. The gain
    // is 20 * log10(3.666 / 5.499) = -3.52 dB, and the mean is the square root of their product,
    // 4.490.
    EXPECT_NEAR(filter.Fr, 3.666, 5e-4);
    EXPECT_NEAR(filter.Fe, 5.499, 5e-4);
    EXPECT_NEAR(filter.G, -3.52, 5e-3);
    EXPECT_NEAR(filter.Fp, 4.490, 5e-4);
    // The mean is held at single precision, so it must survive a round trip through float. That is
    // also why its check further down allows 1e-5 where the gain allows 1e-9.
    EXPECT_EQ(filter.Fp, double(float(filter.Fp)));
    EXPECT_EQ(filter.rt60, 0.6);
    EXPECT_EQ(filter.trt60, 0.4);

    EXPECT_FALSE(DesignModeFilter(0.42, 0.4, filter));  // about -0.42 dB: not worth a filter

    // 0.05 s is 44 Hz wide: capped at 25.5 Hz, and the gain and mean follow the cap.
    ASSERT_TRUE(DesignModeFilter(0.05, 0.04, filter));
    EXPECT_EQ(filter.Fr, 25.5);
    // The decay time is recomputed from the capped width, 6.91 / (pi * 25.5) = 0.08626 s, so the
    // filter no longer reports the 0.05 s it was given.
    EXPECT_NEAR(filter.rt60, 0.08626, 1e-5);
    EXPECT_NEAR(filter.Fe, 6.91 / (M_PI * 0.04), 1e-9);
    EXPECT_NEAR(filter.G, 20 * std::log10(25.5 / filter.Fe), 1e-9);
    EXPECT_NEAR(filter.Fp, std::sqrt(25.5 * filter.Fe), 1e-5);

    double value = 0;
    EXPECT_FALSE(GetPoleBandwidth(0.0, value, 15));
    EXPECT_FALSE(GetPoleGain(-1.0, 2.0, value, 15));
    EXPECT_FALSE(GetPoleMean(1.0, -2.0, value));
    // A failed inner call passes 0 on, which the outer call refuses, so the assertion catches a
    // failure of either.
    ASSERT_TRUE(GetPoleBandwidth(GetPoleBandwidth(0.5, value, 15) ? value : 0, value, 15));
    EXPECT_NEAR(value, 0.5, 1e-12);  // its own inverse
}

TEST(ModeSelectionTest, SelectsModesMoreThan10msOverTheirTarget)
{
    const auto target = FlatTarget(0.4);
    const int candidates[] = {40, 60, 80, 100};
    // Against 0.4 s the excesses are 20, 5, 200 and -10 ms, so only 40 Hz and 80 Hz pass.
    // Selection does not ask whether a cut is worthwhile: 0.42 s passes here, while
    // DesignModeFilter refuses it above.
    const double times[] = {0.42, 0.405, 0.6, 0.39};
    int taken[hertzCount] = {};
    double decays[4] = {};
    int frequencies[4] = {};
    const int found = SelectModes(decays, frequencies, candidates, times, 4, 4, target.data(), taken);
    ASSERT_EQ(found, 2);
    EXPECT_EQ(frequencies[0], 80);  // the longest excess first
    EXPECT_EQ(decays[0], 0.6);
    EXPECT_EQ(frequencies[1], 40);
    // A selected mode marks itself and 2 Hz to either side with 1, and an examined but rejected
    // one marks the same span with -1. Untouched frequencies stay 0.
    for (int f = 38; f <= 42; ++f)
        EXPECT_EQ(taken[f], 1) << f;
    for (int f = 58; f <= 62; ++f)
        EXPECT_EQ(taken[f], -1) << f;
    EXPECT_EQ(taken[98], -1);
    EXPECT_EQ(taken[37], 0);

    // The limit counts the ranking, not the selections.
    int marks[hertzCount] = {};
    // With a limit of 1 only 80 Hz is examined, so 40 Hz is neither selected nor marked although
    // it would pass.
    EXPECT_EQ(SelectModes(decays, frequencies, candidates, times, 4, 1, target.data(), marks), 1);
    EXPECT_EQ(frequencies[0], 80);
    EXPECT_EQ(marks[40], 0);
}

TEST(ModeSelectionTest, CandidatePicking)
{
    // Score peaks at 30, 32 (too close to 30, lower) and 50; 70 is already taken.
    std::vector<double> scores(hertzCount, 0.0);
    scores[30] = 5;
    scores[32] = 4;
    scores[50] = 3;
    scores[70] = 9;
    int taken[hertzCount] = {};
    taken[70] = 1;
    int picked[10] = {};
    // The count goes in as the room in the array and comes back as the number picked, so it has to
    // be set again before each call.
    int count = 10;
    PickModeCandidates(picked, count, taken, scores.data(), 251);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(picked[0], 30);
    EXPECT_EQ(picked[1], 50);

    count = 1;
    PickModeCandidates(picked, count, taken, scores.data(), 251);
    EXPECT_EQ(count, 1);

    // Spectrum peaks need 0.4 dB over the second neighbours and the threshold.
    std::vector<double> levels(hertzCount, -50.0);
    // 40 Hz stands 20 dB over 38 and 42 Hz. Its neighbours are no peaks, since 39 and 41 Hz are
    // each other's second neighbour and equally high.
    levels[40] = -30;
    levels[41] = -30.5;
    levels[39] = -30.5;
    levels[60] = -49.8;  // 0.2 dB: no peak
    levels[90] = -45;
    levels[15] = -20;
    int mine[10] = {};
    count = 10;
    int none[hertzCount] = {};
    PickSpectrumPeaks(mine, count, none, levels.data(), 251, 0.4, true, -160.0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(mine[0], 15);
    EXPECT_EQ(mine[1], 40);
    EXPECT_EQ(mine[2], 90);
    count = 10;
    // The higher threshold drops 90 Hz, which lies at -45 dB, and keeps the peaks at -20 and -30
    // dB.
    PickSpectrumPeaks(mine, count, none, levels.data(), 251, 0.4, true, -40.0);
    EXPECT_EQ(count, 2);

    int ranking[3];
    const double values[] = {1, 3, 3, 2};
    // Asks for the best 3 of 4 values. Of the two equal 3s the lower index comes first.
    RankDescending(ranking, values, 3, 4);
    EXPECT_EQ(ranking[0], 1);
    EXPECT_EQ(ranking[1], 2);
    EXPECT_EQ(ranking[2], 3);
}

TEST(ModeSelectionTest, LongModesOfASyntheticChannelAreFound)
{
    std::vector<double> target(hertzCount);
    CAnalysis::TargetDecayCurve(target.data(), hertzCount, 0.4, 15, 100);
    const std::vector<TestSupport::Mode> modes = {{37, 1.4}, {64, 1.1}, {118, 0.9}, {150, 0.3, 0.2}};
    for (double Fs : {3000.0, 2756.25}) {
        const auto response = TestSupport::SyntheticResponse(modes, Fs);
        Util::CancelToken running;
        int taken[hertzCount] = {};
        double threshold = -160.0;
        bool thresholdSet = true;
        double decays[7] = {};
        int frequencies[7] = {};
        int found = 0;
        std::vector<double> corrected(response.size());
        RoomCorrection(corrected.data(), decays, frequencies, found, threshold, thresholdSet, response.data(),
                       int(response.size()), Fs, 14, 7, target.data(), 2, taken, 250, running);
        ASSERT_EQ(found, 3) << Fs;
        // The modes need not come back in order of frequency, so a sorted copy is compared.
        std::vector<int> sorted(frequencies, frequencies + 3);
        std::sort(sorted.begin(), sorted.end());
        EXPECT_NEAR(sorted[0], 37, 1);
        EXPECT_NEAR(sorted[1], 64, 1);
        EXPECT_NEAR(sorted[2], 118, 1);
        for (int i = 0; i < found; ++i)
            EXPECT_EQ(taken[frequencies[i]], 1);
        // The correction shortens the ringing: less energy from 0.3 s to 1 s.
        double before = 0, after = 0;
        for (int i = int(0.3 * Fs); i < int(Fs); ++i) {
            before += response[i] * response[i];
            after += corrected[i] * corrected[i];
        }
        // A tenth of the energy means the late part has to fall by more than 10 dB.
        EXPECT_LT(after, before / 10);

        // An upper limit below a mode keeps it out.
        int marks[hertzCount] = {};
        // The first run left its modes marked as taken, so this one gets fresh marks. A null
        // output is accepted when only the selection is wanted.
        RoomCorrection(nullptr, decays, frequencies, found, threshold, thresholdSet, response.data(),
                       int(response.size()), Fs, 14, 7, target.data(), 2, marks, 100, running);
        for (int i = 0; i < found; ++i)
            EXPECT_LT(frequencies[i], 101);
    }
}

TEST(ModeSelectionTest, ShortResponsesAndCancelSelectNothing)
{
    const auto target = FlatTarget(0.4);
    const auto response = TestSupport::SyntheticResponse({{50, 1.0}}, 3000.0);
    Util::CancelToken running;
    for (int n : {0, 100, 4096, 4600}) {
        int taken[hertzCount] = {};
        double threshold = -160.0;
        bool thresholdSet = true;
        double decays[4] = {};
        int frequencies[4] = {};
        int found = -1;
        // The buffer holds at least one element so that its pointer is usable for n = 0. The 9.0
        // filling shows that a refused response is still copied to the output, and found starts at
        // -1 so that the 0 must have been written.
        std::vector<double> corrected(std::max(n, 1), 9.0);
        RoomCorrection(corrected.data(), decays, frequencies, found, threshold, thresholdSet, response.data(), n,
                       3000.0, 8, 4, target.data(), 2, taken, 250, running);
        EXPECT_EQ(found, 0) << n;
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(corrected[i], response[i]);
    }
    Util::CancelToken cancelled;
    // The token is cancelled before the call, and the run still has to set found to 0.
    cancelled.Cancel();
    int taken[hertzCount] = {};
    double threshold = -160.0;
    bool thresholdSet = true;
    double decays[4] = {};
    int frequencies[4] = {};
    int found = -1;
    RoomCorrection(nullptr, decays, frequencies, found, threshold, thresholdSet, response.data(), 16384, 3000.0, 8, 4,
                   target.data(), 2, taken, 250, cancelled);
    EXPECT_EQ(found, 0);
}
