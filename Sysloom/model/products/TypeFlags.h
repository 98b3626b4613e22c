#pragma once

// The bits of the catalogue rows' flag words, each named once by what it
// means. A bit means different things in a product row, a loudspeaker row and
// a card row, so each kind of row has its own names. Bits the code never
// tests are left unnamed.

#include <cstdint>

// First flag word of a product row (CProductType::GetFlags, CProduct::HasTypeFlag).
namespace TypeFlags {
inline constexpr std::uint32_t AmFmTuner = 0x800;  // read with DabTuner: either means a tuner
// Settings are fetched from and stored to the product over the link.
inline constexpr std::uint32_t Comms = 0x1000;
inline constexpr std::uint32_t Source = 0x2000;
inline constexpr std::uint32_t Loudspeaker = 0x4000;
// Its analogue audio connectors count as loudspeaker feeds.
inline constexpr std::uint32_t MonoAmplifier = 0x8000;
// A maker's product with a fixed connector set; its comms controls are shown.
inline constexpr std::uint32_t MakersProduct = 0x10000;
inline constexpr std::uint32_t SurroundController = 0x20000;
inline constexpr std::uint32_t StereoController = 0x40000;
// On an amplifier row the stereo-controller bit marks an integrated amplifier.
inline constexpr std::uint32_t IntegratedAmplifier = StereoController;
inline constexpr std::uint32_t ControllerKinds = SurroundController | StereoController;
// The video processor: connected without identification.
inline constexpr std::uint32_t VideoProcessor = 0x80000;
inline constexpr std::uint32_t Hidden = 0x100000;  // listed only in developer mode
inline constexpr std::uint32_t CardSlots = 0x400000;
// Keeps stored types and a stored system document.
inline constexpr std::uint32_t StoredTypes = 0x800000;
inline constexpr std::uint32_t Amplifier = 0x1000000;
inline constexpr std::uint32_t RoomCorrection = 0x2000000;
// Keeps numbered user types: the fetch and store dialogs offer "Use types".
inline constexpr std::uint32_t UserTypes = 0x4000000;
// Stands for part of another product (a built-in tuner); its window is hidden.
inline constexpr std::uint32_t SubUnit = 0x8000000;
// A built-in tuner: the built-in input is analogue and plays two-channel music only.
inline constexpr std::uint32_t BuiltInTuner = 0x10000000;
inline constexpr std::uint32_t DvdPlayer = 0x40000000;
inline constexpr std::uint32_t DabTuner = 0x80000000u;
}  // namespace TypeFlags

// Second flag word of a product row (CProductType::GetFlags2, CProduct::HasTypeFlag2).
namespace TypeFlags2 {
inline constexpr std::uint32_t HovanVariant = 0x2;
// Offers an amplifier row that has IntegratedAmplifier as an amplifier.
inline constexpr std::uint32_t GenericIntegratedAmplifier = 0x4;
// A fixed connector set on a row that is not a maker's product.
inline constexpr std::uint32_t FixedConnectors = 0x8;
// One default comms connector instead of two; the window title splits at the
// second space.
inline constexpr std::uint32_t SingleCommsPort = 0x10;
inline constexpr std::uint32_t NoCommsPort = 0x20;  // SingleCommsPort wins when both are set
// A pre-amplifier that drives the digital subwoofer over the Tessaro link.
inline constexpr std::uint32_t TessaroSubwoofer = 0x40;
// A controller with the Tessaro link: its Tessaro menu items are offered.
inline constexpr std::uint32_t TessaroLink = 0x80;
}  // namespace TypeFlags2

// First flag word of a loudspeaker row; TypeFlags::Loudspeaker is set on every row.
namespace SpeakerTypeFlags {
inline constexpr std::uint32_t Subwoofer = 0x1;
inline constexpr std::uint32_t FullRange = 0x2;  // large; without it a small loudspeaker
inline constexpr std::uint32_t Dsp = 0x8;        // active digital, driven over a digital link
inline constexpr std::uint32_t Analogue = 0x10;
inline constexpr std::uint32_t HighResAlways = 0x20;      // always takes 96 kHz/24-bit
inline constexpr std::uint32_t HighResUpgradable = 0x40;  // takes it when its high-resolution flag is set
inline constexpr std::uint32_t LyingCentre = 0x80;        // horizontal centre model
inline constexpr std::uint32_t AmplifierDriven = 0x100;
inline constexpr std::uint32_t CentreModel = 0x200;      // stands only at the front or rear centre
inline constexpr std::uint32_t AmplifierModule = 0x400;  // exempt from the centre placement rule
inline constexpr std::uint32_t MakersModel = 0x10000;
}  // namespace SpeakerTypeFlags

// Second flag word of a loudspeaker row.
namespace SpeakerTypeFlags2 {
inline constexpr std::uint32_t ElevatableCentre = 0x200000;
// The same model without the Tessaro link: never listed.
inline constexpr std::uint32_t Variant = 0x400000;
// The model comes with and without the Tessaro link: inserting it asks which.
inline constexpr std::uint32_t TessaroChoice = 0x800000;
}  // namespace SpeakerTypeFlags2

// Flag word of a card row (CCardType::GetFlags, CCard::HasTypeFlag).
namespace CardTypeFlags {
inline constexpr std::uint32_t FixedSlot = 0x1F;  // the slot number itself, 0 when none
// Added by a product with numbered slots by itself; its removal is refused.
inline constexpr std::uint32_t Required = 0x20;
inline constexpr std::uint32_t SecondLayer = 0x40;
inline constexpr std::uint32_t PowerSupply = 0x80;
// The slot groups of the Tavin allocation.
inline constexpr std::uint32_t TavinBurst = 0x100;
inline constexpr std::uint32_t TavinOutput = 0x200;
inline constexpr std::uint32_t TavinDigitalInput = 0x400;
inline constexpr std::uint32_t TavinAnalogueInput = 0x800;
inline constexpr std::uint32_t TavinTop = 0x1000;
inline constexpr std::uint32_t TavinGroups = 0x1F00;
// Several cards of the type may sit in one product, told apart by instance.
inline constexpr std::uint32_t MultiInstance = 0x2000;
inline constexpr std::uint32_t AutoNumbered = 0x10000;  // instances numbered, not chosen
inline constexpr std::uint32_t KalvoSlotGroup = 0x20000;
// With Required: built in, never taken out by card detection or removal.
inline constexpr std::uint32_t BuiltIn = 0x400000;
// The slave patch card: its connectors feed no loudspeaker.
inline constexpr std::uint32_t SlavePatch = 0x800000;
}  // namespace CardTypeFlags
