#pragma once

// The built-in catalogues: the product, generic-amplifier, source, loudspeaker
// and card types with their connectors, the per-product card lists and the
// soft-key functions. BuildCatalogues builds them all, in dependency order,
// before the application starts; DestroyCatalogues undoes that in reverse.
// Nothing is built by static initialisation, and reading a table before the
// build (or after the destruction) throws Util::Exception.

#include <cstdint>
#include <span>

class CButtonInfo;
class CCardType;
class CProductType;
class CSpeakerType;

// Builds every table; building tables that exist already does nothing.
void BuildCatalogues();
// Destroys every table, the last built first. Rows must no longer be in use.
void DestroyCatalogues();
bool AreCataloguesBuilt();
// Rises with every build that makes the tables: what was worked out from the
// rows of one build is stale once it differs.
std::uint64_t CataloguesBuildCount();

// The maker's products and the terminator row, whose first flag word is 0.
std::span<const CProductType* const> ProductTypes();
// The seven generic amplifiers, without terminator.
std::span<const CProductType* const> GenericAmplifierTypes();
// The 37 source types of other makes, without terminator.
std::span<const CProductType* const> SourceTypes();
// The loudspeaker types and the terminator row (flag word 0x4000 alone).
std::span<const CSpeakerType* const> SpeakerTypes();
// Every card type, in building order.
std::span<const CCardType* const> CardTypes();
// The 31 soft-key functions; the labels of the source rows follow the legends.
std::span<CButtonInfo> SoftKeyFunctions();

// The card types each card-holding product class accepts: null-terminated.
enum class CardList { Hovan, Kalvo, Sorvek, Mirta, Vexa, Tavin, TavinV6, TavinV8 };
const CCardType* const* CardTypeList(CardList list);
inline const CCardType* const* HovanCardTypes() { return CardTypeList(CardList::Hovan); }
inline const CCardType* const* KalvoCardTypes() { return CardTypeList(CardList::Kalvo); }
inline const CCardType* const* SorvekCardTypes() { return CardTypeList(CardList::Sorvek); }
inline const CCardType* const* MirtaCardTypes() { return CardTypeList(CardList::Mirta); }
inline const CCardType* const* VexaCardTypes() { return CardTypeList(CardList::Vexa); }
inline const CCardType* const* TavinCardTypes() { return CardTypeList(CardList::Tavin); }
inline const CCardType* const* TavinV6CardTypes() { return CardTypeList(CardList::TavinV6); }
inline const CCardType* const* TavinV8CardTypes() { return CardTypeList(CardList::TavinV8); }
