// The soft-key functions: the twelve source-select keys, then the function keys.
// The halves of an adjustment pair stand side by side, the left half first.

#include "catalogues/CatalogueData.h"

namespace {

const std::uint8_t kSourceKeyCodes[] = {107, 108, 114, 115, 109, 110, 117, 111, 116, 112, 113, 76};

const FunctionKeySpec kFunctionKeys[] = {
    {"Source", "", 34, 0x280},
    {"Zone2", "", 56, 0x080},
    {"Zone3", "", 57, 0x180},
    {"DSP", "", 93, 0x180},
    {"- Bri", "Adjust brightness", 19, 0x2D0},
    {"ght +", "Adjust brightness", 18, 0x2E0},
    {"L Bal", "Adjust balance", 27, 0x2D0},
    {"ance R", "Adjust balance", 26, 0x2E0},
    {"- Ba", "Adjust bass", 23, 0x1D0},
    {"ss +", "Adjust bass", 22, 0x1E0},
    {"- Tre", "Adjust treble", 25, 0x1D0},
    {"ble +", "Adjust treble", 24, 0x1E0},
    {"- Surr", "Adjust surround", 65, 0x1D0},
    {"ound +", "Adjust surround", 66, 0x1E0},
    {"- Dep", "Adjust depth", 31, 0x1D0},
    {"th +", "Adjust depth", 30, 0x1E0},
    {"- Cen", "Adjust centre", 88, 0x1D0},
    {"tre +", "Adjust centre", 89, 0x1E0},
    {"Spkr", "Turn speakers on/off", 230, 0x480},
};

}  // namespace

std::span<const std::uint8_t> SourceKeyCodes()
{
    return kSourceKeyCodes;
}

std::span<const FunctionKeySpec> FunctionKeyRows()
{
    return kFunctionKeys;
}
