// The decay waterfall: per hertz, the level of its transform bin in every 2 ms
// frame of 4096 samples.
//
// The rows keep at most one bin per hertz, a small part of the 4096. For the
// rectangular window the page uses, each kept bin is slid from frame to frame:
// moving a frame on by d samples takes the d samples that leave and the d that
// enter, X(m + d) = W^-kd (X(m) + sum_j (x[m + N + j] - x[m + j]) W^kj), and an
// exact transform re-anchors the bins every few frames so that rounding never
// builds up. The windowed types go through the full spectrogram.

#include "roomcorrection/Analysis.h"

#include "foundation/CancelToken.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Tulme {

namespace {

constexpr int anchorInterval = 256;

// The bin each row reads: trunc(j * B / rows), B = trunc(rows * 4096 / Fs).
std::vector<int> RowBins(int rows, double Fs)
{
    const int binCount = int(rows * double(CAnalysis::waterfallSize) / Fs);
    std::vector<int> bins(rows);
    for (int j = 0; j < rows; ++j)
        bins[j] = int(static_cast<long long>(j) * binCount / rows);
    return bins;
}

void WindowedRows(CWaterfall& out, const std::vector<int>& rowBins, const double* response, int n, double Fs,
                  int window, const Util::CancelToken& running)
{
    const int frames = out.GetFrameCount();
    const int width = rowBins.back() + 1;
    std::vector<double> levels(std::size_t(frames) * width);
    if (!CAnalysis::Spectrogram(response, levels.data(), CAnalysis::waterfallSize, n, frames, CAnalysis::frameStep,
                                Fs, window, width, running)) {
        out = CWaterfall(out.GetRowCount(), 0);
        return;
    }
    for (int j = 0; j < out.GetRowCount(); ++j) {
        double* row = out.Row(j);
        for (int i = 0; i < frames; ++i)
            row[i] = levels[std::size_t(i) * width + rowBins[j]];
    }
}

class SlidingBins {
public:
    SlidingBins(const std::vector<int>& bins, int maxStep) : bins(bins), re(bins.size()), im(bins.size())
    {
        const int size = CAnalysis::waterfallSize;
        cosines.resize(std::size_t(maxStep + 1) * bins.size());
        sines.resize(cosines.size());
        for (int e = 0; e <= maxStep; ++e) {
            for (std::size_t b = 0; b < bins.size(); ++b) {
                const double angle = 2.0 * std::numbers::pi * double((bins[b] * e) % size) / size;
                cosines[e * bins.size() + b] = std::cos(angle);
                sines[e * bins.size() + b] = std::sin(angle);
            }
        }
        buffer.resize(2 * std::size_t(size));
    }

    // The exact transform of the frame starting at sample `first`.
    void Anchor(const double* response, int first)
    {
        for (int j = 0; j < CAnalysis::waterfallSize; ++j) {
            buffer[2 * j] = response[first + j];
            buffer[2 * j + 1] = 0.0;
        }
        CAnalysis::FFT(buffer.data(), CAnalysis::waterfallSize);
        for (std::size_t b = 0; b < bins.size(); ++b) {
            re[b] = buffer[2 * bins[b]];
            im[b] = buffer[2 * bins[b] + 1];
        }
    }

    // Moves the frame at `first` on by `step` samples.
    void Slide(const double* response, int first, int step)
    {
        const std::size_t count = bins.size();
        double* __restrict r = re.data();
        double* __restrict m = im.data();
        for (int j = 0; j < step; ++j) {
            const double change = response[first + CAnalysis::waterfallSize + j] - response[first + j];
            const double* __restrict c = cosines.data() + j * count;
            const double* __restrict s = sines.data() + j * count;
            for (std::size_t b = 0; b < count; ++b) {
                r[b] += change * c[b];
                m[b] -= change * s[b];
            }
        }
        const double* __restrict c = cosines.data() + step * count;
        const double* __restrict s = sines.data() + step * count;
        for (std::size_t b = 0; b < count; ++b) {
            const double x = r[b];
            const double y = m[b];
            r[b] = x * c[b] - y * s[b];
            m[b] = y * c[b] + x * s[b];
        }
    }

    void Levels(double* levels) const
    {
        // 10 log10 through the natural logarithm, which the library computes
        // faster; the two differ in the last bits only.
        const double scale = 2.0 / CAnalysis::waterfallSize;
        const double decibels = 10.0 / std::numbers::ln10;
        for (std::size_t b = 0; b < bins.size(); ++b) {
            const double x = re[b] * scale;
            const double y = im[b] * scale;
            levels[b] = decibels * std::log(2.0 * std::max(x * x + y * y, 1e-16));
        }
    }

private:
    const std::vector<int>& bins;
    std::vector<double> re;
    std::vector<double> im;
    std::vector<double> cosines;  // [step][bin]: cos(2 pi k e / N)
    std::vector<double> sines;
    std::vector<double> buffer;
};

void RectangularRows(CWaterfall& out, const std::vector<int>& rowBins, const double* response, double Fs,
                     const Util::CancelToken& running)
{
    std::vector<int> bins(rowBins);
    bins.erase(std::unique(bins.begin(), bins.end()), bins.end());
    std::vector<int> slot(rowBins.size());
    for (std::size_t j = 0; j < rowBins.size(); ++j)
        slot[j] = int(std::lower_bound(bins.begin(), bins.end(), rowBins[j]) - bins.begin());

    const int frames = out.GetFrameCount();
    int maxStep = 1;
    for (int i = 0; i + 1 < frames; ++i)
        maxStep = std::max(maxStep, CAnalysis::FrameStart(i + 1, Fs) - CAnalysis::FrameStart(i, Fs));
    SlidingBins sliding(bins, maxStep);
    std::vector<double> levels(bins.size());
    for (int i = 0; i < frames; ++i) {
        const int first = CAnalysis::FrameStart(i, Fs);
        if (i % anchorInterval == 0) {
            sliding.Anchor(response, first);
        } else {
            const int previous = CAnalysis::FrameStart(i - 1, Fs);
            sliding.Slide(response, previous, first - previous);
        }
        sliding.Levels(levels.data());
        for (std::size_t j = 0; j < slot.size(); ++j)
            out.Row(int(j))[i] = levels[slot[j]];
        if (running.IsCancelled()) {
            out = CWaterfall(out.GetRowCount(), 0);
            return;
        }
    }
}

}  // namespace

CWaterfall CAnalysis::DecayWaterfall(int rows, const double* response, int n, double Fs, int window,
                                     const Util::CancelToken& running)
{
    CWaterfall out(std::max(rows, 0), WaterfallFrameCount(n, Fs));
    if (out.GetRowCount() == 0 || out.GetFrameCount() == 0)
        return out;
    const std::vector<int> rowBins = RowBins(rows, Fs);
    if (window == 0 || window == 1)
        WindowedRows(out, rowBins, response, n, Fs, window, running);
    else
        RectangularRows(out, rowBins, response, Fs, running);
    return out;
}

}  // namespace Tulme
