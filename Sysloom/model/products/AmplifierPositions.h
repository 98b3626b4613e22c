#pragma once

// The loudspeaker positions an amplifier serves when it is wired to the
// controller by itself. Each position stands for itself and its mirror, so a
// list of left-hand positions describes channel pairs.

#include <vector>

class CProductType;

// The positions, in the order they are wired, for an amplifier of the type
// with the channel count. requested is the position of the loudspeaker that
// asked for the amplifier (10 for none); frontPairLinked tells whether the
// controller's first unbalanced analogue output is already linked.
std::vector<int> AmplifierPositions(int channels, const CProductType* type, int requested, bool frontPairLinked);
