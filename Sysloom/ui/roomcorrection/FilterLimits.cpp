/*
 * Turns the bandwidth limits into bounds for gain and width, and stores both with their derived
 * values, leaving range checks to the caller.
 */
#include "ui/roomcorrection/FilterLimits.h"

#include "roomcorrection/Biquad.h"

#include <cmath>
#include <numbers>

namespace Tulme::FilterLimits {

double LowestGain(double Fp)
{
    // A cut narrows Fr and widens Fe, and the limit reached first counts: Fp 4 stops at Fe 25.5,
    // about -32.2 dB, Fp 1 at Fr 0.1, -40 dB.
    if (highestBandwidth < Fp * Fp / lowestBandwidth)
        return 40.0 * std::log10(Fp / highestBandwidth);
    return 40.0 * std::log10(lowestBandwidth / Fp);
}

double LowestWidth(double G)
{
    return lowestBandwidth * std::pow(10.0, -G / 40.0);
}

double HighestWidth(double G)
{
    return highestBandwidth * std::pow(10.0, G / 40.0);
}

void Store(CBiquad& filter, double G, double Fp)
{
    filter.G = G;
    filter.Fp = Fp;
    filter.Fr = Fp * std::pow(10.0, G / 40.0);
    filter.Fe = Fp * std::pow(10.0, -G / 40.0);
    filter.RT60 = filter.Fr != 0.0 ? 6.91 / (std::numbers::pi * filter.Fr) : 0.0;
    filter.TRT60 = filter.Fe != 0.0 ? 6.91 / (std::numbers::pi * filter.Fe) : 0.0;
}

}  // namespace Tulme::FilterLimits
