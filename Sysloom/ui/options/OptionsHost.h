#pragma once

// What the options sheet asks of the program that shows it: applying the
// simulated product of developer mode at once, which model numbers the
// simulation knows the memory of, and whether the current system can use room
// correction. The program installs it once at start; without one the developer
// page applies nothing, knows no model and the sheet has no room-correction
// page.

#include <functional>

namespace MFCUtil {
class CPropertyPageBase;
class CPropertySheetBase;
}  // namespace MFCUtil

struct OptionsHost {
    std::function<void()> applySimulatedProduct;
    std::function<bool(int modelNumber)> isSimulatedModel;
    std::function<bool()> canUseRoomCorrection;
};

void SetOptionsHost(OptionsHost host);
const OptionsHost& GetOptionsHost();

// The room-correction preferences page: the room-correction windows register
// how it is made; the sheet shows it, fourth, while the system can use room
// correction. Null takes it away.
using OptionsPageFactory = std::function<MFCUtil::CPropertyPageBase*(MFCUtil::CPropertySheetBase* sheet)>;
void RegisterRoomCorrectionPreferences(OptionsPageFactory factory);
const OptionsPageFactory& GetRoomCorrectionPreferences();
