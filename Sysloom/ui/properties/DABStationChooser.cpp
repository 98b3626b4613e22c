/*
 * Keeps a single unowned chooser pointer; a later registration replaces the earlier one.
 */
#include "ui/properties/DABStationChooser.h"

namespace {

IDABStationChooser* registeredChooser = nullptr;

}  // namespace

void SetDABStationChooser(IDABStationChooser* chooser)
{
    registeredChooser = chooser;
}

IDABStationChooser* GetDABStationChooser()
{
    return registeredChooser;
}
