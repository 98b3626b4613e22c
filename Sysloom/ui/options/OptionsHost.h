#pragma once

// What the options sheet asks of the program that shows it: applying the
// simulated product of developer mode at once, which model numbers the
// simulation knows the memory of, and the room-correction preferences page
// when the system can use room correction. The program installs it once at
// start; without one the developer page applies nothing, knows no model and
// the sheet has no room-correction page.

#include <functional>

namespace MFCUtil {
class CPropertyPageBase;
class CPropertySheetBase;
}  // namespace MFCUtil

struct OptionsHost {
    std::function<void()> applySimulatedProduct;
    std::function<bool(int modelNumber)> isSimulatedModel;
    // The preferences page for the sheet, or null when room correction does
    // not apply to the current system.
    std::function<MFCUtil::CPropertyPageBase*(MFCUtil::CPropertySheetBase* sheet)> makeRoomCorrectionPage;
};

void SetOptionsHost(OptionsHost host);
const OptionsHost& GetOptionsHost();
