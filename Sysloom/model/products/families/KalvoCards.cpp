// The card rules of the two Kalvo chassis: the numbered slots of the plain
// Kalvo and the fixed card sets of its variants.

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/products/families/Kalvo.h"
#include "model/products/ModelPrompt.h"
#include "model/products/ProductWatch.h"
#include "model/system/Card.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"

#include <algorithm>

namespace {

// General cards may take slots from 2 up to the video range, which starts at slot 14 and ends at
// kSlotCount.
constexpr int kFirstGeneralSlot = 2;
constexpr int kFirstVideoSlot = 14;

bool HasAnalogueOutput(const CCardType* type)
{
    return type && type->GetConnectors().HasAnalogueAudioOutput();
}

}  // namespace

// --- the plain Kalvo: 28 numbered slots ---

CKalvo_3::CKalvo_3(const CProductType* type) : CKalvo(type), CCardInsertable(this)
{
    AddStandardCards();
}

bool CKalvo_3::OnInserted(int key, Util::String legend)
{
    // The base insertion can end with this product gone, so the watch is asked before any member
    // is touched again.
    const CProductWatch watch(this);
    const bool inserted = CKalvo::OnInserted(key, legend);
    if (watch.IsGone())
        return false;
    if (inserted && !IsFetched())
        GetModelPrompt().RunInsertDialog(InsertDialog::Kalvo, *this);
    return inserted;
}

const CCardType* const* CKalvo_3::GetAllowedCardTypes() const
{
    return KalvoCardTypes();
}

void CKalvo_3::AddStandardCards()
{
    using namespace CardRoles;
    for (const CCardType* type : {Power(), ComputerKalvo(), VideoEncoder(), DvdDecoder(), Px12(), Zqx()})
        AddCard(type, -1);
    DumpSlots();
}

bool CKalvo_3::AddCard(const CCardType* type, int instance, CCard** out)
{
    // The terminator must leave before the video input is placed; the two exclude each other, as
    // the required list and the slot allocation also assume.
    if (type == CardRoles::VideoInput())
        if (CCard* terminator = FindCard(CardRoles::VideoTerminator()))
            RemoveCard(terminator, false);
    return CCardInsertable::AddCard(type, instance, out);
}

Util::Vector<const CCardType*> CKalvo_3::GetRequiredCardTypes(const CCardType* type) const
{
    using namespace CardRoles;
    // The base list is adjusted to what is fitted now. Without a video input, the two encoders and
    // HDMI need the terminator; with one, the terminator is struck out even if the base list named
    // it.
    Util::Vector<const CCardType*> required = CCardInsertable::GetRequiredCardTypes(type);
    const bool videoInputFitted = FindCard(VideoInput()) != nullptr;
    if ((type == VideoEncoder() || type == ProgressiveEncoder() || type == Hdmi()) && !videoInputFitted)
        required.push_back(VideoTerminator());
    if (videoInputFitted)
        required.erase(std::remove(required.begin(), required.end(), VideoTerminator()), required.end());
    return required;
}

bool CKalvo_3::AllocateSlots(SlotMap& map)
{
    Set fixed = GetCardsByFlags(CardTypeFlags::FixedSlot, 0);
    Set general = GetCardsByFlags(-1, CardTypeFlags::KalvoSlotGroup | CardTypeFlags::FixedSlot);
    Set video = GetCardsByFlags(CardTypeFlags::KalvoSlotGroup, CardTypeFlags::FixedSlot);

    // A video input card takes the terminator's place: the terminator goes.
    if (fixed.FindCardOfType(CardRoles::VideoTerminator()) >= 0 && video.FindCardOfType(CardRoles::VideoInput()) >= 0)
        fixed.RemoveCardOfType(CardRoles::VideoTerminator());

    map.fill(nullptr);
    // The masked flag bits are the slot number itself, without a shift: a masked value of 5 puts
    // the card in map[5].
    for (CCard* card : fixed)
        map[static_cast<std::size_t>(GetCardFlags(card->GetType()) & CardTypeFlags::FixedSlot)] = card;
    fixed.clear();

    PlaceCardsUp(map, general, kFirstGeneralSlot, kFirstVideoSlot);
    PlaceCardsUp(map, video, kFirstVideoSlot, kSlotCount);
    // Placed cards are expected to leave their set, so a card left over found no free slot and the
    // whole allocation fails.
    return general.empty() && video.empty();
}

bool CKalvo_3::CanAddCard(const CCardType* type, Util::String* message)
{
    if (!CCardContainer::CanAddCard(type, message))
        return false;
    // The trial placement: the fitted cards, the new one and the cards it needs.
    bool result = CCardInsertable::CanAddCard(type, message);

    // Later checks still run after a refusal, so the message ends up with the text of the last
    // rule broken. A null message is allowed.
    auto refuse = [&](const char* text) {
        result = false;
        if (message)
            *message = text;
    };
    if (HasAnalogueOutput(type)) {
        // The count starts at 1 for the new card, then adds fitted analogue cards and needed ones
        // that are not fitted yet. With one fitted and none needed it gives 2 and passes; with two
        // fitted it gives 3 and is refused.
        int analogueCards = 1;
        for (const CardInfo& info : cards)
            analogueCards += HasAnalogueOutput(info.card->GetType()) ? 1 : 0;
        for (const CCardType* needed : GetRequiredCardTypes(type))
            analogueCards += !FindCard(needed) && HasAnalogueOutput(needed) ? 1 : 0;
        if (analogueCards > 2)
            refuse("A maximum of two analogue output cards may be added to an Kalvo");
    }
    using namespace CardRoles;
    // While the standard PX12 is fitted, a PX10 is refused; the PX12 has to go first.
    if ((type == Px10() && FindCard(Px12())) || (type == Px12() && FindCard(Px10())))
        refuse("Only one PX10 or PX12 card may be added to an Kalvo");
    if ((type == Lw33() && FindCard(Lw43())) || (type == Lw43() && FindCard(Lw33())))
        refuse("Only one LW33 or LW43 card may be added to an Kalvo");
    return result;
}

void CKalvo_3::RemoveFetchRemovableCards()
{
    // Removing a card may take the cards it needed with it: look again from
    // the start after each removal.
    for (bool removed = true; removed;) {
        removed = false;
        for (const CardInfo& info : cards)
            if (!info.card->HasTypeFlag(CardTypeFlags::Required)) {
                // The loop over the cards must end right after a removal, since the list it walks
                // has changed. A refused removal leaves removed false and ends the outer loop too,
                // which prevents endless retries.
                removed = RemoveCard(info.card, false);
                break;
            }
    }
}

// --- the Kalvo variants: a fixed card set ---

CKalvo_4::CKalvo_4(const CProductType* type) : CKalvo(type), CCardContainer(this)
{
    AddStandardCards();
}

const CCardType* const* CKalvo_4::GetAllowedCardTypes() const
{
    return KalvoCardTypes();
}

void CKalvo_4::SetType(const CProductType* newType)
{
    // The base sets the new row first, because AddStandardCards reads it to choose the variant's
    // extra cards.
    CKalvo::SetType(newType);
    AddStandardCards();
}

void CKalvo_4::AddStandardCards()
{
    // A row change keeps the fitted cards: each standard card comes only once.
    auto add = [this](const CCardType* type, int instance) {
        if (!FindCard(type))
            AddCard(type, instance);
    };
    using namespace CardRoles;
    for (const CCardType* type : {ComputerKalvo(), Px12(), DvdDecoder(), Zqx(), TwoSlotDigitalOut(), VideoEncoder(),
                                  Hdmi(), VideoInput()})
        add(type, -1);
    const CProductType* row = GetProductType();
    if (row == ProductRoles::KalvoV4()) {
        add(SwitchCompositeS(), -1);
        add(SwitchComponent(), -1);
    } else if (row == ProductRoles::KalvoV4Second()) {
        add(FourOut(), 0);
        add(Single58(), -1);
        MoveOutputCardConnectors();
    }
}

void CKalvo_4::MoveOutputCardConnectors()
{
    const CCard* fourOutputs = FindCard(CardRoles::FourOut());
    const CCard* twoOutputs = FindCard(CardRoles::Single58());
    CConnections& list = GetConnections();
    CConnections analogue;
    CConnections others;
    for (std::size_t i = 0; i < list.size();) {
        const CCard* card = CCardContainer::FindCardOfConnection(list[i]);
        // The null test comes first: a connection outside the cards gives null, which would
        // otherwise equal the pointer of an output card that is not fitted.
        if (card && (card == fourOutputs || card == twoOutputs)) {
            (list[i]->GetKind() == ConnectionKind::Analogue ? analogue : others).push_back(list[i]);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // Each group keeps its order. With A, F1 analogue, F2 digital, B and S1 analogue, where F and
    // S are on the output cards, the list becomes A, B, F1, S1, F2.
    for (CConnection* connection : analogue)
        list.push_back(connection);
    for (CConnection* connection : others)
        list.push_back(connection);
}
