#pragma once

// The program's own settings, kept under its name between runs: each name and
// default lives here once. A setting is made with its default when missing,
// loaded the first time it is asked for and saved when the program ends.

#include "foundation/String.h"

namespace ProgramSettings {

bool& CheckPort();                  // "Options"/"Check Port": scan the ports at start
int& TransferRate();                // "Options"/"Transfer rate"
Util::String& CommsPort();          // "Options"/"Comms Port": the port of the last run
bool& AutoToolTip();                // "Options"/"AutoToolTip": hover help
int& PacketDelay();                 // "Options"/"Packet Delay", milliseconds
bool& FollowDocument();             // "Orvane"/"Follow Document"
bool& UseOvfs();                    // "Internal"/"Use OVFs"
Util::String& OvfFile();            // "Internal"/"OVFFile"
Util::String& SimulatedProduct();   // "Internal"/"Simulated Product"
int& DefinitionCacheMegabytes();    // "Internal"/"Definition Cache MB": the definition caches' budget

}  // namespace ProgramSettings
