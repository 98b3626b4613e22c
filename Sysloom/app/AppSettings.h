#pragma once

// The user settings the application keeps under its own name: each is loaded
// when registered (made with its default when missing) and saved when the
// program ends. Registered once, in this order, by the application object.

#include "foundation/String.h"
#include "foundation/Vector.h"

#include <array>

struct AppSettings {
    AppSettings();

    bool& checkPort;
    int& transferRate;
    Util::String& commsPort;
    bool& commsPortPicked;
    bool& autoToolTip;
    bool& followDocument;
    bool& useOvfs;
    Util::String& ovfFile;
    Util::String& simulatedProduct;
    // The diagram's colour table (ColourTable), registered in its place.
    std::array<int*, 40> colours;
    int& packetDelay;

    static constexpr int kColourCount = 40;
};

// The port the program starts with: the one the user chose, in the system's
// own form (TypedPortName), kept also while it is absent; with none chosen
// (the setting empty) the first port found, else "COM1". Earlier versions
// saved that "COM1" at every first start: unless `picked` says the user chose
// it, an absent "COM1" counts as none chosen.
Util::String ChooseStartPort(const Util::String& saved, bool picked, const Util::Vector<Util::String>& ports);

// The flash base and layout value of a simulated product's model number, by
// the groups of the maker's models; (0, 0) for a model outside them.
struct FlashGeometry {
    unsigned flashBase = 0;
    int flashLayout = 0;
};
FlashGeometry SimulatedFlashGeometry(int modelNumber);
