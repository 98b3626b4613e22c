#pragma once

// Impulse responses of a made-up room: decaying sinusoids (modes) and a noise
// floor, as the measurement run would record them.

#include <vector>

namespace Simulation {

struct Mode {
    double frequency;  // Hz
    double rt60;       // seconds for the mode to fall by 60 dB
    double amplitude = 0.4;
};

// n samples at Fs of the modes plus noise `noiseDb` below full scale (0: none),
// drawn from a generator seeded with `seed`.
std::vector<double> SyntheticResponse(const std::vector<Mode>& modes, double Fs, int n = 16384,
                                      double noiseDb = 60.0, unsigned seed = 1);

}  // namespace Simulation
