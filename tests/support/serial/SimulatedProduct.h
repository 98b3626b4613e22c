#pragma once

// The tests talk to the program's own product on a pseudo-terminal.

#include "platform/SimulatedProduct.h"

namespace TestSupport {
using Platform::SimulatedProduct;
}  // namespace TestSupport
