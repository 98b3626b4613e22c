// The slot map of products with numbered slots: which layers of which slots a
// card takes, and the two placement walks the models build on.

#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/system/Card.h"
#include "model/system/CardInsertable.h"
#include "model/system/CardType.h"

#include <algorithm>
#include <bitset>

namespace {

using SlotBits = std::bitset<CCardInsertable::kSlotCount>;

// One bit per slot for each layer. Two cards may share a slot as long as they take different
// layers of it.
struct LayerBits {
    SlotBits first;
    SlotBits second;
};

// The layers a card takes with its top slot at top; false when it would
// reach outside the slots.
bool CardLayers(const CCard* card, int top, LayerBits& layers)
{
    // A card's position is its top slot: width 2 at top 6 gives bottom 5 and takes slots 5 and 6.
    // With width 0 the bottom lies above the top, so the range check is skipped and the loop sets
    // nothing.
    const int width = card->GetType()->GetSlotWidth();
    const int bottom = top - width + 1;
    if (width > 0 && (bottom < 0 || top >= CCardInsertable::kSlotCount))
        return false;
    const bool secondOnly = card->HasTypeFlag(CardTypeFlags::SecondLayer);
    // The number of slots, counted from the bottom, where a first-layer card leaves the second
    // layer free. With width 3, top 6 and a count of 1, the card takes the first layer of slots 4
    // to 6 and the second layer of 5 and 6.
    const int firstFree = card->GetType()->GetSecondSlotCount();
    for (int slot = bottom; slot <= top; ++slot) {
        if (secondOnly) {
            layers.second.set(static_cast<std::size_t>(slot));
            continue;
        }
        layers.first.set(static_cast<std::size_t>(slot));
        if (slot >= bottom + firstFree)
            layers.second.set(static_cast<std::size_t>(slot));
    }
    return true;
}

// Two passes over the set, first-layer cards first; place answers the top
// slot a card goes to, or -1.
template <typename Place>
void PlaceInPasses(CCardInsertable::SlotMap& map, CCardInsertable::Set& set, Place place)
{
    for (bool secondLayer : {false, true}) {
        for (std::size_t i = 0; i < set.size();) {
            CCard* card = set[i];
            const int top = card->HasTypeFlag(CardTypeFlags::SecondLayer) == secondLayer ? place(card) : -1;
            if (top < 0) {
                // The index moves on only when the card stays; after an erase the next card has
                // already moved into this index.
                ++i;
                continue;
            }
            // Entered before the next card is tried, since the fit test learns of placed cards
            // from the map alone.
            map[static_cast<std::size_t>(top)] = card;
            set.erase(set.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

}  // namespace

int CCardInsertable::Set::FindCardOfType(const CCardType* type) const
{
    for (std::size_t i = 0; i < size(); ++i)
        if ((*this)[i]->GetType() == type)
            return static_cast<int>(i);
    return -1;
}

// Takes out only the first card of the type and doesn't delete it; a set without one is unchanged.
void CCardInsertable::Set::RemoveCardOfType(const CCardType* type)
{
    const int index = FindCardOfType(type);
    if (index >= 0)
        erase(begin() + index);
}

// The layers can overlap, so the wider one decides: first-layer widths 2 and 1 with a second-layer
// width of 2 give 3.
int CCardInsertable::Set::GetMaxGroupWidth() const
{
    int first = 0;
    int second = 0;
    for (const CCard* card : *this)
        (card->HasTypeFlag(CardTypeFlags::SecondLayer) ? second : first) += card->GetType()->GetSlotWidth();
    return std::max(first, second);
}

// The map names a card only at its top slot, so a null entry may still be a taken slot. The layers
// of all placed cards are therefore worked out again on each call and compared with the card's
// own.
bool CCardInsertable::FitsAt(const SlotMap& map, int top, const CCard* card) const
{
    if (card->GetType()->GetSlotWidth() == 0)
        return true;
    LayerBits own;
    if (!CardLayers(card, top, own))
        return false;
    LayerBits taken;
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (const CCard* placed = map[static_cast<std::size_t>(slot)])
            CardLayers(placed, slot, taken);
    return (own.first & taken.first).none() && (own.second & taken.second).none();
}

// The low bound is the lowest slot a card may take, while high itself is excluded. With low 0,
// high 10 and width 2 the tops tried are 1 to 9. A card of width 0 is treated as one slot wide
// here.
void CCardInsertable::PlaceCardsUp(SlotMap& map, Set& set, int low, int high) const
{
    PlaceInPasses(map, set, [&](const CCard* card) {
        const int width = std::max(card->GetType()->GetSlotWidth(), 1);
        for (int top = low + width - 1; top < high && top < kSlotCount; ++top)
            if (top >= 0 && FitsAt(map, top, card))
                return top;
        return -1;
    });
}

// Uses the same bounds as the upward walk but from the other end: high 10, low 0 and width 2 try
// the tops 9 down to 1.
void CCardInsertable::PlaceCardsDown(SlotMap& map, Set& set, int high, int low) const
{
    PlaceInPasses(map, set, [&](const CCard* card) {
        const int width = std::max(card->GetType()->GetSlotWidth(), 1);
        for (int top = std::min(high - 1, kSlotCount - 1); top >= low + width - 1; --top)
            if (top >= 0 && FitsAt(map, top, card))
                return top;
        return -1;
    });
}

CCardInsertable::Set CCardInsertable::GetCardsByFlags(std::int64_t include, std::uint32_t exclude) const
{
    Set set;
    for (const CardInfo& info : cards) {
        const std::uint32_t flags = GetCardFlags(info.card->GetType());
        // The -1 is tested before the cast: as a 32-bit mask it would have every bit set and so
        // miss cards without flags.
        if ((include == -1 || (flags & static_cast<std::uint32_t>(include))) && !(flags & exclude))
            set.push_back(info.card);
    }
    std::stable_sort(set.begin(), set.end(), [](const CCard* a, const CCard* b) {
        return a->GetType()->GetSortKey() < b->GetType()->GetSortKey();
    });
    return set;
}

int CCardInsertable::GetSlotOf(const CCard* card) const
{
    for (const CardInfo& info : cards)
        if (info.card == card)
            return info.slot;
    return -1;
}

Util::String CCardInsertable::DescribeSlotsOf(const CCard& card) const
{
    // Recorded slots count from 0 and the text from 1: top 5 with width 2 gives "5-6". The card
    // must be fitted here, as the -1 for an unknown card would be turned into a number too.
    const int top = GetSlotOf(&card);
    const int width = card.GetType()->GetSlotWidth();
    if (width <= 1)
        return Util::String::Format("%d", top + 1);
    return Util::String::Format("%d-%d", top - width + 2, top + 1);
}

void CCardInsertable::DumpSlots() const
{
    if (!Util::IsDebuggerAttached())
        return;
    Util::Stream& trace = Util::GetTraceStream();
    for (const CardInfo& info : cards)
        trace.Print(Util::String::Format("Slot %02d : %s\n", info.slot,
                                         info.card ? CCard::GetCodeOf(info.card).c_str() : "<empty>")
                        .c_str());
}
