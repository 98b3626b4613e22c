// The decay time of candidate frequencies read from the waterfall rows.

#include "roomcorrection/Analysis.h"

#include "foundation/CancelToken.h"
#include "foundation/Stream.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Tulme {

namespace {

constexpr const char* functionName = "Tulme::CAnalysis::RevTimeFFT";
// Frames the analysis of one row reads: the first 100 ms and the 100 ms after its peak.
constexpr int minimumFrames = 100;

void TraceCheck(const char* format, auto... arguments)
{
    if (CAnalysis::TraceDiagnostics())
        Util::GetTraceStream().Printf(format, arguments...);
}

// Answers the decay time of one row, held against the target and a quick first estimate. mark
// becomes -1 only when the row is refused at the start; the later returns of target leave it
// alone. The row must have at least 100 frames, since k can reach 49 and row[k + 50] is read.
double Analyse(const double* row, int frames, double target, int frequency, int& mark)
{
    const double rate = CAnalysis::framesPerSecond;
    double mean = 0.0;
    CAnalysis::Mean(mean, row, frames);

    // A first estimate from the fall over the 100 ms after the early peak.
    const int k = CAnalysis::ArgMax(row, 50);
    // 50 frames are 0.1 s, so the factor 10 gives dB per second: a drop of 12 dB means 120 dB/s
    // and an estimate of 0.5 s. Under 2 dB/s the target stands in.
    const double fall = 10.0 * (row[k] - row[k + 50]);
    const double estimate = fall >= 2.0 ? 60.0 / fall : target;
    // An estimate shorter than the target refuses the row; one equal to it, as for a flat row,
    // goes on.
    const bool fit = !(estimate > 0.0 && estimate < target);
    if (!fit)
        TraceCheck("\n**** %s - Line %d - Frequency %d Hz isn't valid for analysis - initial RT60 = %0.3f s ****\n",
              functionName, __LINE__, frequency, estimate);
    if (!fit || row[0] < mean + 20.0) {
        mark = -1;
        return target;
    }

    const int last = frames - 1;
    double noise1 = 0.0;
    int m1 = 0;
    CAnalysis::FindNoiseFloor(noise1, m1, row, frames, int(0.5 * last), int(0.9 * last), 0);
    const int n2 = 2 * m1 >= frames ? last : 2 * m1;
    double noise2 = 0.0;
    int m2 = 0;
    // Second look at the noise, now just behind the first drop: m1 = 40 in 200 frames averages
    // frames 40 to 79. The earlier of the two drops is kept together with its own noise level.
    CAnalysis::FindNoiseFloor(noise2, m2, row, frames, m1, n2, 0);
    double noise = m2 > m1 ? noise1 : noise2;
    int end = m2 > m1 ? m1 : m2;
    const bool reliable = end <= frames;
    if (!reliable)
        end = frames;
    else if (end < 10)
        end = 10;

    double slope = 0.0;
    double intercept = 0.0;
    CAnalysis::RegressionOverTime(slope, intercept, row, 0, end, rate);
    if (std::fabs(slope) < 1e-8)
        slope = 1e-8;
    // Frame where the fitted line meets the noise, limited so that the conversion to int stays
    // defined.
    const double meets = std::clamp(rate * (noise - intercept) / slope, -1e9, 1e9);
    const int r = int(meets);
    // The line is at the noise from the outset or meets it only before the first frame, so there
    // is no decay to integrate.
    if (r <= 0)
        return target;
    const int s = std::max(std::min(r, frames), 10);

    std::vector<double> integral(s);
    CAnalysis::SchroederIntegral(integral.data(), row, 0, s);
    double v = CAnalysis::CheckDecayRange(CAnalysis::DecayTimeFromCurve(integral.data(), 0, s, rate), row, frames,
                                          target);
    // The fitted line caps the integrated time. A slope of -100 dB/s gives 0.6 s: 0.5 stays, 0.9
    // becomes 0.6, and 1.3 is too far off and becomes the target.
    if (reliable && slope < 0.0) {
        const double line = -60.0 / slope;
        if (v > 2.0 * line)
            v = target;
        else if (v > line)
            v = line;
    } else {
        v = target;
    }

    // With target 0.3 s the limit is 1.2 s. A time of 1.5 s becomes the estimate if that is 0.5 s,
    // but 1.2 s if the estimate is 0.9 s, as 1.5 is within twice that.
    if (v > 4.0 * target) {
        TraceCheck("\n**** %s - Line %d - Frequency %d Hz - Sanity check - RT60 (%.3f s) > (%d) times Target (%.3f s) ****\n",
              functionName, __LINE__, frequency, v, 4, target);
        if (v > 2.0 * estimate) {
            TraceCheck("**** %s - Line %d - Frequency %d Hz - Sanity check - RT60 (%.3f s) > 2 times initial estimate "
                  "(%.3f s) - set to estimate ****\n",
                  functionName, __LINE__, frequency, v, estimate);
            v = estimate;
            if (estimate > 4.0 * target) {
                TraceCheck("**** %s - Line %d - Frequency %d Hz - Sanity check - RT60 (%.3f s) > (%d) times Target "
                      "(%.3f s) - set to target ****\n",
                      functionName, __LINE__, frequency, v, 4, target);
                v = target;
            }
        } else {
            TraceCheck("**** %s - Line %d - Frequency %d Hz - Sanity check - RT60 (%.3f s) set to %.3f s ****\n",
                  functionName, __LINE__, frequency, v, 4.0 * target);
            v = 4.0 * target;
        }
    }
    return v;
}

}  // namespace

// rt60 is indexed by candidate, while taken and target are indexed by frequency in hertz; target
// needs entries 0 to 250.
void CAnalysis::RevTimeFFT(double* rt60, int* taken, const double* response, int n, const int* frequencies,
                           int count, double Fs, const double* target, int window, const Util::CancelToken& running,
                           const CWaterfall* rows)
{
    if (running.IsCancelled())
        return;
    // Declared outside the branch because rows may point to it until the loop ends.
    CWaterfall own;
    if (!rows) {
        own = DecayWaterfall(251, response, n, Fs, window, running);
        rows = &own;
    }
    const int frames = rows->GetFrameCount();
    for (int i = 0; i < count; ++i) {
        const int f = frequencies[i];
        const double goal = target[std::clamp(f, 0, 250)];
        if (frames < minimumFrames || f < 0 || f >= rows->GetRowCount()) {
            // Too short a response (or no row) to read a decay from: the target stands.
            rt60[i] = goal;
            if (f >= 0 && f <= 250)
                taken[f] = -1;
        } else {
            int mark = taken[f];
            rt60[i] = Analyse(rows->Row(f), frames, goal, f, mark);
            taken[f] = mark;
        }
        // Asked after both entries are written, so a cancel leaves no candidate half done.
        if (running.IsCancelled())
            return;
    }
}

}  // namespace Tulme
