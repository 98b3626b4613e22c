#pragma once

// A card model: a plug-in module that modular products hold. Built once by
// BuildCatalogues with the connectors every card of the model gets.

#include "foundation/String.h"
#include "model/products/DropObject.h"
#include "model/products/TypeFlags.h"
#include "model/system/Connections.h"

#include <cstdint>

class CConnectionType;
class CSpeaker;
class CSpeakerType;

class CCardType : public CDropObject {
public:
    CCardType(const CConnectionType* connectors, int count, int cardId, const char* code, int maxPerProduct,
              int slotWidth, int sortKey, int secondSlotCount, std::uint32_t flags, const char* description);
    CCardType(const CCardType&) = delete;
    CCardType& operator=(const CCardType&) = delete;
    ~CCardType() override;

    // The code; "<NULL>" for no type.
    static Util::String GetCode(const CCardType* type);
    const Util::String& GetCode() const { return code; }
    Util::String GetDescription() const { return description; }
    const CConnections& GetConnectors() const { return connectors; }
    int GetCardId() const { return cardId; }
    int GetMaxPerProduct() const { return maxPerProduct; }
    int GetSlotWidth() const { return slotWidth; }
    int GetSortKey() const { return sortKey; }
    int GetSecondSlotCount() const { return secondSlotCount; }
    std::uint32_t GetFlags() const { return flags; }
    bool HasFlag(std::uint32_t mask) const { return (flags & mask) != 0; }
    // The slot a product with numbered slots always puts the card's top slot in; 0 for none.
    int GetFixedSlot() const { return static_cast<int>(flags & CardTypeFlags::FixedSlot); }

    // The first type of a null-terminated list whose code equals code exactly.
    static const CCardType* FindInList(const CCardType* const* list, const char* code);

    // --- which loudspeakers the type's outputs can feed ---
    // Whether connector index, at the jumper setting, is an audio output that
    // carries the loudspeaker of the type at the position (a subwoofer type:
    // the subwoofer there). Answered by a card of the type made for the
    // question in the system's controller.
    bool DrivesSpeakerChannel(int index, int setting, const CSpeakerType* speaker, int position) const;
    // Some connector whose kind suits the loudspeaker type carries it.
    bool CanDriveSpeaker(const CSpeakerType* speaker, int position, int setting) const;
    bool CanDriveSpeaker(const CSpeaker* speaker, int setting) const;
    // CanDriveSpeaker at some setting 0 to 7.
    bool CanDriveSpeakerAtJumper(const CSpeakerType* speaker, int position) const;
    // "#<setting + 1> [groups]" with the groups the setting feeds ("Fronts,
    // Centre/Sub, Sides, Rears, Heights"); empty when it feeds none.
    Util::String DescribeJumper(int setting) const;

private:
    CConnections connectors;
    int cardId;
    Util::String code;
    int maxPerProduct;
    int slotWidth;
    int sortKey;
    int secondSlotCount;
    std::uint32_t flags;
    Util::String description;
};
