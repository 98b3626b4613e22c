#pragma once

// Finding the room modes of one channel that ring longer than the target decay,
// and the values of the pole-zero section that corrects each. Frequencies are
// whole hertz; the per-hertz arrays (target curve, taken marks) hold 251 entries
// for 0..250 Hz. Taken marks: 0 free, 1 a filter sits within 2 Hz, -1 examined
// and rejected.

#include "roomcorrection/Analysis.h"

namespace Tulme {

inline constexpr int hertzCount = 251;

// Scores each row by how long it stays above a ladder of levels; false when
// the rows leave no ladder.
bool FindSmallerVal(double* scores, const CWaterfall& rows, int count, int frames, double rate);
// sqrt(magnitude x falling phase slope) of the first m bins of a 4096-point spectrum.
void ModalIndicator(double* out, const double* response, int size, int n, int m);
void PickModeCandidates(int* frequencies, int& count, const int* taken, const double* scores, int length);
void PickSpectrumPeaks(int* frequencies, int& count, const int* taken, const double* levels, int length, double margin,
                       bool thresholdSet, double threshold);
// The indices of the k largest values, largest first (the lower index among equals).
void RankDescending(int* indices, const double* values, int k, int length);
void FindLocalMaxima(int* indices, int& count, const double* values, int length);

// Selects at most filterLimit modes below upperLimit (Hz) whose decay exceeds
// the target by more than 10 ms, slowest first; corrected (optional) gets the
// response with every selected mode corrected.
void RoomCorrection(double* corrected, double* decayTimes, int* frequencies, int& found, double& threshold,
                    bool& thresholdSet, const double* response, int n, double Fs, int candidateLimit, int filterLimit,
                    const double* target, int window, int* taken, int upperLimit, const Util::CancelToken& running);

// Of the candidates and their decay times, the `limit` that exceed their
// target the most, when by more than 10 ms; marks the selected (1) and those
// within 10 ms of their target (-1) with 2 Hz on each side. Answers the count.
int SelectModes(double* decayTimes, int* frequencies, const int* candidates, const double* times, int candidateCount,
                int limit, const double* target, int* taken);

void ApplyModeCorrection(double* out, const double* in, int n, double Fs, double measuredDecay, double targetDecay,
                         double frequency);
double RT60Radius(double decayTime, double Fs);

// 6.91 / (pi t): the 3 dB bandwidth of a mode decaying in t seconds (its own inverse).
bool GetPoleBandwidth(double decayTime, double& bandwidth, int digits);
// 20 log10(a / b).
bool GetPoleGain(double a, double b, double& gain, int digits);
// sqrt(a b) in single precision.
bool GetPoleMean(double a, double b, double& mean);

// The values of the cut that gives a mode decaying in decayTime the target's
// decay. Fr is capped at 25.5 Hz, the most the product takes (decayTime then
// becomes 0.08626 s), and G and Fp follow the capped Fr: capping only moves Fr
// further below Fe, so it never changes which modes get a filter.
struct ModeFilter {
    double rt60 = 0, trt60 = 0, Fr = 0, Fe = 0, G = 0, Fp = 0;
};
inline constexpr double maxPoleBandwidth = 25.5;
// False (no filter) when the cut would be under 1 dB.
bool DesignModeFilter(double decayTime, double targetDecay, ModeFilter& filter);

}  // namespace Tulme
