#pragma once

// The tests' rooms are made as the program's simulated product makes its own.

#include "roomcorrection/SyntheticRoom.h"

namespace TestSupport {
using Simulation::Mode;
using Simulation::SyntheticResponse;
}  // namespace TestSupport
