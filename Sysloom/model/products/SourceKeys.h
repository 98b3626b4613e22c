#pragma once

// The keys of the system remote as the model names them.

#include "model/products/SystemState.h"

// The default legend of each source key; key 12 (no source) has the empty one.
inline constexpr const char* DefaultSourceLegends[kSourceKeyCount + 1] = {
    "CD", "Radio", "Aux", "TV", "Tape", "Sat", "Disc", "Cable", "DVD", "VCR1", "VCR2", "Game", ""};

// The number printed on the remote for each source key.
inline constexpr int SourceKeyNumbers[kSourceKeyCount] = {1, 2, 4, 7, 6, 9, 5, 8, 3, 10, 11, 12};
