// Mode scores, candidate picking and the per-channel mode selection.

#include "roomcorrection/ModeIdentification.h"

#include "foundation/CancelToken.h"
#include "foundation/Stream.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

namespace Tulme {

namespace {

// Finds the frequencies at which a room rings too long and works out filters that shorten the
// decay. RoomCorrection drives the search: it scores each hertz by decay time, weights the scores
// by ModalIndicator and picks peaks as candidates, or falls back to peaks of the level spectrum
// when scoring fails. SelectModes then keeps the candidates furthest above their target, and
// ApplyModeCorrection filters the response for each. Frequencies are whole hertz that double as
// array indices. The caller's taken array links the steps and successive calls: a non-zero entry
// keeps the pickers away from that frequency.
void TraceNote(const char* text)
{
    if (CAnalysis::TraceDiagnostics())
        Util::GetTraceStream().Print(text);
}

// Covers two hertz on each side, cut at the ends of the array: 40 marks 38 to 42. SelectModes uses
// 1 for a chosen mode and -1 for one that needs no correction.
void Mark(int* taken, int f, int value)
{
    for (int g = std::max(f - 2, 0); g <= std::min(f + 2, hertzCount - 1); ++g)
        taken[g] = value;
}

}  // namespace

// Scores a row by adding up, over a ladder of levels, the time it takes to fall to each, so slowly
// decaying rows score highest. On false the scores may be untouched or partly summed and must not
// be used.
bool FindSmallerVal(double* scores, const CWaterfall& rows, int count, int frames, double rate)
{
    count = std::min(count, rows.GetRowCount());
    frames = std::min(frames, rows.GetFrameCount());
    if (count <= 0 || frames <= 0)
        return false;
    double top = rows.Row(0)[0];
    double bottom = -1e300;
    for (int j = 0; j < count; ++j) {
        const double* row = rows.Row(j);
        double least = row[0];
        for (int i = 0; i < frames; ++i) {
            least = std::min(least, row[i]);
            top = std::max(top, row[i]);
        }
        // Ends as the highest of the rows' minima, a level that every row gets down to.
        bottom = std::max(bottom, least);
    }
    const int hi = int(std::clamp(2.0 * std::floor(top / 2.0), -1e6, 1e6));
    // The ladder has steps of 2 and starts about 10 above that common floor. With a top of -3.5
    // and a bottom of -61, it runs from -50 up to -6, since hi is -4 and excluded. The clamps keep
    // the conversion to int in range.
    const int lo = int(std::clamp(2.0 * std::ceil(bottom / 2.0), -1e6, 1e6)) + 10;
    if (hi <= lo)
        return false;
    std::fill(scores, scores + count, 0.0);
    // A row's running minima: the first frame at or below a level is the first
    // whose running minimum is, found by bisection since the minima only fall.
    // One row at a time, so that the minima stay in the cache.
    std::vector<double> low(frames);
    for (int j = 0; j < count; ++j) {
        const double* row = rows.Row(j);
        double least = row[0];
        for (int i = 0; i < frames; ++i) {
            least = std::min(least, row[i]);
            low[i] = least;
        }
        for (int k = lo; k < hi; k += 2) {
            const double level = k;
            const auto at = std::partition_point(low.begin(), low.end(), [level](double v) { return v > level; });
            if (at == low.end()) {
                TraceNote("\n\n**** Could not find value in FindSmallerVal() from Analysis ModeIdentification **** \n\n");
                return false;
            }
            // Frame index over frame rate gives seconds: frame 12 at 100 frames per second adds
            // 0.12. A row that starts at or below the level adds nothing.
            scores[j] += double(at - low.begin()) / rate;
        }
    }
    return true;
}

// Rates each bin by the root of its magnitude times the steepness of its falling phase, since a
// resonance shows as a strong level together with a fast phase drop.
void ModalIndicator(double* out, const double* response, int size, int n, int m)
{
    m = std::clamp(m, 0, size);
    // Real and imaginary parts alternate, with the imaginary ones left at 0. A response shorter
    // than the transform is padded with zeros, a longer one is cut.
    std::vector<double> buffer(2 * std::size_t(size), 0.0);
    for (int i = 0; i < std::min(size, n); ++i)
        buffer[2 * i] = response[i];
    // On failure out stays as it was. RoomCorrection passes zeros, so all its scores become 0 and
    // no candidate is picked.
    if (!CAnalysis::FFT(buffer.data(), size))
        return;
    CAnalysis::ScaleSpectrum(buffer.data(), m, size, 1.0);
    std::vector<double> magnitudes(m), phases(m), unwrapped(m), slope(m);
    CAnalysis::Magnitudes(magnitudes.data(), buffer.data(), m);
    CAnalysis::Phases(phases.data(), buffer.data(), m);
    CAnalysis::UnwrapPhase(unwrapped.data(), phases.data(), m);
    CAnalysis::NormaliseByPeak(unwrapped.data(), m);
    CAnalysis::Differentiate(slope.data(), unwrapped.data(), m);
    for (int k = 0; k < m; ++k) {
        const double falling = slope[k] <= 0.0 ? std::fabs(slope[k]) : 0.0;
        out[k] = std::sqrt(std::fabs(magnitudes[k]) * falling);
    }
}

// Gives the positions of the k largest values, and indices must have room for them. Ties go to the
// lower position, which keeps the result repeatable: values 3, 7, 3 with k = 2 give 1, 0.
void RankDescending(int* indices, const double* values, int k, int length)
{
    std::vector<int> order(std::max(length, 0));
    std::iota(order.begin(), order.end(), 0);
    k = std::clamp(k, 0, length);
    std::partial_sort(order.begin(), order.begin() + k, order.end(), [values](int a, int b) {
        return values[a] > values[b] || (values[a] == values[b] && a < b);
    });
    std::copy(order.begin(), order.begin() + k, indices);
}

// Both comparisons are strict and the two ends are skipped, so a plateau such as 1, 3, 3, 2 yields
// no maximum.
void FindLocalMaxima(int* indices, int& count, const double* values, int length)
{
    count = 0;
    for (int i = 1; i + 1 < length; ++i)
        if (values[i] > values[i - 1] && values[i] > values[i + 1])
            indices[count++] = i;
}

namespace {

// Accepts peaks in order of their values while their mark is free; `spacing`
// blocks that many hertz on each side of an accepted one.
void AcceptRanked(int* frequencies, int& count, const int* taken, const std::vector<int>& peaks,
                  const double* values, int spacing)
{
    std::vector<double> peakValues(peaks.size());
    for (std::size_t i = 0; i < peaks.size(); ++i)
        peakValues[i] = values[peaks[i]];
    std::vector<int> ranking(peaks.size());
    RankDescending(ranking.data(), peakValues.data(), int(peaks.size()), int(peaks.size()));
    // The four extra entries let the loop below run past the last frequency without a bounds test.
    // The spacing passed in is at most 2.
    std::vector<bool> blocked(hertzCount + 4, false);
    int accepted = 0;
    for (int r : ranking) {
        // On entry count is the most the caller has room for; on return it is the number accepted.
        if (accepted >= count)
            break;
        const int f = peaks[r];
        if (taken[f] != 0 || blocked[f])
            continue;
        frequencies[accepted++] = f;
        // With a spacing of 2, accepting 40 rules out 38 to 42, so 43 is the next one possible.
        for (int g = std::max(f - spacing, 0); g <= f + spacing; ++g)
            blocked[g] = true;
    }
    count = accepted;
}

}  // namespace

void PickModeCandidates(int* frequencies, int& count, const int* taken, const double* scores, int length)
{
    length = std::min(length, hertzCount);
    std::vector<int> peaks;
    // The search starts at 15 Hz, where only the upper neighbour is compared; the last frequency
    // is likewise compared only with the one below it.
    if (length > 16 && scores[15] > scores[16])
        peaks.push_back(15);
    for (int f = 16; f <= length - 2; ++f)
        if (scores[f] > scores[f - 1] && scores[f] > scores[f + 1])
            peaks.push_back(f);
    if (length > 16 && scores[length - 1] > scores[length - 2])
        peaks.push_back(length - 1);
    AcceptRanked(frequencies, count, taken, peaks, scores, 2);
}

void PickSpectrumPeaks(int* frequencies, int& count, const int* taken, const double* levels, int length, double margin,
                       bool thresholdSet, double threshold)
{
    const int a = std::min(length, hertzCount);
    const double* l = levels;
    std::vector<int> peaks;
    // The second condition keeps l[f + 2] inside an array of hertzCount levels. At full length the
    // loop therefore stops before the two upper edge cases, which serve shorter lengths only.
    for (int f = 15; f <= a - 1 && f + 2 < hertzCount; ++f) {
        if (thresholdSet && l[f] < threshold)
            continue;
        // A peak must top its direct neighbours and also exceed the levels two hertz away by the
        // margin. Near either end, comparisons that would leave the range are dropped.
        bool peak = false;
        if (f == 15)
            peak = l[15] > l[16] && l[15] > l[17] + margin;
        else if (f == 16)
            peak = l[16] > l[15] && l[16] > l[17] && l[16] > l[18] + margin;
        else if (f <= a - 3)
            peak = l[f] > l[f - 1] && l[f] > l[f + 1] && l[f] > l[f - 2] + margin && l[f] > l[f + 2] + margin;
        else if (f == a - 2)
            peak = l[f] > l[a - 4] + margin && l[f] > l[a - 3] && l[f] > l[a - 1];
        else
            peak = l[f] > l[a - 3] + margin && l[f] > l[a - 2];
        if (peak)
            peaks.push_back(f);
    }
    // No spacing is needed: with a margin of 0 or more, the tests above cannot accept two peaks
    // less than three hertz apart.
    AcceptRanked(frequencies, count, taken, peaks, levels, 0);
}

// The target is indexed by hertz. The threshold and its flag go in and out, and taken gathers
// marks, so a caller can run several passes that build on each other. Pass null for corrected when
// only the modes are wanted.
void RoomCorrection(double* corrected, double* decayTimes, int* frequencies, int& found, double& threshold,
                    bool& thresholdSet, const double* response, int n, double Fs, int candidateLimit, int filterLimit,
                    const double* target, int window, int* taken, int upperLimit, const Util::CancelToken& running)
{
    found = 0;
    upperLimit = std::clamp(upperLimit, 0, hertzCount - 1);
    candidateLimit = std::clamp(candidateLimit, 0, hertzCount);
    filterLimit = std::max(filterLimit, 0);
    if (!running.IsCancelled() && n > 0 && Fs > 0.0) {
        // Converts hertz to a spectrum bin: where the transform size is twice Fs, 30 Hz is bin 60.
        const double binsPerHz = CAnalysis::waterfallSize / Fs;
        const int count = upperLimit + 1;
        const int m = std::min(upperLimit, hertzCount - 1);
        const CWaterfall rows = CAnalysis::DecayWaterfall(count, response, n, Fs, window, running);
        const int frames = rows.GetFrameCount();

        std::vector<int> candidates(candidateLimit);
        int candidateCount = candidateLimit;
        std::vector<double> scores(count, 0.0);
        if (FindSmallerVal(scores.data(), rows, count, frames, CAnalysis::framesPerSecond)) {
            const int indicatorCount = std::min(int(count * binsPerHz), CAnalysis::waterfallSize);
            std::vector<double> indicator(indicatorCount);
            ModalIndicator(indicator.data(), response, CAnalysis::waterfallSize, n, indicatorCount);
            for (int f = 0; f <= m; ++f)
                scores[f] *= indicator[std::min(int(f * binsPerHz), indicatorCount - 1)];
            // Scores below the average are flattened to 0 so that small ripples between modes
            // cannot pass as peaks: 1, 2, 9 has a mean of 4 and becomes 0, 0, 9.
            const double mean = std::accumulate(scores.begin(), scores.end(), 0.0) / count;
            for (double& score : scores)
                if (score < mean)
                    score = 0.0;
            PickModeCandidates(candidates.data(), candidateCount, taken, scores.data(), m + 1);
        } else {
            TraceNote("\n\n**** Mode identification failed - defaulting to standard - RoomCorrection() ****\n\n");
            std::vector<double> shifted;
            const double* source = response;
            int length = n;
            if (window == 0 || window == 1) {
                // Zeros in front move the largest sample to the middle of the transform for these
                // two windows. A response whose peak already lies at or beyond the middle is not
                // shifted.
                const int shift = std::max(0, CAnalysis::waterfallSize / 2 - CAnalysis::ArgMaxAbs(response, n));
                shifted.assign(shift, 0.0);
                shifted.insert(shifted.end(), response, response + n);
                source = shifted.data();
                length = int(shifted.size());
            }
            std::vector<double> spectrum(CAnalysis::waterfallSize);
            CAnalysis::LevelSpectrum(source, spectrum.data(), CAnalysis::waterfallSize, length, window);
            std::vector<double> levels(hertzCount);
            for (int f = 0; f < hertzCount; ++f)
                levels[f] = spectrum[std::min(int(f * binsPerHz), CAnalysis::waterfallSize - 1)];
            // Computed once and handed back, so later passes judge against the same threshold. It
            // is the mean level from 20 Hz up, raised to the mean of the local maxima when there
            // are at least two and theirs is higher.
            if (!thresholdSet) {
                CAnalysis::Mean(threshold, levels.data() + 20, hertzCount - 20);
                thresholdSet = true;
                std::vector<int> maxima(hertzCount);
                int maximaCount = 0;
                FindLocalMaxima(maxima.data(), maximaCount, levels.data() + 20, hertzCount - 20);
                if (maximaCount > 1) {
                    double sum = 0.0;
                    // The maxima were searched from entry 20 on, so their positions need 20 added
                    // back.
                    for (int i = 0; i < maximaCount; ++i)
                        sum += levels[20 + maxima[i]];
                    threshold = std::max(threshold, sum / maximaCount);
                }
            }
            PickSpectrumPeaks(candidates.data(), candidateCount, taken, levels.data(), m + 1, 0.4, thresholdSet,
                              threshold);
        }
        // Limits only the final choice. Decay times are measured for all candidates, because the
        // ranking depends on them.
        const int selectable = std::min(filterLimit, candidateCount);

        std::vector<double> times(candidateCount, 0.0);
        if (!running.IsCancelled())
            CAnalysis::RevTimeFFT(times.data(), taken, response, n, candidates.data(), candidateCount, Fs, target,
                                  window, running, &rows);

        if (!running.IsCancelled())
            found = SelectModes(decayTimes, frequencies, candidates.data(), times.data(), candidateCount, selectable,
                                target, taken);
    }
    // A cancelled run may hold incomplete decay times, so it reports no modes, and corrected
    // becomes a plain copy of the response.
    if (running.IsCancelled())
        found = 0;
    if (!corrected)
        return;
    std::copy(response, response + std::max(n, 0), corrected);
    std::vector<double> pass;
    for (int i = 0; i < found; ++i) {
        // Each filter works on the output of the one before. The copy keeps its input intact while
        // corrected is overwritten.
        pass.assign(corrected, corrected + n);
        ApplyModeCorrection(corrected, pass.data(), n, Fs, decayTimes[i], target[frequencies[i]], frequencies[i]);
    }
}

// Ranks candidates by how far their decay exceeds the target and keeps at most limit of them. Both
// output arrays need room for that many.
int SelectModes(double* decayTimes, int* frequencies, const int* candidates, const double* times, int candidateCount,
                int limit, const double* target, int* taken)
{
    std::vector<double> excess(candidateCount);
    for (int i = 0; i < candidateCount; ++i) {
        const int f = candidates[i];
        excess[i] = times[i] - target[f];
        // Within 0.01 s of the target counts as good enough: with a target of 0.30, a decay of
        // 0.305 is marked -1 and 0.45 goes on with an excess of 0.15.
        if (target[f] + 0.01 >= times[i])
            Mark(taken, f, -1);
    }
    limit = std::min(limit, candidateCount);
    std::vector<int> ranking(std::max(limit, 0));
    RankDescending(ranking.data(), excess.data(), limit, candidateCount);
    int found = 0;
    for (int r : ranking) {
        const int f = candidates[r];
        // The ranking can still hold candidates without real excess when there are fewer bad ones
        // than the limit, so the result may be smaller. Modes beyond the limit get no mark of
        // their own and remain open to a later pass.
        if (times[r] > target[f] + 0.01) {
            decayTimes[found] = times[r];
            frequencies[found] = f;
            ++found;
            Mark(taken, f, 1);
        }
    }
    return found;
}

// Places a pair of zeros on the measured resonance to cancel it and a pair of poles at the same
// frequency with the target's radius, so the mode rings on but dies away in the target time.
void ApplyModeCorrection(double* out, const double* in, int n, double Fs, double measuredDecay, double targetDecay,
                         double frequency)
{
    const double zero = RT60Radius(measuredDecay, Fs);
    const double pole = RT60Radius(targetDecay, Fs);
    const double c = std::cos(2.0 * std::numbers::pi * frequency / Fs);
    const double b[3] = {1.0, -2.0 * c * zero, zero * zero};
    const double a[3] = {1.0, -2.0 * c * pole, pole * pole};
    CAnalysis::Filter(out, b, a, in, 3, n);
}

// Gives the pole radius whose ringing falls by 60 dB, a factor of 1000, in decayTime seconds. For
// 0.5 s at 3000 Hz that is 1500 samples and a radius of about 0.9954.
double RT60Radius(double decayTime, double Fs)
{
    // The floor avoids a division by zero, and a negative time, which would give a radius above 1
    // and a growing response.
    if (decayTime < 0.0001) {
        TraceNote("dblRT60 in RT60Radius() = 0!!!!\n");
        decayTime = 0.0001;
    }
    return std::pow(10.0, -3.0 / (decayTime * Fs));
}

namespace {

double RoundToDigits(double value, int digits)
{
    const double scale = std::pow(10.0, digits);
    const double scaled = value * scale;
    // Beyond 2^52 a double has no fraction left to round.
    if (!(std::fabs(scaled) < 4503599627370496.0))
        return value;
    return std::round(scaled) / scale;
}

}  // namespace

// 6.91 is about ln 1000, the 60 dB fall, so a decay of 0.5 s gives about 4.4 Hz. Zero, negative
// and NaN times return false and leave bandwidth alone.
bool GetPoleBandwidth(double decayTime, double& bandwidth, int digits)
{
    if (!(decayTime > 0.0))
        return false;
    bandwidth = RoundToDigits(6.91 / (std::numbers::pi * decayTime), digits);
    return true;
}

bool GetPoleGain(double a, double b, double& gain, int digits)
{
    if (!(a > 0.0) || !(b > 0.0))
        return false;
    gain = RoundToDigits(20.0 * std::log10(a / b), digits);
    return true;
}

// The geometric mean, cut to float precision: 4 and 9 give 6. Unlike the two functions above, it
// accepts 0.
bool GetPoleMean(double a, double b, double& mean)
{
    if (a < 0.0 || b < 0.0)
        return false;
    mean = double(float(std::sqrt(a * b)));
    return true;
}

// Derives bandwidths, gain and mean from the two decay times. A decay of 0.5 s with a target of
// 0.25 s gives Fr of about 4.4, Fe of about 8.8 and G of about -6.02 dB. The caller's filter is
// written only on success.
bool DesignModeFilter(double decayTime, double targetDecay, ModeFilter& filter)
{
    constexpr int digits = 15;
    ModeFilter made;
    made.rt60 = decayTime;
    made.trt60 = targetDecay;
    // A gain under 1 dB either way is refused, which means bandwidths less than about 12 percent
    // apart.
    if (!GetPoleBandwidth(decayTime, made.Fr, digits) || !GetPoleBandwidth(targetDecay, made.Fe, digits) ||
        !GetPoleGain(made.Fr, made.Fe, made.G, digits) || std::fabs(made.G) < 1.0)
        return false;
    if (made.Fr > maxPoleBandwidth) {
        made.Fr = maxPoleBandwidth;
        // Bandwidth and decay time are each 6.91 / pi divided by the other, so the same function
        // turns the capped bandwidth back into its decay time.
        GetPoleBandwidth(maxPoleBandwidth, made.rt60, digits);
        GetPoleGain(made.Fr, made.Fe, made.G, digits);
    }
    GetPoleMean(made.Fr, made.Fe, made.Fp);
    filter = made;
    return true;
}

}  // namespace Tulme
