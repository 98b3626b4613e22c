/*
 * Carries the behaviour shared by controllers with built-in cards: refitting them on a change of
 * type, checking the cable before a fetch or store, and setting items from what the outputs feed.
 * AddStandardCards of the derived model supplies the card set. The output items are worked out
 * from the first linked product, so they follow the current connections each time the derived
 * model asks.
 */
#include "model/products/families/MirtaFamily.h"

#include "catalogues/Roles.h"
#include "foundation/Exception.h"
#include "model/items/Item.h"
#include "model/products/families/FirstLink.h"
#include "model/products/ProductLink.h"
#include "model/system/Card.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"

#include <optional>

namespace {

// What a linked output feeding the product decides for "Analogue output";
// none when it is passed over.
std::optional<bool> DecideAnalogueOutput(const CConnection& output, const CProduct* fed)
{
    if (!fed)
        return std::nullopt;
    if (output.IsAudioKind())
        return fed->IsAmplifier() || fed->IsSpeaker();
    if (output.IsDigitalAudioKind() && fed->IsSpeaker())
        return false;
    return std::nullopt;
}

}  // namespace

CMirtaFamily::CMirtaFamily(const CProductType* type, const char* modelName)
    : CProduct(type, kImageSize), CCardContainer(this), CTypeable(this), modelName(modelName)
{
}

void CMirtaFamily::SetType(const CProductType* newType)
{
    // The type must change before the cards are refitted, since the standard set depends on it.
    // The old cards go first so that none are left from the former variant.
    CProduct::SetType(newType);
    RemoveAllCards();
    AddStandardCards();
}

void CMirtaFamily::Fetch(int share)
{
    // The link answers for the card the cable is plugged into: the DVD
    // controller card says "Micro", and no settings move through it.
    if (GetProductLink().GetProductID().GetProperties().count("Micro") > 0)
        throw Util::Exception(Util::String::Format("The serial cable is connected to the %s %s card. Please connect "
                                                   "the serial cable to the %s card and retry.",
                                                   modelName, CardRoles::DvdController38()->GetCode().c_str(),
                                                   CardRoles::ComputerKalvo()->GetCode().c_str())
                                  .c_str());
    CProduct::Fetch(share);
}

CProduct::StoreWrites CMirtaFamily::PrepareStore(int share)
{
    // Only the cable check and the base fetch are wanted here; the empty result means there are no
    // settings to write.
    Fetch(share);
    return {};
}

void CMirtaFamily::AddCards(std::initializer_list<const CCardType*> types)
{
    for (const CCardType* type : types)
        AddCard(type, -1);
}

void CMirtaFamily::ApplyKestraItems(std::initializer_list<const CCardType*> digitalOutputCards)
{
    // The order of the types decides when several are fitted: the first type with a fitted card
    // wins.
    const CCard* card = nullptr;
    for (const CCardType* type : digitalOutputCards)
        if (!card)
            card = FindCard(type);
    if (!card)
        return;
    const char* const names[] = {"Kestra (main)", "Kestra (aux)"};
    const CConnections& outputs = card->GetConnections();
    for (std::size_t i = 0; i < 2 && i < outputs.size(); ++i) {
        CItem* item = GetItem(names[i]);
        if (!item)
            continue;
        const CProduct* fed = FirstLinkedProduct(outputs[i]);
        if (!fed) {
            item->SetWritable(true);
            continue;
        }
        bool kestra = fed->HasFixedConnectors();
        // A loudspeaker is judged by its link to the controller, other products by their fixed
        // connectors.
        if (const auto* speaker = dynamic_cast<const CSpeaker*>(fed))
            kestra = speaker->IsConnectedToController(0);
        item->SetValue(kestra ? 1 : 0);
        item->SetWritable(false);
    }
}

void CMirtaFamily::SetAnalogueOutputItem(std::optional<bool> analogueOutput)
{
    CItem* item = GetItem("Analogue output");
    if (!item)
        return;
    if (!analogueOutput) {
        item->SetDerivedFrom({});
        return;
    }
    SetDerivedValue(item, *analogueOutput ? 1 : 0,
                    "The program sets this value from what the product's first linked output feeds.");
}

void CMirtaFamily::ApplyDecidedAnalogueOutput()
{
    for (const CConnection* output : GetConnections()) {
        if (!output->IsOutput() || !output->IsConnected())
            continue;
        // The first decision ends the search. If output 1 is a digital link to an amplifier and
        // output 2 an analogue link to a loudspeaker, the first is passed over and the second sets
        // 1.
        if (const std::optional<bool> decided = DecideAnalogueOutput(*output, FirstLinkedProduct(output))) {
            SetAnalogueOutputItem(decided);
            UpdateSetupMenus(*decided);
            return;
        }
    }
    // No decision also leaves the setup menus untouched.
    SetAnalogueOutputItem(std::nullopt);
}
