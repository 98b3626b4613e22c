// Level curves, line fits and the decay time of a band-filtered response.

#include "roomcorrection/Analysis.h"

#include "foundation/CancelToken.h"
#include "foundation/Stream.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

namespace Tulme {

namespace {

// An int from a double that may lie far outside int's range (a slope floored
// at 1e-8 turns a level difference into some 10^12 samples).
int LimitedInt(double value)
{
    // NaN is the one value that differs from itself; it has to leave here because converting it to
    // int is undefined.
    if (!(value == value))
        return 0;
    return int(std::clamp(value, -1e9, 1e9));
}

}  // namespace

// On an empty range mean keeps its old value, so the callers here set it to 0 beforehand.
bool CAnalysis::Mean(double& mean, const double* values, int count)
{
    if (count <= 0)
        return false;
    mean = std::accumulate(values, values + count, 0.0) / count;
    return true;
}

// The first of several equal maxima wins. An empty range also answers 0, which is then no valid
// index.
int CAnalysis::ArgMax(const double* values, int count)
{
    return count > 0 ? int(std::max_element(values, values + count) - values) : 0;
}

int CAnalysis::ArgMaxAbs(const double* values, int count)
{
    const auto byMagnitude = [](double a, double b) { return std::fabs(a) < std::fabs(b); };
    return count > 0 ? int(std::max_element(values, values + count, byMagnitude) - values) : 0;
}

double CAnalysis::MinValue(const double* values, int count)
{
    return count > 0 ? *std::min_element(values, values + count) : 0.0;
}

double CAnalysis::MaxValue(const double* values, int count)
{
    return count > 0 ? *std::max_element(values, values + count) : 0.0;
}

void CAnalysis::EnergyLevels(double* values, int n)
{
    for (int i = 0; i < n; ++i)
        values[i] = 10.0 * std::log10(std::max(values[i] * values[i], 1e-16));
}

// Centred running mean over 2h + 1 values; the h values at either end are copied unsmoothed. in
// and out must be separate arrays, because in[i - h] is still subtracted after out[i - h] has been
// written.
void CAnalysis::SmoothLevels(double* out, const double* in, int n, int halfWidth)
{
    const int h = std::max(std::min(n, halfWidth), 0);
    for (int i = 0; i < std::min(h, n); ++i)
        out[i] = in[i];
    for (int i = std::max(n - h, 0); i < n; ++i)
        out[i] = in[i];
    // Without a middle part there is nothing to average, and the first sum below would read past
    // the end of in.
    if (n - h <= h)
        return;
    double sum = 0.0;
    for (int j = 0; j <= 2 * h; ++j)
        sum += in[j];
    for (int i = h; i < n - h; ++i) {
        out[i] = sum / (2 * h + 1);
        // After the last middle value the window would take in in[n], so the sum stops moving
        // there.
        if (i + h + 1 < n)
            sum += in[i + h + 1] - in[i - h];
    }
}

void CAnalysis::FindNoiseFloor(double& noise, int& end, const double* levels, int length, int from, int to,
                               int start)
{
    from = std::clamp(from, 0, length);
    const int last = std::clamp(to, 0, length - 1);
    double sum = 0.0;
    for (int i = from; i < std::min(to, length); ++i)
        sum += levels[i];
    noise = sum / std::max(to - from, 1);
    end = start;
    if (start < 0 || start >= length)
        return;
    // With a start level of -10 dB and noise at -70 dB the threshold is min(-15, -65) = -65 dB.
    // With noise at -12 dB it is -15 dB, so a real fall of 5 dB is still demanded.
    const double threshold = std::min(levels[start] - 5.0, noise + 5.0);
    for (int i = start; i <= last; ++i) {
        if (levels[i] < threshold) {
            end = i;
            return;
        }
    }
}

// values[0] belongs to the time start / rate, so a caller fitting the middle of an array passes a
// pointer already moved to start.
void CAnalysis::RegressionOverTime(double& slope, double& intercept, const double* values, int start, int end,
                                   double rate)
{
    const int m = end - start;
    if (m <= 0) {
        slope = 0.0;
        intercept = 0.0;
        return;
    }
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    for (int i = 0; i < m; ++i) {
        const double x = (start + i) / rate;
        sx += x;
        sy += values[i];
        sxx += x * x;
        sxy += x * values[i];
    }
    if (std::fabs(sx) < 1e-16)
        sx = 1e-16;
    // Both normal equations are divided by their intercept factor and subtracted, which leaves the
    // slope alone. The two 1e-16 floors avoid a division by zero, as for a single point, where sx
    // / m equals sxx / sx.
    double t = sx / m - sxx / sx;
    if (std::fabs(t) < 1e-16)
        t = 1e-16;
    slope = (sy / m - sxy / sx) / t;
    intercept = sxy / sx - slope * sxx / sx;
}

// Backward integration: out[i] is the energy from value i to the end, relative to the whole, in
// dB. Three equal levels give 0, -1.76 and -4.77 dB. out[0] stands for levels[from].
void CAnalysis::SchroederIntegral(double* out, const double* levels, int from, int to)
{
    const int count = to - from;
    if (count <= 0)
        return;
    std::vector<double> energies(count);
    double total = 0.0;
    for (int i = 0; i < count; ++i) {
        const double amplitude = std::pow(10.0, levels[from + i] / 20.0);
        energies[i] = amplitude * amplitude;
        total += energies[i];
    }
    double before = 0.0;
    for (int i = 0; i < count; ++i) {
        // Rounding can leave nothing or slightly less than nothing as the remainder, which the
        // floor keeps out of the logarithm.
        out[i] = 10.0 * std::log10(std::max((total - before) / total, 1e-16));
        before += energies[i];
    }
}

// Fits a line to the longest prefix of the curve that is nearly straight and turns its slope into
// seconds per 60 dB. curve[0] is sample start, and the curve holds end - start values.
double CAnalysis::DecayTimeFromCurve(const double* curve, int start, int end, double rate)
{
    const int m = end - start;
    if (m <= 0)
        return 0.0;
    // The correlation of each prefix [0, e) from running sums: the x values are
    // the sample numbers, and correlation ignores their offset.
    std::vector<long double> sy(m + 1), syy(m + 1), sxy(m + 1);
    for (int i = 0; i < m; ++i) {
        const long double y = curve[i];
        sy[i + 1] = sy[i] + y;
        syy[i + 1] = syy[i] + y * y;
        sxy[i + 1] = sxy[i] + y * i;
    }
    double best = 1.0;
    int length = m;
    // Prefixes shrink from the end down to 75 ms, and the first with a correlation under -0.98 is
    // taken. If none gets there the straightest one wins; if the curve is too short to try one,
    // all of it is used.
    for (int e = m - 1; e >= int(0.075 * rate) && e > 0; --e) {
        const long double count = e;
        const long double sx = count * (count - 1) / 2;
        const long double sxx = (count - 1) * count * (2 * count - 1) / 6;
        const long double cxy = sxy[e] - sx * sy[e] / count;
        const long double cxx = sxx - sx * sx / count;
        const long double cyy = syy[e] - sy[e] * sy[e] / count;
        // A flat prefix has no correlation; 1.0 can't beat best, so it is not chosen.
        const double r = cxx * cyy < 1e-16L ? 1.0 : double(cxy / std::sqrt(cxx * cyy));
        if (r < best) {
            best = r;
            length = e;
        }
        if (best < -0.98)
            break;
    }
    double slope = 0.0;
    double intercept = 0.0;
    RegressionOverTime(slope, intercept, curve, start, start + length, rate);
    // A slope of -120 dB/s gives 0.5 s. Anything flatter than -2 dB/s answers 0, so no result
    // exceeds 30 s.
    return slope <= -2.0 ? -60.0 / slope : 0.0;
}

// Locates the decay on smoothed levels in two steps: a line from the peak to the first drop near
// the noise, then the point where that line meets the noise. The integral up to that point gives
// the time.
double CAnalysis::BandDecayTime(double* q, int n, double Fs)
{
    if (n <= 0 || !(Fs > 0.0))
        return 0.0;
    std::vector<double> r(n);
    const int fallback = std::min(LimitedInt(Fs), n);
    EnergyLevels(q, n);
    SmoothLevels(r.data(), q, n, 20);
    int d = ArgMax(r.data(), n);
    double noise = 0.0;
    int e1 = d;
    // Noise is the mean from 50 to 90 percent of the response, leaving out its last tenth. e1
    // stays at d when no drop is found.
    FindNoiseFloor(noise, e1, r.data(), n, int(0.5 * (n - 1)), int(0.9 * (n - 1)), d);

    int e = 0;
    // The line gets at least 10 samples after the peak if the response is long enough.
    if (e1 < d + 10 && d + 10 < n) {
        e = d + 10;
    } else if (d < e1) {
        e = e1;
    } else {
        if (TraceDiagnostics())
            Util::GetTraceStream().PrintLine("RevTime - start and finish points for RegressionLine are identical!!!!");
        e = fallback;
        d = 0;
    }
    double slope = 0.0;
    double intercept = 0.0;
    RegressionOverTime(slope, intercept, r.data() + d, d, e, Fs);
    if (std::fabs(slope) < 1e-8)
        slope = 1e-8;
    // The sample where line and noise meet: intercept 0 dB, slope -120 dB/s and noise -60 dB give
    // 0.5 s, which is sample 24000 at 48 kHz.
    const int g = LimitedInt(Fs * (noise - intercept) / slope);

    int h = 0;
    if (g > n) {
        h = n;
    } else if (g < d + 10 && d + 10 <= n) {
        h = d + 10;
    } else if (d < g) {
        h = g;
    } else {
        if (TraceDiagnostics())
            Util::GetTraceStream().PrintLine("RevTime - start and finish points for Schroeder integral are identical!!!!");
        h = fallback;
        d = 0;
    }
    std::vector<double> integral(std::max(h - d, 0));
    // Takes the unsmoothed levels in q; the smoothed ones served only to find the limits.
    SchroederIntegral(integral.data(), q, d, h);
    return DecayTimeFromCurve(integral.data(), d, h, Fs);
}

void CAnalysis::RevTime(double* rt60, const double* response, int n, const double* centres, int count, double Fs,
                        const Util::CancelToken& running)
{
    std::vector<double> band(std::max(n, 0));
    for (int c = 0; c < count; ++c) {
        if (running.IsCancelled())
            return;
        BandPass(band.data(), response, n, centres[c], Fs, 0.25);
        rt60[c] = BandDecayTime(band.data(), n, Fs);
    }
}

double CAnalysis::MeanDecayTime(const double* response, int n, double Fs, const Util::CancelToken& running)
{
    // The highest centre whose quarter-octave band ends at 1000 Hz is about 917 Hz, so (917 - 500)
    // / 15 = 27.8 gives 27 bands.
    const int bands = int((1000.0 / std::pow(2.0, 1.0 / 8.0) - 500.0) / 15.0);
    std::vector<double> centres(bands);
    for (int i = 0; i < bands; ++i)
        centres[i] = 500.0 + 15.0 * i;
    std::vector<double> times(bands, 0.0);
    if (n > 0 && Fs > 0.0) {
        const auto filtered = std::make_unique_for_overwrite<double[]>(std::size_t(bands) * std::size_t(n));
        BandPassBank(filtered.get(), response, n, centres.data(), bands, Fs, 0.25);
        // Bands not reached before a cancel keep the time 0 and still count in the mean.
        for (int b = 0; b < bands && !running.IsCancelled(); ++b)
            times[b] = BandDecayTime(filtered.get() + std::size_t(b) * std::size_t(n), n, Fs);
    }
    double mean = 0.0;
    Mean(mean, times.data(), bands);
    return mean;
}

// Between low and high the curve falls linearly over the logarithm of frequency: target 0.3, low
// 20 and high 200 give 0.54 at 20 Hz and about 0.42 at 63 Hz. If that stretch is used, low must be
// at least 1.
void CAnalysis::TargetDecayCurve(double* curve, int count, double target, int low, int high)
{
    const double start = 1.8 * target;
    for (int f = 0; f < count; ++f) {
        if (f <= low)
            curve[f] = start;
        else if (f > high)
            curve[f] = target;
        else
            curve[f] = start + (target - start) * (std::log10(double(f)) - std::log10(double(low))) /
                                   (std::log10(double(high)) - std::log10(double(low)));
    }
}

double CAnalysis::CheckDecayRange(double rt60, const double* row, int frames, double target)
{
    double head = 0.0;
    double tail = 0.0;
    Mean(head, row, std::min(20, frames));
    Mean(tail, row + frames / 2, frames - frames / 2);
    // A row that does not fall from its first 20 frames to its second half has no usable decay. A
    // very long time is also refused when that fall is under 15 dB.
    if (head <= tail || (rt60 > 30.0 * target && tail + 15.0 > head))
        return 0.001;
    return rt60;
}

}  // namespace Tulme
