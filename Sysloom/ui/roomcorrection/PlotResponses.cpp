#include "ui/roomcorrection/PlotResponses.h"

#include "roomcorrection/Analysis.h"
#include "roomcorrection/Biquad.h"
#include "roomcorrection/ModeIdentification.h"
#include "roomcorrection/Profile.h"

#include "foundation/CancelToken.h"

#include <algorithm>
#include <cmath>

namespace Tulme::PlotResponses {

namespace {

// The response after round(N/2) - peak zero samples, so that its peak lies in
// the middle of the transform.
std::vector<double> PeakCentred(const std::vector<double>& response, int fftSize)
{
    const int n = int(response.size());
    const int peak = n > 0 ? CAnalysis::ArgMaxAbs(response.data(), n) : 0;
    const int shift = std::max(0, int(std::trunc(fftSize * 0.5 + 0.5)) - peak);
    std::vector<double> shifted(std::size_t(shift) + response.size(), 0.0);
    std::copy(response.begin(), response.end(), shifted.begin() + shift);
    return shifted;
}

void LevelLimits(const double* levels, int count, double& low, double& high)
{
    if (count <= 0) {
        low = -100.0;
        high = 0.0;
        return;
    }
    const auto [smallest, largest] = std::minmax_element(levels, levels + count);
    low = std::trunc(*smallest);
    high = std::trunc(*largest + 1.0);
}

double FloorTo5(double v)
{
    return std::trunc(std::floor(v / 5.0)) * 5.0;
}

double CeilTo5(double v)
{
    return std::trunc(std::ceil(v / 5.0)) * 5.0;
}

}  // namespace

int FftSize(int n, int previous)
{
    int h = 0;
    for (double rest = n; rest > 1.0; rest /= 2.0)
        ++h;
    return h < 3 ? previous : 1 << (h - 3);
}

int Bins(int fftSize, double Fs)
{
    return Fs > 0.0 ? int(std::trunc(fftSize * 251.0 / Fs)) : 0;
}

void Filter(std::vector<double>& out, const double* raw, int n, double Fs, const CProfile* profile, int channel)
{
    out.assign(raw, raw + std::max(n, 0));
    if (!profile || profile->GetChannelFilterCount(channel) <= 0)
        return;
    Util::Vector<int> indices;
    profile->GetChannelFilters(indices, channel);
    std::vector<double> pass(out.size());
    for (int index : indices) {
        const CBiquad& filter = *profile->GetBiquad(index);
        ApplyModeCorrection(pass.data(), out.data(), n, Fs, filter.RT60, filter.TRT60, filter.Fc);
        out.swap(pass);
    }
}

void LowFrequencyResponse(std::vector<double>& out, const std::vector<double>& response, int fftSize)
{
    out.assign(std::size_t(std::max(fftSize, 0)), -160.0);
    if (fftSize <= 0)
        return;
    const std::vector<double> shifted = PeakCentred(response, fftSize);
    CAnalysis::LevelSpectrum(shifted.data(), out.data(), fftSize, int(response.size()), window);
}

void Waterfall(std::vector<double>& out, const std::vector<double>& response, int fftSize, double Fs, int bins)
{
    out.assign(std::size_t(spectra) * std::size_t(std::max(bins, 0)), -160.0);
    if (fftSize <= 0 || bins <= 0)
        return;
    const std::vector<double> shifted = PeakCentred(response, fftSize);
    const Util::CancelToken running;
    CAnalysis::Spectrogram(shifted.data(), out.data(), fftSize, int(response.size()), spectra, spectrumStep, Fs,
                           window, bins, running);
}

void LowFrequencyRanges(const std::vector<double>& levels, int bins, CPlotGraph::Range& data,
                        CPlotGraph::Range& view)
{
    bins = std::clamp(bins, 0, int(levels.size()));
    data[CPlotGraph::XMin] = 0.0;
    data[CPlotGraph::XMax] = highestFrequency;
    LevelLimits(levels.data(), bins, data[CPlotGraph::YMin], data[CPlotGraph::YMax]);
    view = data;
    view[CPlotGraph::YMin] = FloorTo5(data[CPlotGraph::YMin]);
    view[CPlotGraph::YMax] = CeilTo5(data[CPlotGraph::YMax]);
}

void WaterfallRanges(const std::vector<double>& levels, int bins, CPlotGraph::Range& data, CPlotGraph::Range& view)
{
    bins = std::clamp(bins, 0, int(levels.size() / spectra));
    data[CPlotGraph::XMin] = 0.0;
    data[CPlotGraph::XMax] = highestFrequency;
    data[CPlotGraph::ZMin] = 0.0;
    data[CPlotGraph::ZMax] = waterfallTime;
    LevelLimits(levels.data(), spectra * bins, data[CPlotGraph::YMin], data[CPlotGraph::YMax]);
    view = data;
    if (bins > 0) {
        // The floor of the view lies 5 to 10 dB above the late noise.
        const int lastSix = 6 * bins;
        double late = 0.0;
        CAnalysis::Mean(late, levels.data() + std::size_t(spectra * bins - lastSix), lastSix);
        view[CPlotGraph::YMin] = (std::trunc(std::ceil(late / 5.0)) + 1.0) * 5.0;
    }
    view[CPlotGraph::YMax] = CeilTo5(data[CPlotGraph::YMax]);
}

}  // namespace Tulme::PlotResponses
