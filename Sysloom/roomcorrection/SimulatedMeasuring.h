#pragma once

// Developer mode's simulated product as a room-correction run meets it: a
// controller with its boot loader on a pseudo-terminal that measures a made-up
// room, so that the whole room-correction page can be tried without hardware.
// One controller serves the process; it is made on first use and follows the
// system clock.

#include "roomcorrection/SimulatedRoomProduct.h"

#include <memory>
#include <string>

namespace Simulation {

class MeasuringController {
public:
    // identity: the model name the product answers "ID" with; hovan: the DSP
    // of the Hovan family (see RoomProduct).
    MeasuringController(const std::string& identity, bool hovan, bool realTime);

    const std::string& Identity() const { return identity; }
    bool IsHovan() const { return hovan; }
    Platform::SimulatedProduct& Product() { return product; }
    BootLoader& Loader() { return loader; }
    RoomProduct& Room() { return room; }

    // The room it measures: a few modes of a living room's size.
    static RoomProduct::Room MadeUpRoom();

private:
    std::string identity;
    bool hovan;
    Platform::SimulatedProduct product;
    BootLoader loader;
    RoomProduct room;
};

// The process's controller for this product, made (or made anew for another
// product) on the system clock.
MeasuringController& SimulatedMeasuringController(const std::string& identity, bool hovan);
// Puts a controller in place of the process's one (null ends it): tests give
// it a clock of their own before anything talks to it.
void ReplaceSimulatedMeasuringController(std::unique_ptr<MeasuringController> controller);

}  // namespace Simulation
