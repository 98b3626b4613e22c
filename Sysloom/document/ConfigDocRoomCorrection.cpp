// The room-correction preconditions the document keeps: which card takes the
// microphone, on which of its inputs, and with what sensitivity.

#include "document/ConfigDoc.h"

#include "model/items/EnumItem.h"
#include "model/items/EnumItemType.h"
#include "model/items/FolderItem.h"
#include "model/items/Item.h"
#include "model/products/PresetProduct.h"
#include "model/products/ModelPrompt.h"
#include "model/products/Typeable.h"
#include "model/products/ModelRoomCorrection.h"
#include "model/products/Product.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "model/products/ProgramSettings.h"

namespace {

// The microphone input of a controller that measures through its own input.
constexpr int kBuiltInMicInput = 7;

// Returns the setting object rather than its value, so GetMicrophoneSensitivity can compare the
// stored number with the default and SetMicrophoneSensitivity can write through the same
// reference.
const WinUtil::CSetting<int>& MicSensitivity(bool hovan)
{
    return hovan ? ProgramSettings::HovanMicSensitivity : ProgramSettings::TavinMicSensitivity;
}

// With no controller the answer is false, so callers take their non-Tavin branch:
// CanUseRoomCorrection then returns true and CheckRoomCorrectionCards selects the last table row.
bool ControllerIsTavin()
{
    const CProduct* controller = GetFirstProduct();
    return controller && controller->IsTavin();
}

bool ControllerIsHovan()
{
    const CProduct* controller = GetFirstProduct();
    return controller && controller->IsHovanFamily();
}

const CCardContainer* ControllerCards()
{
    const CProduct* controller = GetFirstProduct();
    return controller ? controller->GetCardContainer() : nullptr;
}

// The controller's fitted card of the type and instance (-1: any).
const CCard* FittedCard(const CCardType* type, int instance = -1)
{
    const CCardContainer* cards = ControllerCards();
    // A null type finds nothing, which lets CheckRoomCorrectionCards pass a measurementCard that
    // was never chosen.
    return cards && type ? cards->FindCard(type, instance) : nullptr;
}

bool HasCard(const CCardType* card)
{
    return FittedCard(card) != nullptr;
}

// An answer of OK may be remembered, Cancel never.
bool AskGoOn(const char* text, const char* caption)
{
    const unsigned style = WinUtil::MB_OKCANCEL | WinUtil::MB_ICONEXCLAMATION;
    // The last argument has one bit per answer ID that must not be remembered. Any answer other
    // than Cancel counts as going on.
    return GetModelPrompt().AskRemembered(text, caption, style, 1u << WinUtil::IDCANCEL) != WinUtil::IDCANCEL;
}

}  // namespace

// The first row with this type wins and is returned as a copy; a type outside the table gives
// nullopt.
std::optional<MeasurementCardRow> CConfigDoc::FindRoomCorrectionCard(const CCardType* cardType)
{
    for (const MeasurementCardRow& row : MeasurementCardRows())
        if (row.cardType == cardType)
            return row;
    return std::nullopt;
}

void CConfigDoc::ResetRoomCorrection()
{
    roomCorrectionReset = true;
    // The cast also gives null when there is no controller, so the product's profiles are skipped
    // while the model's room correction is still reset.
    if (auto* typeable = dynamic_cast<CTypeable*>(GetFirstProduct()))
        typeable->ResetRoomProfiles();
    GetModelRoomCorrection().Reset();
}

// Settles measurementCard, its instance and the microphone connection together. False means the
// user cancelled, and then none of the three has been changed.
bool CConfigDoc::CheckRoomCorrectionCards(bool ask)
{
    const MeasurementCardTable rows = MeasurementCardRows();
    if (!ControllerIsTavin()) {
        // Depends on the table order: the last row stands for controllers that are not Tavin, and
        // no check is made that such a card is fitted.
        measurementCard = rows.back().cardType;
        measurementCardInstance = 0;
        CConfigDoc::GetMicConnection() = kBuiltInMicInput;
        return true;
    }
    const CCard* candidate = nullptr;
    // The first row with a fitted card wins, so the table order is the order of preference.
    for (const MeasurementCardRow& row : rows)
        if (!candidate)
            candidate = FittedCard(row.cardType);
    if (ask) {
        if (!candidate) {
            if (!AskGoOn("No analogue input cards are present.\nIt will not be possible to carry out room correction.",
                         "No Input Cards"))
                return false;
        } else if (!HasCard(MarnelCard())) {
            if (!AskGoOn("No Marnel card is present.\nIt will not be possible to carry out room correction.",
                         "No Marnel Card"))
                return false;
        }
    }
    // A choice that is still fitted is kept along with its microphone connection, even when a card
    // earlier in the table is now present.
    if (FittedCard(measurementCard, measurementCardInstance))
        return true;
    measurementCard = candidate ? candidate->GetType() : nullptr;
    measurementCardInstance = candidate ? candidate->GetInstance() : 0;
    // The old index counted the connectors of the previous card, so it starts again at the first
    // one.
    CConfigDoc::GetMicConnection() = 0;
    return true;
}

bool CConfigDoc::CanUseRoomCorrection() const
{
    if (!ControllerIsTavin())
        return true;
    // One audio input on any fitted card is enough, but a Marnel card must be present as well.
    bool analogueInput = false;
    if (const CCardContainer* cards = ControllerCards())
        for (const CCardContainer::CardInfo& info : cards->GetCards())
            for (const CConnection* connector : info.card->GetConnections())
                analogueInput = analogueInput || (connector->IsInput() && connector->IsAudioKind());
    return analogueInput && HasCard(MarnelCard());
}

int CConfigDoc::GetMeasurementInputNumber() const
{
    if (ControllerIsHovan())
        return kBuiltInMicInput;
    if (!measurementCard)
        return 0;
    // The stored index reaches only the card's own connectors.
    const CConnections& connectors = measurementCard->GetConnectors();
    // The setting holds a position in the connector list, while the result is that connector's own
    // number. Index 7 on a card with two connectors falls back to the first connector's number,
    // and a card with none gives 0.
    const int index = CConfigDoc::GetMicConnection();
    if (index < 0 || index >= connectors.GetCount())
        return connectors.empty() ? 0 : connectors.front()->GetConnectorNumber();
    return connectors[static_cast<std::size_t>(index)]->GetConnectorNumber();
}

int CConfigDoc::GetMicrophoneSensitivity() const
{
    const bool hovan = ControllerIsHovan();
    // Tied to the fifth table row: moving rows changes which card has the fixed sensitivity of 3.
    const bool fixedCard = measurementCard && measurementCard == MeasurementCardRows()[4].cardType;
    const WinUtil::CSetting<int>& setting = MicSensitivity(hovan);
    const int stored = setting();
    // A stored value equal to the default counts as not chosen, so the result is then 3 for a
    // Hovan controller or the fixed card and 1 otherwise. Any other stored value is returned as it
    // is, except that the fixed card still gives 3.
    if (stored != setting.Default())
        return fixedCard ? 3 : stored;
    return hovan || fixedCard ? 3 : 1;
}

void CConfigDoc::SetMicrophoneSensitivity(int value)
{
    MicSensitivity(ControllerIsHovan())() = value;
}

// Returns a reference to the program setting itself, so assigning to the result changes the
// setting.
int& CConfigDoc::GetMicConnection()
{
    return ProgramSettings::MicConnection();
}

int& CConfigDoc::GetRetries()
{
    return ProgramSettings::MeasurementRetries();
}

void CConfigDoc::ApplyRoomProfiles()
{
    // The zero mask passed with this style lets both Yes and No be remembered.
    const unsigned style = WinUtil::MB_YESNO | WinUtil::MB_ICONQUESTION;
    if (GetModelPrompt().AskRemembered("Do you wish to apply the profiles you have created to all presets?\n"
                                       "If you choose Yes, each preset will be assigned the last profile valid for "
                                       "its DSP mode.",
                                       "Apply Room Profiles", style, 0) != WinUtil::IDYES)
        return;
    auto* presets = dynamic_cast<CPresetProduct*>(GetFirstProduct());
    if (!presets)
        return;
    for (int position = 0; position < presets->GetPresetCount(); ++position) {
        CItem* preset = presets->GetPreset(position);
        // Hidden presets and those without the item are passed over and keep their value.
        CItem* profile = preset && preset->IsVisible() ? preset->Find("RC profile") : nullptr;
        CEnumItem* choice = profile ? profile->AsEnum() : nullptr;
        const auto* type = choice ? dynamic_cast<const CEnumItemType*>(choice->GetType()) : nullptr;
        // The last choice is taken, so four choices select index 3; a list with a single choice is
        // left alone.
        if (type && type->GetChoiceCount() > 1)
            choice->SetValue(type->GetValue(type->GetChoiceCount() - 1));
    }
}
