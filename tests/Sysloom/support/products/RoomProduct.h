#pragma once

// The tests measure against the program's own simulated room-measuring controller.

#include "BootLoader.h"
#include "SyntheticRoom.h"
#include "roomcorrection/SimulatedRoomProduct.h"
#include "support/serial/SimulatedProduct.h"

namespace TestSupport {
using Simulation::RoomProduct;
}  // namespace TestSupport
