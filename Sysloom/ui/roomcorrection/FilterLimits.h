#pragma once

// The limits of a correction filter edited by hand. Its mode bandwidth Fr and
// equalised bandwidth Fe must lie within 0.1 .. 25.5 Hz; with gain G (dB) and
// filter bandwidth Fp, Fr = Fp 10^(G/40) and Fe = Fp 10^(-G/40), so a gain
// allows a range of bandwidths and a bandwidth a range of gains.

namespace Tulme {

class CBiquad;

namespace FilterLimits {

inline constexpr double lowestBandwidth = 0.1;
inline constexpr double highestBandwidth = 25.5;
inline constexpr int lowestFrequency = 15;
inline constexpr int highestFrequency = 250;

// The lowest gain the bandwidth allows (the highest is 0 dB).
double LowestGain(double Fp);
// The bandwidths the gain allows.
double LowestWidth(double G);
double HighestWidth(double G);
// Stores G and Fp with the values that follow from them: Fr, Fe, RT60 and TRT60.
void Store(CBiquad& filter, double G, double Fp);

}  // namespace FilterLimits
}  // namespace Tulme
