#pragma once

// What each command the link sends does to the product: it reads it, changes
// it, or neither (a reset into one of its modes and the way back). The link
// notes every change in the run's record of changes (Util::ChangeRecord) as
// the product takes the command, told as the user reads it when a stopped
// run ends: what was changed and what to do.

#include "foundation/ProductID.h"
#include "foundation/String.h"

#include <optional>
#include <string>

namespace ProductCommands {

enum class Effect { Reads, Changes, Neither };

struct Change {
    std::string kind;
    Util::String told;
};

// The numbered commands of the maintenance protocol: the link sends each by
// its name, and the number is what goes on the wire.
enum MaintenanceCommand : int {
    legacyFetchCommand = 0,
    reservedCommand = 1,
    identifyCommand = 2,
    changeBaudCommand = 3,
    enterMaintenanceCommand = 4,
    leaveMaintenanceCommand = 5,
    enterMeasurementCommand = 6,
    eraseCommand = 7,
    readCommand = 8,
    writeCommand = 9,
};
Effect EffectOf(MaintenanceCommand command);
// The command's name as the serial log traces it ("Read memory").
const char* NameOf(MaintenanceCommand command);

// What a text line (without its carriage return) does to a product that runs
// its text firmware, judged with the answer read for it (null when none was):
// a product that refuses a line answers "Error", and one that must say that
// it took a line ("!C") took none that it said nothing to.
Effect EffectOf(const Util::String& line, const Util::String* answer);
// The change the line made, for a line that changes the product; the product
// connected names the type a "TY" switched to as the user knows it.
std::optional<Change> ChangeOf(const Util::String& line, const Util::String* answer, const Util::ProductID& product);

// A write into the product's memory: an erase, a block it took, a setting
// sent as text.
Change MemoryWritten();
// A controller that went into calibration mode (it took "!C", or a key of
// the remote while there).
Change CalibrationModeEntered();

}  // namespace ProductCommands
