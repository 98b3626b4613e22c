// The card sets that the Kalvo and Tavin insert dialogs fit: per model the
// minimal set and the two theatre set-ups, in the order of the dialogs'
// choices (Kalvo: digital, then analogue theatre; Tavin: analogue, then
// digital theatre), each a list of (card position, instance) pairs; and the
// Hovan choices that follow the USB audio question.
// Every card of a set is one its product takes, and the set lists the cards
// its cards need (the host card of the Tavin's analogue input cards), so the
// dialog fits what it lists; each card gets a slot of its own. The Kalvo's
// digital theatre feeds a surround controller through the digital output
// card; its analogue theatre, like each Tavin theatre, has analogue outputs
// for the fronts, the centre and the rears, so that a five-channel amplifier
// takes all of them. The Kalvo's slots leave room for eight cards of the
// analogue theatre only with one it already holds, its decoder.

#include "catalogues/CardRows.h"
#include "catalogues/CatalogueData.h"
#include "catalogues/Catalogues.h"
#include "catalogues/ProductRows.h"

namespace {

using namespace CardRow;
using CardSet = std::vector<std::pair<int, int>>;

const CardSet kKalvoSets[] = {
    {{Px12, 0}},
    {{Px12, 0}, {Digital42, 0}, {MultiDigital40, 0}, {TwoSlotDigitalOut, 0}, {Jumper16, 0}, {SlavePatch, 0}, {Hdmi, 0}},
    {{Px12, 0}, {Zqx, 0}, {Jumper16, 0}, {Jumper16, 1}, {MultiAnalogue0, 0}, {MultiDigital40, 0}, {SlavePatch, 0},
     {Hdmi, 0}},
};

const CardSet kTavinSets[] = {
    {{Dsp37, 0}, {Dsp52, 4}},
    {{Dsp37, 0}, {Dsp52, 4}, {Analogue4, 0}, {Jumper16, 0}, {Jumper16, 1}, {Balanced46, 0}, {SixAnalogueIn, 0},
     {MultiDigital40, 0}},
    {{Dsp37, 0}, {Dsp52, 4}, {Digital42, 0}, {MultiDigital40, 0}, {SixDigitalOut, 0}, {Jumper16, 0}, {ThreeOut96, 0},
     {Digital51, 0}},
};

std::vector<std::pair<const CCardType*, int>> Cards(const CardSet* sets, int configuration)
{
    std::vector<std::pair<const CCardType*, int>> cards;
    if (configuration < 0 || configuration > 2)
        return cards;
    for (const auto& [position, instance] : sets[configuration])
        cards.emplace_back(CardTypes()[position], instance);
    return cards;
}

}  // namespace

namespace ProductRoles {

const CProductType* HovanTessaroVariant()
{
    return ProductTypes()[ProductRow::HovanWithTessaro];
}

}  // namespace ProductRoles

namespace CardRoles {

std::vector<std::pair<const CCardType*, int>> KalvoConfigurationCards(int configuration)
{
    return Cards(kKalvoSets, configuration);
}

std::vector<std::pair<const CCardType*, int>> TavinConfigurationCards(int configuration)
{
    return Cards(kTavinSets, configuration);
}

const CCardType* HovanUsbChoiceCard(bool usbAudio)
{
    return CardTypes()[usbAudio ? CardRow::Tuner2 : CardRow::Tuner1];
}

}  // namespace CardRoles
