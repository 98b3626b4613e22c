// The loudspeaker layout that room-correction data was made for: the
// document remembers it, and a changed layout drops the measurements and
// profiles, after asking when there are any.

#include "document/ConfigDoc.h"

#include "foundation/Stream.h"
#include "model/items/Item.h"
#include "model/products/ModelPrompt.h"
#include "model/products/ModelRoomCorrection.h"
#include "model/products/ModelApplication.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/system/BassConfig.h"
#include "model/system/SpeakerType.h"

#include <cctype>
#include <charconv>

namespace {

using Position = CSpeakerType::SpeakerPosition;

// The configuration a new record starts with, before it is filled.
constexpr CConfigDoc::SpeakerLayout::Bass kUnfilledBass{3, 12};

// Looks at every entry of both places, so a loudspeaker or a subwoofer at one side is enough;
// empty places are null.
bool StandsAt(Position first, Position second)
{
    for (Position at : {first, second})
        for (const CProduct* product : SpeakerTable()[at])
            if (product)
                return true;
    return false;
}

// The number the text begins with; 0 when it begins with no digit.
int LeadingNumber(const Util::String& text)
{
    int value = 0;
    // The digit test turns away a minus sign, which from_chars would accept, so the result is not
    // negative. Reading stops at the first other character: "80 Hz" gives 80, "Off" gives 0, and a
    // number too large for an int leaves 0.
    if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0])))
        std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The crossover item's number; the value kept when the definition lacks it.
void ReadCrossover(const CProduct& controller, CItem* outputs, const char* name, int& value)
{
    CItem* item = outputs ? outputs->Find(name) : nullptr;
    if (item) {
        value = LeadingNumber(item->GetText());
        return;
    }
    if (GetModelApplication().IsDeveloperMode())
        Util::GetTraceStream().Printf("Definition of \"%s\" has no item \"Outputs\\%s\"; the crossover is not read\n",
                                      controller.GetName().c_str(), name);
}

}  // namespace

void CConfigDoc::GetSpeakerLayout(SpeakerLayout& layout) const
{
    // The bass records are filled before the controller is looked at, so they are read even when
    // no controller fits and the function returns early. The other fields then keep what the
    // caller put in them.
    for (int n = 0; n < CBassConfig::kLayoutCount; ++n)
        layout.bass[n] = {CBassConfig::Get(n).GetLayout(), CBassConfig::Get(n).GetRow()};
    const CProduct* controller = GetFirstProduct();
    if (!controller || !(controller->IsTavin() || controller->IsHovanFamily()))
        return;
    CItem* root = controller->GetRootItem();
    CItem* outputs = root ? root->Find("Outputs") : nullptr;
    ReadCrossover(*controller, outputs, "Crossover (Music)", layout.crossoverMusic);
    ReadCrossover(*controller, outputs, "Crossover (Logic)", layout.crossoverLogic);
    ReadCrossover(*controller, outputs, "Crossover (5.1)", layout.crossover51);
    layout.sidesExist = StandsAt(Position::SideLeft, Position::SideRight);
    // A size counts only while loudspeakers stand there; otherwise a size setting left over from
    // removed ones would pass for a changed layout.
    layout.sidesLarge = layout.sidesExist && CBassConfig::AreSidesLarge();
    layout.rearsExist = StandsAt(Position::RearLeft, Position::RearRight);
    layout.rearsLarge = layout.rearsExist && CBassConfig::AreRearsLarge();
}

void CConfigDoc::SaveSpeakerLayout()
{
    GetSpeakerLayout(speakerLayout);
}

// Returns false only when the user cancels. The remembered layout is then untouched, so the next
// call finds the same difference and can ask again.
bool CConfigDoc::CheckSpeakerLayoutChange(bool ask)
{
    SpeakerLayout current;
    for (SpeakerLayout::Bass& bass : current.bass)
        bass = kUnfilledBass;
    GetSpeakerLayout(current);
    const CProduct* controller = GetFirstProduct();
    // Without a controller that has room correction, a difference is passed over and the
    // remembered layout stays as it was.
    if (!controller || !controller->HasTypeFlag(TypeFlags::RoomCorrection) || current == speakerLayout)
        return true;
    IModelRoomCorrection& roomCorrection = GetModelRoomCorrection();
    if (ask && roomCorrection.GetMeasurementCount() + roomCorrection.GetProfileCount() > 0) {
        // One bit for each answer code: Cancel is kept out of the remembered answers, since a
        // remembered one would refuse later changes without asking.
        const unsigned neverRemember = 1u << WinUtil::IDCANCEL;
        const int answer = GetModelPrompt().AskRemembered(
            "The speaker layout has changed.\nIf you continue, room correction measurements and profiles will be lost.",
            "Speaker Layout Changed", WinUtil::MB_OKCANCEL, neverRemember);
        if (answer == WinUtil::IDCANCEL)
            return false;
    }
    // Reached when the user agreed, when there was nothing to lose or when the caller did not want
    // to ask. The new layout is stored before the room correction layouts are built again.
    SetRoomCorrectionReset(true);
    ResetRoomCorrection();
    speakerLayout = current;
    roomCorrection.BuildLayouts();
    return true;
}
