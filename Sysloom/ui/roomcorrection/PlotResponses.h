#pragma once

// The numbers behind a measurement's plots, without windows: a channel's
// impulse response after a profile's filters, its low-frequency response
// (about 0 to 250 Hz) and a waterfall of 60 spectra 25 ms apart, each spectrum
// taken with the response's peak moved to the middle of the transform, and the
// level ranges the plots start with.

#include "ui/roomcorrection/PlotGraph.h"

#include <vector>

namespace Tulme {

class CProfile;

namespace PlotResponses {

inline constexpr int spectra = 60;
inline constexpr double spectrumStep = 0.025;  // s
inline constexpr double highestFrequency = 250.0;
inline constexpr double waterfallTime = 1.5;  // s
inline constexpr int window = 1;               // Hann

// 2^(ceil(log2 n) - 3); previous when that exponent is below 3.
int FftSize(int n, int previous);
// The bins shown: trunc(N x 251 / Fs).
int Bins(int fftSize, double Fs);

// The raw response after each of the profile's filters on the channel, in
// list order; a copy without a profile or filters.
void Filter(std::vector<double>& out, const double* raw, int n, double Fs, const CProfile* profile, int channel);
// The levels in dB of the first `bins` bins (out holds fftSize levels).
void LowFrequencyResponse(std::vector<double>& out, const std::vector<double>& response, int fftSize);
// 60 spectra of `bins` levels, one after another.
void Waterfall(std::vector<double>& out, const std::vector<double>& response, int fftSize, double Fs, int bins);

// The data and view ranges a plot of the levels starts with.
void LowFrequencyRanges(const std::vector<double>& levels, int bins, CPlotGraph::Range& data,
                        CPlotGraph::Range& view);
void WaterfallRanges(const std::vector<double>& levels, int bins, CPlotGraph::Range& data, CPlotGraph::Range& view);

}  // namespace PlotResponses
}  // namespace Tulme
