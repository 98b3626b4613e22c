// Windows, the radix-2 transform and the per-bin steps of a spectrum.

#include "roomcorrection/Analysis.h"

#include "foundation/CancelToken.h"
#include "foundation/Exception.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <utility>

namespace Tulme {

// The weights are symmetric about the middle, and dividing by count + 1 keeps the ends of a Hann
// window above zero: three values give 0.5, 1, 0.5 and the mean 2/3. The spectrum steps divide by
// that mean to undo the loss of level.
double CAnalysis::MakeWindow(double* values, int count, int type)
{
    double c = 1.0;
    double d = 0.0;
    if (type == 0) {
        c = 0.54;
        d = 0.46;
    } else if (type == 1) {
        c = 0.5;
        d = 0.5;
    }
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        values[i] = d == 0.0 ? 1.0
                             : c + d * std::cos(2.0 * std::numbers::pi * (i - (count - 1) / 2.0) / (count + 1));
        sum += values[i];
    }
    return count > 0 ? sum / count : 0.0;
}

bool CAnalysis::FFT(double* data, int count)
{
    if (!Util::Check(count > 0 && std::has_single_bit(unsigned(count))))
        return false;
    // Bit-reversed reordering of the complex values.
    for (int i = 1, j = 0; i < count; ++i) {
        // j counts upward with its bits mirrored: for count 8 it runs 4, 2, 6, 1 and so on while i
        // runs 1, 2, 3, 4. Swapping only when i < j exchanges each pair once; a second swap would
        // undo the first.
        int bit = count >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(data[2 * i], data[2 * j]);
            std::swap(data[2 * i + 1], data[2 * j + 1]);
        }
    }
    // Butterflies; the twiddles follow a recurrence from sin(theta/2) and sin(theta).
    for (int span = 2; span <= count; span <<= 1) {
        const double theta = -2.0 * std::numbers::pi / span;
        const double half = std::sin(0.5 * theta);
        // This equals cos(theta) - 1, but written with the half angle it keeps its digits when
        // theta is small.
        const double wpr = -2.0 * half * half;
        const double wpi = std::sin(theta);
        double wr = 1.0;
        double wi = 0.0;
        const int halfSpan = span >> 1;
        for (int m = 0; m < halfSpan; ++m) {
            for (int i = m; i < count; i += span) {
                const int j = i + halfSpan;
                const double tr = wr * data[2 * j] - wi * data[2 * j + 1];
                const double ti = wr * data[2 * j + 1] + wi * data[2 * j];
                // The lower value is written first because it still needs the old upper one.
                data[2 * j] = data[2 * i] - tr;
                data[2 * j + 1] = data[2 * i + 1] - ti;
                data[2 * i] += tr;
                data[2 * i + 1] += ti;
            }
            // The old real part is kept, since the line for wi needs it after wr has changed.
            const double next = wr;
            wr = wr * wpr - wi * wpi + wr;
            wi = wi * wpr + next * wpi + wi;
        }
    }
    return true;
}

// Scales a sine at the centre of a bin to its amplitude: half of it lies in the mirrored bin,
// hence the 2. size is the transform length, not bins, and windowMean must not be 0.
void CAnalysis::ScaleSpectrum(double* data, int bins, int size, double windowMean)
{
    const double scale = 2.0 / (size * windowMean);
    for (int k = 0; k < 2 * bins; ++k)
        data[k] *= scale;
}

void CAnalysis::SpectrumLevels(double* levels, const double* data, int bins, int size, double windowMean)
{
    const double scale = 2.0 / (size * windowMean);
    for (int k = 0; k < bins; ++k) {
        const double re = data[2 * k] * scale;
        const double im = data[2 * k + 1] * scale;
        // The inner 2 adds 3.01 dB, so a sine of amplitude 1 reads +3.01 dB and the lowest level
        // is about -157 dB.
        levels[k] = 10.0 * std::log10(2.0 * std::max(re * re + im * im, 1e-16));
    }
}

// The floor applies to the square, so the smallest magnitude is 1e-8.
void CAnalysis::Magnitudes(double* out, const double* data, int bins)
{
    for (int k = 0; k < bins; ++k)
        out[k] = std::sqrt(std::max(data[2 * k] * data[2 * k] + data[2 * k + 1] * data[2 * k + 1], 1e-16));
}

void CAnalysis::Phases(double* out, const double* data, int bins)
{
    for (int k = 0; k < bins; ++k) {
        const double phase = std::atan2(data[2 * k + 1], data[2 * k]);
        // A phase of practically zero becomes 1e-16, so exact zeros don't occur in out.
        out[k] = std::fabs(phase) < 1e-16 ? 1e-16 : phase;
    }
}

// Input phases must lie within -pi to pi. out needs its own array, because in[i - 1] is read after
// out[i - 1] is written.
void CAnalysis::UnwrapPhase(double* out, const double* in, int count)
{
    if (count <= 0)
        return;
    out[0] = in[0];
    const double pi = std::numbers::pi;
    for (int i = 1; i < count; ++i) {
        double delta = in[i] - in[i - 1];
        if (std::fabs(delta) > pi) {
            // Takes the short way round the circle: from 3.0 to -3.0 the step is +0.283 instead of
            // -6.0, and from -3.0 to 3.0 it is -0.283.
            delta = in[i - 1] >= 0.0 ? (pi - std::fabs(in[i])) + (pi - in[i - 1])
                                     : (std::fabs(in[i - 1]) - pi) + (in[i] - pi);
        }
        out[i] = out[i - 1] + delta;
    }
}

void CAnalysis::NormaliseByPeak(double* values, int count)
{
    double peak = 0.0;
    for (int i = 0; i < count; ++i)
        peak = std::max(peak, std::fabs(values[i]));
    // A silent input is divided by 1 and so keeps its values.
    if (peak < 1e-16)
        peak = 1.0;
    for (int i = 0; i < count; ++i)
        values[i] /= peak;
}

// Gives plain differences per step; the last entry has no successor and is 0. It also works in
// place, since in[i + 1] is read before it is overwritten.
void CAnalysis::Differentiate(double* out, const double* in, int count)
{
    for (int i = 0; i + 1 < count; ++i)
        out[i] = in[i + 1] - in[i];
    if (count > 0)
        out[count - 1] = 0.0;
}

void CAnalysis::LevelSpectrum(const double* response, double* levels, int size, int n, int window)
{
    std::vector<double> buffer(2 * std::size_t(std::max(size, 0)), 0.0);
    std::vector<double> weights(std::max(size, 0));
    const double mean = MakeWindow(weights.data(), size, window);
    // A short response is padded with zeros and a long one is cut to size. The window spans size
    // in either case.
    const int used = std::clamp(n, 0, size);
    for (int i = 0; i < used; ++i)
        buffer[2 * i] = response[i] * weights[i];
    if (!FFT(buffer.data(), size))
        return;
    SpectrumLevels(levels, buffer.data(), size, size, mean);
}

bool CAnalysis::Spectrogram(const double* response, double* levels, int size, int n, int frames, double step,
                            double Fs, int window, int bins, const Util::CancelToken& running)
{
    if (size <= 0 || !std::has_single_bit(unsigned(size)))
        return false;
    // The limited value is also the row length of levels, so a caller asking for more than size
    // bins finds the frames size apart.
    bins = std::clamp(bins, 0, size);
    std::vector<double> weights(size);
    const double mean = MakeWindow(weights.data(), size, window);
    std::vector<double> buffer(2 * std::size_t(size));
    for (int i = 0; i < frames; ++i) {
        // The transform works in place, so the buffer still holds the last frame's spectrum, and
        // the loop below writes only real parts.
        std::fill(buffer.begin(), buffer.end(), 0.0);
        const int first = int(i * Fs * step);
        // A frame starting beyond the response gets no samples and comes out at the lowest level.
        const int used = std::clamp(n - first, 0, size);
        for (int j = 0; j < used; ++j)
            buffer[2 * j] = response[first + j] * weights[j];
        FFT(buffer.data(), size);
        SpectrumLevels(levels + std::size_t(i) * bins, buffer.data(), bins, size, mean);
        if (running.IsCancelled())
            return false;
    }
    return true;
}

int CAnalysis::WaterfallFrameCount(int n, double Fs)
{
    if (!(Fs > 0.0) || n <= waterfallSize)
        return 0;
    // Counts 2 ms steps for which a whole transform still fits: 52096 samples at 48 kHz give 48000
    // * 500 / 48000 = 500. The limit keeps a tiny Fs from overflowing int.
    return int(std::min((n - waterfallSize) * framesPerSecond / Fs, 1e9));
}

bool CAnalysis::TraceDiagnostics()
{
    return Util::IsDebuggerAttached();
}

}  // namespace Tulme
