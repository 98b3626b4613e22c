// The Hovan's card chassis: the standard cards of each row, the tuner card the
// USB rows take from their settings, the analogue channels of the output card
// and the optical inputs' names.

#include "catalogues/Catalogues.h"
#include "model/products/families/Hovan.h"
#include "model/system/Card.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"

namespace {

// Bit 2 of this settings byte: a USB row's tuner is the second tuner card.
constexpr std::size_t kTunerChoiceByte = 2034;
constexpr unsigned char kSecondTunerBit = 0x04;

}  // namespace

const CCardType* const* CHovan::GetAllowedCardTypes() const
{
    return HovanCardTypes();
}

void CHovan::AddStandardCards()
{
    using namespace CardRoles;
    RemoveAllCards();
    AddCard(ComputerHovan(), -1);
    AddCard(FifoClock(), -1);
    AddCard(HovanAnalogueIn(), -1);
    AddCard(DspHovan(), 0);
    const HovanRowRole role = GetRowRole();
    if (role != HovanRowRole::Model2Plain && !GetProductType()->IsHovanModel3())
        AddCard(DspHovan(), 1);

    switch (role) {
    case HovanRowRole::Tuner1:
        AddCard(Mdi1(), -1);
        AddCard(Tuner1(), -1);
        break;
    case HovanRowRole::Tuner2:
        AddCard(Mdi1(), -1);
        AddCard(Tuner2(), -1);
        break;
    case HovanRowRole::Model2:
    case HovanRowRole::Model2Alternative:
        AddCard(Mdi2(), -1);
        break;
    case HovanRowRole::Model3:
        break;
    default:  // the plain rows, the USB rows and the family row
        AddCard(Mdi1(), -1);
        break;
    }
    for (const auto& [type, instance] : ProductRoles::HovanStandardCards(GetProductType()))
        AddCard(type, instance);
}

bool CHovan::AddCard(const CCardType* type, int instance, CCard** out)
{
    if (!CCardContainer::AddCard(type, instance, out))
        return false;
    const CCard* output = FindAnyCard(CardRoles::CoaxAnalogueOut(), CardRoles::TessaroAnalogueOut());
    if (!output || output->GetConnections().empty())
        return true;
    // The output card's last connector carries what the other cards' analogue
    // connectors leave over.
    CConnection* last = output->GetConnections().back();
    std::uint64_t mask = last->GetStoredChannelMask();
    for (const CardInfo& info : GetCards()) {
        if (info.card == output)
            continue;
        for (const CConnection* connector : info.card->GetConnections())
            if (connector->GetKind() & ConnectionKind::AnalogueAudioMask)
                mask ^= connector->GetStoredChannelMask();
    }
    last->SetChannelMask(mask);
    return true;
}

void CHovan::UpdateTunerCard()
{
    if (GetRowRole() != HovanRowRole::Usb)
        return;
    const Util::Buffer& image = GetImage();
    const bool second = image.size() > kTunerChoiceByte && (image[kTunerChoiceByte] & kSecondTunerBit);
    const CCardType* wanted = second ? CardRoles::Tuner2() : CardRoles::Tuner1();
    const CCardType* other = second ? CardRoles::Tuner1() : CardRoles::Tuner2();
    while (CCard* card = FindCard(other))
        if (!RemoveCard(card, false))
            break;
    if (!FindCard(wanted))
        AddCard(wanted, -1);
}

void CHovan::NameOpticalInputs()
{
    CCard* card = FindCard(CardRoles::Mdi1());
    if (!card)
        return;
    const bool model2 = GetProductType()->IsHovanModel2();
    CConnections& own = card->GetConnections();
    for (CConnection* connector : CConnections(own)) {
        const int number = connector->GetConnectorNumber();
        if (connector->GetKind() != ConnectionKind::Optical || number < 13 || number > 26)
            continue;
        const char* name = nullptr;
        switch (number) {
        case 13:
            name = model2 ? "O1" : "O4";
            break;
        case 14:
            name = model2 ? "O2" : "O3";
            break;
        case 24:
            name = model2 ? "O3" : nullptr;
            break;
        case 25:
            name = model2 ? "O5" : nullptr;
            break;
        case 26:
            name = model2 ? "O4" : nullptr;
            break;
        default:
            continue;
        }
        if (name) {
            connector->SetName(name);
        } else {
            // Out of both lists first, so the one deletion is the product's.
            own.Remove(connector);
            RemoveConnection(connector);
        }
    }
}
