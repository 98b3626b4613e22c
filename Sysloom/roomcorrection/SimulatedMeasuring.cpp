#include "roomcorrection/SimulatedMeasuring.h"

#include <mutex>

namespace Simulation {

namespace {

std::mutex controllerMutex;
std::unique_ptr<MeasuringController> controller;

}  // namespace

MeasuringController::MeasuringController(const std::string& identity, bool hovan, bool realTime)
    : identity(identity), hovan(hovan), product(identity + "\rS/N 10001"),
      loader(product, BootLoader::ForModel(identity)), room(product, loader, hovan, MadeUpRoom())
{
    if (realTime)
        product.RunInRealTime();
}

RoomProduct::Room MeasuringController::MadeUpRoom()
{
    RoomProduct::Room room;
    // Two long low modes the profiles cut, and shorter ones above them.
    room.modes = {{42.0, 1.3, 0.4}, {68.0, 1.0, 0.3}, {115.0, 0.5, 0.25}, {160.0, 0.3, 0.2}};
    // Quiet enough that its responses keep within the range the document
    // saves samples in.
    room.level = 0.3;
    return room;
}

MeasuringController& SimulatedMeasuringController(const std::string& identity, bool hovan)
{
    std::lock_guard lock(controllerMutex);
    if (!controller || controller->Identity() != identity || controller->IsHovan() != hovan) {
        controller.reset();
        controller = std::make_unique<MeasuringController>(identity, hovan, true);
    }
    return *controller;
}

void ReplaceSimulatedMeasuringController(std::unique_ptr<MeasuringController> replacement)
{
    std::lock_guard lock(controllerMutex);
    controller = std::move(replacement);
}

}  // namespace Simulation
