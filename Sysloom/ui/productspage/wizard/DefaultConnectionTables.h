#pragma once

// The recommended wiring of a source to each controller model: per table, for
// each of the twelve system-source slots, the controller input (on which card)
// a source of that slot is connected to. The tables are the maker's data; the
// card letters of each table stand for rows of its controller's card list.

#include <array>
#include <vector>

class CCardType;
class CProductType;

// One slot of a table: the card that carries the input (null: an input of the
// product itself) and the input number; -1 when the slot has no default.
struct DefaultInput {
    const CCardType* card = nullptr;
    int input = -1;
};

using DefaultTable = std::array<DefaultInput, 12>;

enum class DefaultTableId {
    TavinPrimary,
    TavinFallback,
    TavinV6Primary,
    TavinV6Fallback,
    TavinV8Primary,
    TavinV8Fallback,
    Mirta,
    MirtaV3,
    MirtaV5,
    MirtaV6,
    Vexa,
    Sorvek,
    SorvekV2,
    SorvekV3,
    HovanModel3Primary,
    HovanModel3Fallback,
    HovanPrimary,
    HovanFallback,
    HovanFallbackSecondTuner,
    HovanComposite,
    HovanSVideo,
    HovanComponent,
    FalvoGreltAudio,
    FalvoGreltVideo,
    LurvoModels1And3,
    LurvoModel2,
    Count,
};

// The table, its card letters resolved to the catalogue's rows.
DefaultTable GetDefaultTable(DefaultTableId id);

// The controller rows (or, for the Falvo and Grelt tables, the product rows)
// whose inputs a table names.
std::vector<const CProductType*> DefaultTableProducts(DefaultTableId id);

// The single default of the video-switching audio rule for the Grelt-family
// row that takes analogue audio: input 16 of the Hovan's analogue input card.
DefaultInput VideoSwitchingAnalogueAudioInput();
