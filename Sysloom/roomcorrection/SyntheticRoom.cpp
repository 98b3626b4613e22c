/*
 * Builds an impulse response by summing one decaying cosine per mode and then adding seeded
 * Gaussian noise to every sample.
 */
#include "roomcorrection/SyntheticRoom.h"

#include <cmath>
#include <numbers>
#include <random>

namespace Simulation {

std::vector<double> SyntheticResponse(const std::vector<Mode>& modes, double Fs, int n, double noiseDb, unsigned seed)
{
    std::vector<double> samples(n, 0.0);
    for (const Mode& mode : modes) {
        // e^(-t/tau) falls 60 dB in 3 ln(10) tau.
        const double tau = mode.rt60 / (3.0 * std::log(10.0));
        for (int i = 0; i < n; ++i) {
            const double t = i / Fs;
            // A cosine, so each mode starts at its full amplitude at t = 0.
            samples[i] += mode.amplitude * std::exp(-t / tau) * std::cos(2.0 * std::numbers::pi * mode.frequency * t);
        }
    }
    if (noiseDb > 0.0) {
        std::mt19937 generator(seed);
        // The level sets the standard deviation: 60 dB gives 0.001.
        std::normal_distribution<double> noise(0.0, std::pow(10.0, -noiseDb / 20.0));
        for (double& sample : samples)
            sample += noise(generator);
    }
    return samples;
}

}  // namespace Simulation
