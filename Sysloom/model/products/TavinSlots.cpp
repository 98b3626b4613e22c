// The burst-mode allocation of the Tavin's numbered slots.

#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/products/Tavin.h"
#include "model/system/Card.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kFixedSlotMask = 0x1F;
constexpr std::uint32_t kBurstFlag = 0x100;
constexpr std::uint32_t kOutputFlag = 0x200;
constexpr std::uint32_t kDigitalInputFlag = 0x400;
constexpr std::uint32_t kAnalogueInputFlag = 0x800;
constexpr std::uint32_t kTopFlag = 0x1000;
constexpr std::uint32_t kGroupFlags = 0x1F00;
constexpr int kLowestFirstBurstSlot = 8;
constexpr int kHighestFirstBurstSlot = 20;
constexpr int kSlots = CCardInsertable::kSlotCount;

// A card can stand in several sets; it takes the place of the first set that
// places it, so each walk skips the cards already in the map.
void DropPlaced(CCardInsertable::Set& set, const CCardInsertable::SlotMap& map)
{
    std::erase_if(set, [&](const CCard* card) { return std::find(map.begin(), map.end(), card) != map.end(); });
}

// The burst group's offset from the centre at an attempt: 0, 1, -1, 2, -2, ...
int BurstOffset(int attempt)
{
    const int step = attempt / 2;
    return attempt % 2 ? -step : step;
}

}  // namespace

int CTavin::FirstBurstSlot(int attempt, int groupWidth)
{
    return BurstOffset(attempt) + (kSlots - groupWidth) / 2 + 2;
}

bool CTavin::AllocateSlots(SlotMap& map)
{
    for (int attempt = 1;; ++attempt) {
        Set fixed = GetCardsByFlags(kFixedSlotMask, 0);
        Set burst = GetCardsByFlags(kBurstFlag, 0);
        Set output = GetCardsByFlags(kOutputFlag, 0);
        Set digital = GetCardsByFlags(kDigitalInputFlag, 0);
        Set analogue = GetCardsByFlags(kAnalogueInputFlag, 0);
        Set top = GetCardsByFlags(kTopFlag, 0);
        Set rest = GetCardsByFlags(-1, kGroupFlags);

        // Fixed cards take the same slots at every attempt: two that overlap
        // can never be placed.
        map.fill(nullptr);
        for (CCard* card : fixed) {
            const int slot = static_cast<int>(GetCardFlags(card->GetType()) & kFixedSlotMask);
            if (slot >= kSlots || !FitsAt(map, slot, card))
                return false;
            map[static_cast<std::size_t>(slot)] = card;
        }

        const int first = FirstBurstSlot(attempt, burst.GetMaxGroupWidth());
        if (first < kLowestFirstBurstSlot || first > kHighestFirstBurstSlot)
            return false;

        DropPlaced(top, map);
        PlaceCardsDown(map, top, kSlots, 0);
        DropPlaced(burst, map);
        PlaceCardsUp(map, burst, first, kSlots);
        if (!burst.empty())
            continue;
        DropPlaced(output, map);
        PlaceCardsDown(map, output, first, 0);
        PlaceCardsUp(map, output, first, kSlots);
        if (!output.empty())
            continue;
        DropPlaced(analogue, map);
        PlaceCardsUp(map, analogue, 0, first);
        if (!analogue.empty())
            continue;
        DropPlaced(digital, map);
        PlaceCardsUp(map, digital, first, kSlots);
        PlaceCardsDown(map, digital, first, 0);
        if (!digital.empty())
            continue;
        DropPlaced(rest, map);
        PlaceCardsUp(map, rest, 0, kSlots);
        if (!rest.empty()) {
            // Room for the rest may be made by moving the highest digital
            // input card down below the burst group.
            for (int slot = kSlots - 1; slot >= 0; --slot) {
                CCard* card = map[static_cast<std::size_t>(slot)];
                if (card && (GetCardFlags(card->GetType()) & kDigitalInputFlag)) {
                    map[static_cast<std::size_t>(slot)] = nullptr;
                    digital.push_back(card);
                    break;
                }
            }
            PlaceCardsDown(map, digital, first, 0);
            PlaceCardsUp(map, rest, 0, kSlots);
            if (!rest.empty() || !digital.empty())
                continue;
        }
        if (Util::IsDebuggerAttached())
            Util::GetTraceStream().Print(
                Util::String::Format("Burst mode offset=%d first bm slot=%d\n", BurstOffset(attempt), first)
                    .c_str());
        return true;
    }
}
