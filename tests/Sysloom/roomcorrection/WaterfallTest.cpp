// The waterfall and the mode search against a direct reading of their formulas:
// a full transform per frame and a scan of every row.

#include "roomcorrection/ModeIdentification.h"

#include "SyntheticRoom.h"

#include "foundation/CancelToken.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using Tulme::CAnalysis;
using Tulme::CWaterfall;

namespace {

// Every frame through the full transform, then row j reads bin trunc(j B / rows).
CWaterfall ReferenceWaterfall(int rows, const std::vector<double>& response, double Fs)
{
    // A row stands for 1 Hz and a bin for Fs / 4096 Hz, so 251 rows at 3000 Hz need int(251 * 4096
    // / 3000) = 342 bins.
    const int n = int(response.size());
    const int frames = CAnalysis::WaterfallFrameCount(n, Fs);
    const int binCount = int(rows * 4096.0 / Fs);
    std::vector<double> levels(std::size_t(frames) * binCount);
    Util::CancelToken running;
    CAnalysis::Spectrogram(response.data(), levels.data(), 4096, n, frames, 0.002, Fs, 2, binCount, running);
    CWaterfall out(rows, frames);
    // The product is formed before the division, in integers: with 251 rows and 342 bins, row 47
    // reads bin 16074 / 251 = 64 and the last row, 250, reads bin 340, inside the frame's 342.
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < frames; ++i)
            out.Row(j)[i] = levels[std::size_t(i) * binCount + j * binCount / rows];
    return out;
}

bool ReferenceSmallerVal(double* scores, const CWaterfall& rows, int count, int frames)
{
    // Both start far below any level because both are raised with max: bottom becomes the highest
    // of the row minima, a level that each row reaches.
    double top = -1e300, bottom = -1e300;
    for (int j = 0; j < count; ++j) {
        top = std::max(top, CAnalysis::MaxValue(rows.Row(j), frames));
        bottom = std::max(bottom, CAnalysis::MinValue(rows.Row(j), frames));
    }
    // Rounds inward to even levels and keeps 10 dB clear of the bottom. With top -3.5 and bottom
    // -61.3, hi is -4 and lo is -60 + 10 = -50, so the scan visits -50, -48 and so on up to -6.
    const int hi = int(2 * std::floor(top / 2));
    const int lo = int(2 * std::ceil(bottom / 2)) + 10;
    // Without a level between the two limits the search fails before the scores are touched.
    if (hi <= lo)
        return false;
    std::fill(scores, scores + count, 0.0);
    for (int j = 0; j < count; ++j) {
        for (int k = lo; k < hi; k += 2) {
            int i = 0;
            while (i < frames && rows.Row(j)[i] > k)
                ++i;
            // A row that stays above k in all frames has no crossing, and the whole search fails;
            // scores may be partly filled by then.
            if (i == frames)
                return false;
            // Adds the time of the first frame at or below k, at 500 frames a second, so slower
            // decays collect higher scores.
            scores[j] += i / 500.0;
        }
    }
    return true;
}

// Frequency in Hz, then decay time in seconds. The frequencies are whole numbers below 251 because
// int(frequency) also serves as a row index.
const std::vector<TestSupport::Mode> roomModes = {{31, 1.2}, {47, 0.9}, {58, 0.35}, {76, 0.8}, {113, 0.6}, {170, 0.5}};

}  // namespace

TEST(WaterfallTest, SlidingRowsMatchFullTransforms)
{
    // A frame step of 0.002 s is 6 samples at 3000 Hz but 5.5125 at 2756.25 Hz, so the second rate
    // covers frames that start between samples.
    for (double Fs : {3000.0, 2756.25}) {
        const auto response = TestSupport::SyntheticResponse(roomModes, Fs);
        Util::CancelToken running;
        const CWaterfall fast = CAnalysis::DecayWaterfall(251, response.data(), int(response.size()), Fs, 2, running);
        const CWaterfall reference = ReferenceWaterfall(251, response, Fs);
        // A 4096-sample window leaves 12288 of the 16384 samples to step through: 12288 / 6 = 2048
        // frames, and 12288 / 5.5125 gives 2229.
        ASSERT_EQ(fast.GetFrameCount(), Fs == 3000.0 ? 2048 : 2229);
        ASSERT_EQ(fast.GetFrameCount(), reference.GetFrameCount());
        // One maximum over more than 500,000 values keeps a failure to a single message.
        double worst = 0.0;
        for (int j = 0; j < 251; ++j)
            for (int i = 0; i < fast.GetFrameCount(); ++i)
                worst = std::max(worst, std::fabs(fast.Row(j)[i] - reference.Row(j)[i]));
        EXPECT_LT(worst, 1e-6) << Fs;

        std::vector<double> fastScores(251), referenceScores(251);
        const int frames = fast.GetFrameCount();
        // The 500.0 must match the divisor in ReferenceSmallerVal, or the two scores would differ
        // in scale.
        ASSERT_TRUE(Tulme::FindSmallerVal(fastScores.data(), fast, 251, frames, 500.0));
        ASSERT_TRUE(ReferenceSmallerVal(referenceScores.data(), reference, 251, frames));
        // One crossing found a frame late would shift a score by 0.002, so this tolerance demands
        // the same frame at each level.
        for (int j = 0; j < 251; ++j)
            ASSERT_NEAR(fastScores[j], referenceScores[j], 1e-9) << j;
    }
}

TEST(WaterfallTest, WindowedWaterfallReadsTheSpectrogram)
{
    const auto response = TestSupport::SyntheticResponse({{40, 0.5}}, 3000.0, 4096 + 60);
    Util::CancelToken running;
    const CWaterfall rows = CAnalysis::DecayWaterfall(50, response.data(), int(response.size()), 3000.0, 0, running);
    // The 60 samples beyond the first window, at 6 samples a step, make 10 frames; frame 9 is
    // therefore the last one read below.
    ASSERT_EQ(rows.GetFrameCount(), 10);
    EXPECT_GT(rows.Row(40)[0], rows.Row(20)[0] + 20.0);  // the mode stands out of its neighbours
    EXPECT_GT(rows.Row(40)[0], rows.Row(40)[9]);          // and falls
}

TEST(WaterfallTest, CancelledWaterfallHasNoFrames)
{
    const auto response = TestSupport::SyntheticResponse(roomModes, 3000.0);
    Util::CancelToken running;
    // Cancelled before the call, so the result must be an empty waterfall and not a partly filled
    // one.
    running.Cancel();
    EXPECT_EQ(CAnalysis::DecayWaterfall(251, response.data(), 16384, 3000.0, 2, running).GetFrameCount(), 0);
}

// The regression of a row ends where it comes within 5 dB of the noise, so the
// bend into the floor lengthens short decays; with the floor 80 dB down these
// modes read within 10%.
TEST(RevTimeFftTest, ModesBelow200HzDecayAsMade)
{
    // Indexed by whole Hz from 0 to 250, like the marks in taken.
    std::vector<double> target(251);
    CAnalysis::TargetDecayCurve(target.data(), 251, 0.4, 15, 100);
    for (double Fs : {3000.0, 2756.25}) {
        for (const TestSupport::Mode& mode :
             {TestSupport::Mode{20, 1.5}, TestSupport::Mode{33, 1.0}, TestSupport::Mode{60, 0.75},
              TestSupport::Mode{80, 1.0}, TestSupport::Mode{150, 1.0}, TestSupport::Mode{200, 0.5}}) {
            // A failed measurement returns the target, so a mode that decays slower than the
            // target keeps the fallback apart from a real reading.
            ASSERT_GT(mode.rt60, target[int(mode.frequency)]);
            const auto response = TestSupport::SyntheticResponse({mode}, Fs, 16384, 80.0);
            Util::CancelToken running;
            const int f = int(mode.frequency);
            int taken[251] = {};
            double rt60 = 0.0;
            // With no waterfall passed in, the rows have to come from the response itself.
            CAnalysis::RevTimeFFT(&rt60, taken, response.data(), int(response.size()), &f, 1, Fs, target.data(), 2,
                                  running, nullptr);
            EXPECT_NEAR(rt60, mode.rt60, 0.1 * mode.rt60) << Fs << " Hz, mode at " << f << " Hz";
            // A measured candidate keeps mark 0; the fallback would have set -1.
            EXPECT_EQ(taken[f], 0);
        }
    }
}

TEST(RevTimeFftTest, RowsWithoutRangeAndShortResponsesFallBackToTheTarget)
{
    std::vector<double> target(251);
    CAnalysis::TargetDecayCurve(target.data(), 251, 0.4, 15, 100);
    // A row hardly above its mean: the target, marked examined.
    CWaterfall rows(251, 300);
    // Falls evenly from -40 to -54.95 dB with a mean near -47.5, so even the first frame is only
    // about 7.5 dB above the mean.
    for (int i = 0; i < 300; ++i)
        rows.Row(60)[i] = -40.0 - 15.0 * i / 300.0;
    Util::CancelToken running;
    int taken[251] = {};
    const int f = 60;
    double rt60 = 0.0;
    // Here the prepared rows are the only input: the response is null and its length 0.
    CAnalysis::RevTimeFFT(&rt60, taken, nullptr, 0, &f, 1, 3000.0, target.data(), 2, running, &rows);
    EXPECT_EQ(rt60, target[60]);
    EXPECT_EQ(taken[60], -1);

    const auto response = TestSupport::SyntheticResponse({{60, 1.0}}, 3000.0);
    // Two lengths are shorter than the 4096-sample window, one fills it exactly, and 4600 leaves
    // 504 samples, or 84 frames of 6, which is still too short for a decay time.
    for (int n : {0, 100, 4096, 4600}) {
        // Fresh for each length, so a mark left by the previous one cannot satisfy the checks.
        int marks[251] = {};
        double times[2] = {};
        // The response has a mode at 60 Hz and none at 130 Hz; both must fall back alike.
        const int candidates[2] = {60, 130};
        CAnalysis::RevTimeFFT(times, marks, response.data(), n, candidates, 2, 3000.0, target.data(), 2, running,
                              nullptr);
        EXPECT_EQ(times[0], target[60]) << n;
        EXPECT_EQ(times[1], target[130]) << n;
        EXPECT_EQ(marks[60], -1) << n;
        EXPECT_EQ(marks[130], -1) << n;
    }
}

TEST(RevTimeFftTest, SameDecayTimesFromSlidingAndReferenceRows)
{
    std::vector<double> target(251);
    CAnalysis::TargetDecayCurve(target.data(), 251, 0.4, 15, 100);
    const auto response = TestSupport::SyntheticResponse(roomModes, 3000.0);
    Util::CancelToken running;
    const CWaterfall fast = CAnalysis::DecayWaterfall(251, response.data(), 16384, 3000.0, 2, running);
    const CWaterfall reference = ReferenceWaterfall(251, response, 3000.0);
    std::vector<int> candidates;
    for (const auto& mode : roomModes)
        candidates.push_back(int(mode.frequency));
    std::vector<double> a(candidates.size()), b(candidates.size());
    int marksA[251] = {}, marksB[251] = {};
    // Both calls get the same response and candidates and differ only in the waterfall, so any
    // difference in the times comes from the rows.
    CAnalysis::RevTimeFFT(a.data(), marksA, response.data(), 16384, candidates.data(), int(candidates.size()), 3000.0,
                          target.data(), 2, running, &fast);
    CAnalysis::RevTimeFFT(b.data(), marksB, response.data(), 16384, candidates.data(), int(candidates.size()), 3000.0,
                          target.data(), 2, running, &reference);
    for (std::size_t i = 0; i < candidates.size(); ++i)
        EXPECT_NEAR(a[i], b[i], 1e-6) << candidates[i];
    // Compares all 251 marks, which also catches a mark set outside the candidates.
    EXPECT_TRUE(std::equal(marksA, marksA + 251, marksB));
}
