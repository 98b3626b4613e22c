#pragma once

// The seam through which a DAB frequency editor's "..." button opens the DAB
// station chooser. The chooser's own window registers itself here; until one
// is registered the button does nothing.

#include "foundation/String.h"

#include <cstdint>

class QWidget;

struct DABStation {
    int32_t frequency = 0;
    Util::String shortName;
    Util::String fullName;
};

class IDABStationChooser {
public:
    virtual ~IDABStationChooser() = default;
    // Runs the chooser modally over the owner; true with the station the user
    // confirmed, false when cancelled.
    virtual bool Choose(QWidget& owner, DABStation& station) = 0;
};

// Registers the chooser (null removes it); the caller keeps it alive.
void SetDABStationChooser(IDABStationChooser* chooser);
IDABStationChooser* GetDABStationChooser();
