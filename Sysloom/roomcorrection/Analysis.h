#pragma once

// The decay analysis of a measured impulse response: spectra, band filters,
// level curves and the decay time (RT60, the seconds a level takes to fall by
// 60 dB) per frequency. Plain numeric code that throws nothing: degenerate data
// is absorbed by fixed floors (levels at -160 dB, slopes at 1e-8) and by falling
// back to the target decay. Long loops stop when the operation's token is
// cancelled ("the running flag is clear").

#include <cstddef>
#include <memory>
#include <vector>

namespace Util {
class CancelToken;
}

namespace Tulme {

// One level-versus-time curve per hertz: row j holds the level in dB of the
// frequency j Hz for every 2 ms frame.
class CWaterfall {
public:
    CWaterfall() = default;
    // The levels start unset: whoever makes the waterfall fills every frame of every row.
    CWaterfall(int rows, int frames)
        : rows(rows), frames(frames), stride(std::size_t(frames) + rowPadding),
          levels(std::make_unique_for_overwrite<double[]>(std::size_t(rows) * stride))
    {
    }

    int GetRowCount() const { return rows; }
    int GetFrameCount() const { return frames; }
    double* Row(int j) { return levels.get() + std::size_t(j) * stride; }
    const double* Row(int j) const { return levels.get() + std::size_t(j) * stride; }

private:
    // The rows are filled a frame at a time, across all of them: rows a power
    // of two apart would fall into the same few cache sets, so a cache line
    // more keeps them apart.
    static constexpr std::size_t rowPadding = 8;

    int rows = 0;
    int frames = 0;
    std::size_t stride = 0;
    std::unique_ptr<double[]> levels;
};

class CAnalysis {
public:
    // The transform size and frame step of the decay waterfall.
    static constexpr int waterfallSize = 4096;
    static constexpr double frameStep = 0.002;
    static constexpr double framesPerSecond = 500.0;

    // --- building blocks ---
    // Hamming (0), Hann (1) or rectangular (anything else); answers the mean.
    static double MakeWindow(double* values, int count, int type);
    // In-place forward transform of count interleaved complex values; refuses
    // (false, data untouched) a count that is not a power of two.
    static bool FFT(double* data, int count);
    static void ScaleSpectrum(double* data, int bins, int size, double windowMean);
    static void SpectrumLevels(double* levels, const double* data, int bins, int size, double windowMean);
    static void Magnitudes(double* out, const double* data, int bins);
    static void Phases(double* out, const double* data, int bins);
    static void UnwrapPhase(double* out, const double* in, int count);
    static void NormaliseByPeak(double* values, int count);
    static void Differentiate(double* out, const double* in, int count);

    // Direct-form IIR filter of coefficientCount coefficients (a[0] is 1).
    static void Filter(double* y, const double* b, const double* a, const double* x, int coefficientCount, int n);
    // Tenth-order Butterworth band of `octaves` around centre (ten sections).
    static void BandPass(double* out, const double* in, int n, double centre, double Fs, double octaves);
    // BandPass for several centres at once, band after band in out (bands x n).
    static void BandPassBank(double* out, const double* in, int n, const double* centres, int bands, double Fs,
                             double octaves);

    static void EnergyLevels(double* values, int n);
    static void SmoothLevels(double* out, const double* in, int n, int halfWidth);
    // Mean level over [from, to) and the first index in [start, to] (within the
    // `length` values) below min(levels[start] - 5, noise + 5); start when none.
    static void FindNoiseFloor(double& noise, int& end, const double* levels, int length, int from, int to, int start);
    // Least squares of values[0..end-start) against (start..end-1) / rate.
    static void RegressionOverTime(double& slope, double& intercept, const double* values, int start, int end,
                                   double rate);
    static void SchroederIntegral(double* out, const double* levels, int from, int to);
    static double DecayTimeFromCurve(const double* curve, int start, int end, double rate);

    static bool Mean(double& mean, const double* values, int count);
    static int ArgMax(const double* values, int count);
    static int ArgMaxAbs(const double* values, int count);
    static double MinValue(const double* values, int count);
    static double MaxValue(const double* values, int count);

    // --- results ---
    // RT60 per centre frequency by band filtering; entries after a cancel are
    // left as they were.
    static void RevTime(double* rt60, const double* response, int n, const double* centres, int count, double Fs,
                        const Util::CancelToken& running);
    // RT60 of a band-filtered response, whose samples become its levels.
    static double BandDecayTime(double* band, int n, double Fs);
    // The mean RT60 over the bands 500 to 890 Hz.
    static double MeanDecayTime(const double* response, int n, double Fs, const Util::CancelToken& running);
    static void TargetDecayCurve(double* curve, int count, double target, int low, int high);
    static void LevelSpectrum(const double* response, double* levels, int size, int n, int window);
    // Levels of the first `bins` bins per frame (frame-major); false when cancelled.
    static bool Spectrogram(const double* response, double* levels, int size, int n, int frames, double step,
                            double Fs, int window, int bins, const Util::CancelToken& running);
    // trunc((n - 4096) * 500 / Fs), never below 0.
    static int WaterfallFrameCount(int n, double Fs);
    // The first sample of waterfall frame i.
    static int FrameStart(int i, double Fs) { return int(i * Fs * frameStep); }
    // The waterfall of `rows` hertz; empty rows when cancelled.
    static CWaterfall DecayWaterfall(int rows, const double* response, int n, double Fs, int window,
                                     const Util::CancelToken& running);
    static double CheckDecayRange(double rt60, const double* row, int frames, double target);
    // RT60 per candidate frequency from the waterfall (made here when rows is
    // null); candidates it cannot analyse get their target and mark -1.
    static void RevTimeFFT(double* rt60, int* taken, const double* response, int n, const int* frequencies,
                           int count, double Fs, const double* target, int window, const Util::CancelToken& running,
                           const CWaterfall* rows);

    // Whether trace diagnostics are written (a debugger was attached at start).
    static bool TraceDiagnostics();
};

}  // namespace Tulme
