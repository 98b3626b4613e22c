// The burst-mode allocation of the Tavin's numbered slots.

#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/products/families/Tavin.h"
#include "model/system/Card.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kTavinFixedSlotMask = 0x1F;
constexpr int kTavinLowestFirstBurstSlot = 8;
constexpr int kTavinHighestFirstBurstSlot = 20;
constexpr int kTavinSlots = CCardInsertable::kSlotCount;

// A card can stand in several sets; it takes the place of the first set that
// places it, so each walk skips the cards already in the map.
void DropPlacedCards(CCardInsertable::Set& set, const CCardInsertable::SlotMap& map)
{
    std::erase_if(set, [&](const CCard* card) { return std::find(map.begin(), map.end(), card) != map.end(); });
}

// The burst group's offset from the centre at an attempt: 0, 1, -1, 2, -2, ...
int TavinBurstOffset(int attempt)
{
    const int step = attempt / 2;
    return attempt % 2 ? -step : step;
}

}  // namespace

int CTavin::FirstBurstSlot(int attempt, int groupWidth)
{
    return TavinBurstOffset(attempt) + (kTavinSlots - groupWidth) / 2 + 2;
}

bool CTavin::AllocateSlots(SlotMap& map)
{
    for (int attempt = 1;; ++attempt) {
        Set fixed = GetCardsByFlags(kTavinFixedSlotMask, 0);
        Set burst = GetCardsByFlags(CardTypeFlags::TavinBurst, 0);
        Set output = GetCardsByFlags(CardTypeFlags::TavinOutput, 0);
        Set digital = GetCardsByFlags(CardTypeFlags::TavinDigitalInput, 0);
        Set analogue = GetCardsByFlags(CardTypeFlags::TavinAnalogueInput, 0);
        Set top = GetCardsByFlags(CardTypeFlags::TavinTop, 0);
        Set rest = GetCardsByFlags(-1, CardTypeFlags::TavinGroups);

        // Fixed cards take the same slots at every attempt: two that overlap
        // can never be placed.
        map.fill(nullptr);
        for (CCard* card : fixed) {
            const int slot = static_cast<int>(GetCardFlags(card->GetType()) & kTavinFixedSlotMask);
            if (slot >= kTavinSlots || !FitsAt(map, slot, card))
                return false;
            map[static_cast<std::size_t>(slot)] = card;
        }

        const int first = FirstBurstSlot(attempt, burst.GetMaxGroupWidth());
        if (first < kTavinLowestFirstBurstSlot || first > kTavinHighestFirstBurstSlot)
            return false;

        DropPlacedCards(top, map);
        PlaceCardsDown(map, top, kTavinSlots, 0);
        DropPlacedCards(burst, map);
        PlaceCardsUp(map, burst, first, kTavinSlots);
        if (!burst.empty())
            continue;
        DropPlacedCards(output, map);
        PlaceCardsDown(map, output, first, 0);
        PlaceCardsUp(map, output, first, kTavinSlots);
        if (!output.empty())
            continue;
        DropPlacedCards(analogue, map);
        PlaceCardsUp(map, analogue, 0, first);
        if (!analogue.empty())
            continue;
        DropPlacedCards(digital, map);
        PlaceCardsUp(map, digital, first, kTavinSlots);
        PlaceCardsDown(map, digital, first, 0);
        if (!digital.empty())
            continue;
        DropPlacedCards(rest, map);
        PlaceCardsUp(map, rest, 0, kTavinSlots);
        if (!rest.empty()) {
            // Room for the rest may be made by moving the highest digital
            // input card down below the burst group.
            for (int slot = kTavinSlots - 1; slot >= 0; --slot) {
                CCard* card = map[static_cast<std::size_t>(slot)];
                if (card && (GetCardFlags(card->GetType()) & CardTypeFlags::TavinDigitalInput)) {
                    map[static_cast<std::size_t>(slot)] = nullptr;
                    digital.push_back(card);
                    break;
                }
            }
            PlaceCardsDown(map, digital, first, 0);
            PlaceCardsUp(map, rest, 0, kTavinSlots);
            if (!rest.empty() || !digital.empty())
                continue;
        }
        if (Util::IsDebuggerAttached())
            Util::GetTraceStream().Print(
                Util::String::Format("Burst mode offset=%d first bm slot=%d\n", TavinBurstOffset(attempt), first)
                    .c_str());
        return true;
    }
}
