#pragma once

// The rows of the catalogues as the data modules write them. Each data module
// holds one table in constant data; BuildCatalogues turns the rows into
// catalogue objects.

#include "catalogues/Roles.h"
#include "model/system/ConnectionType.h"

#include <cstdint>
#include <span>
#include <utility>

using ConnectorSet = std::span<const ConnectorSpec>;

struct ProductRowSpec {
    const char* code;
    const char* shortCode;
    std::uint32_t flags;
    std::uint32_t flags2;
    ConnectorSet connectors;
    int sourceSlot;
    const char* longName;
    const char* fileStem;  // the definition file without ".ovl"; "" for none
    int commsType;
};

struct SpeakerRowSpec {
    const char* code;
    std::uint32_t flags;  // without the loudspeaker bit 0x4000
    std::uint32_t flags2;
    ConnectorSet connectors;
    const char* longName;
};

struct CardRowSpec {
    ConnectorSet connectors;
    int cardId;
    const char* code;
    int maxPerProduct;
    int slotWidth;
    int sortKey;
    int secondSlotCount;
    std::uint32_t flags;
    const char* description;
};

struct FunctionKeySpec {
    const char* label;
    const char* description;
    std::uint8_t keyCode;
    std::uint32_t kind;  // without the 0xC that marks a key selecting no source
};

// Soft-key functions: the key codes of the twelve source keys, then the function keys.
std::span<const std::uint8_t> SourceKeyCodes();
std::span<const FunctionKeySpec> FunctionKeyRows();

std::span<const ProductRowSpec> GenericAmplifierRows();
std::span<const ProductRowSpec> SourceTypeRows();
// The maker's product rows, without the terminator.
std::span<const ProductRowSpec> ProductTypeRows();
// The loudspeaker rows, without the terminator.
std::span<const SpeakerRowSpec> SpeakerTypeRows();
// The set the loudspeaker terminator row names, with count 0.
ConnectorSet SpeakerTerminatorSet();
std::span<const CardRowSpec> CardTypeRows();
// Positions in CardTypeRows of one list's entries, in list order.
std::span<const int> CardListEntries(int list);

// The further standard cards of one Hovan-family row: card positions in
// CardTypeRows with their instances (-1: any), ending at the first position -1.
struct HovanStandardCardSpec {
    const char* code;
    HovanRowRole role;
    HovanVideoInputs video;
    std::pair<int, int> cards[10];
};
std::span<const HovanStandardCardSpec> HovanStandardCardRows();
// The Hovan-family rows whose sources have one trigger output only.
std::span<const char* const> HovanSingleTriggerRows();
