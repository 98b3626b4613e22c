#pragma once

// The tests' products run the program's own simulated boot loader.

#include "comms/SimulatedBootLoader.h"
#include "support/serial/SimulatedProduct.h"

namespace TestSupport {
using Simulation::BootLoader;
}  // namespace TestSupport
