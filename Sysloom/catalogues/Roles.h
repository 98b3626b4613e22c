#pragma once

// The catalogue rows that rules single out by role, as accessors into the
// built tables: products, card types and loudspeaker types. The codes behind
// them are the maker's data (the *Data.cpp modules; the README's role table
// lists them); rules compare against these rows, never against literal codes.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

class CCardType;
class CProductType;
class CSpeakerType;

// The roles of the Hovan family's rows in its card and tuner rules.
enum class HovanRowRole {
    None,              // the family row the insert dialog replaces
    Tuner1,            // carries the first tuner card
    Plain,
    Tuner2,            // carry the second tuner card
    Usb,               // the tuner card follows the settings; the USB insert dialog
    Model2Plain,       // the second model's plain row
    Model2,            // the second model's rows 2 and 3
    Model2Alternative, // the second model's row 4, its alternative code form
    Model3,
};

// The video kinds for which a Hovan-family row keeps source inputs besides
// its audio inputs.
enum class HovanVideoInputs {
    None,
    Component,                    // component video
    ComponentSVideoComposite,     // component, S-Video and composite video
};

namespace ProductRoles {

const CProductType* TavinV4();
const CProductType* TavinV6();
const CProductType* TavinV8();
const CProductType* Bralo();
const CProductType* LurvoModel1();
const CProductType* LurvoModel1Dab();
const CProductType* LurvoModel2();
const CProductType* Mavet1();
const CProductType* Mavet2();
const CProductType* Velmar();
const CProductType* Corrin();
const CProductType* Pellor();
const CProductType* LurvoModel3();
const CProductType* Dravik();
const CProductType* LurvoModel3Dab();
const CProductType* Pirel();
const CProductType* HovanTessaroShort();
const CProductType* HovanTessaroLong();
const CProductType* HovanModel2Form3();
const CProductType* HovanModel3();
const CProductType* Kemro();
const CProductType* Jultz();
const CProductType* Hovan();
const CProductType* FirstHovanVariant();
// The Hovan variant with the Tessaro link, which the Hovan chooser proposes.
const CProductType* HovanTessaroVariant();
const CProductType* Falvo();
// The Falvo model's first version: a Falvo variant whose output groups say
// digital or analogue; the same row as Falvo().
const CProductType* FirstFalvoVariant();
// Its second version: the variant with the "Audio\\Analogue Out" setting.
const CProductType* SecondFalvoVariant();
const CProductType* FalvoModel2();
const CProductType* Istrel();
const CProductType* Ombrel();
const CProductType* Grelt();
const CProductType* Grelt2();
const CProductType* Wendal();
const CProductType* Extender();
const CProductType* VideoSwitcher();
const CProductType* FmTuner();
const CProductType* Cindro();
const CProductType* SlavePatchBox();
const CProductType* LaserdiscDemodulator();
const CProductType* KalvoV3();
const CProductType* KalvoV4();
const CProductType* KalvoV4Second();
const CProductType* Mirta();
const CProductType* MirtaI();
const CProductType* MirtaV3();
const CProductType* MirtaV5();
const CProductType* MirtaV6();
const CProductType* Vexa();
const CProductType* Sorvek();
const CProductType* SorvekV2();
const CProductType* SorvekV3();
const CProductType* UserSource();
const CProductType* FalvoTuner();
const CProductType* NetworkPlayer();

// Model codes that products report and rules compare with, but that have no
// row of their own.
inline constexpr const char* KalvoV4Third = "9KL42";
inline constexpr const char* MirtaDot2 = "9MR20";
inline constexpr const char* MirtaIDot2 = "9MR20i";
inline constexpr const char* MirtaIP = "9MR10iP";
// The Truvel series of passive loudspeakers begins with this text.
inline constexpr const char* TruvelPrefix = "PTV";

// Identity texts that stand for no product in particular.
std::span<const char* const> ReservedIdentityTexts();
// Texts in a Grelt-family identity that mark the audio-module variant: two of
// the Grelt model, one of the Ombrel model.
std::span<const char* const> GreltModuleVariantDesignations();
// The Grelt-family rows whose audio module takes digital input (a Grelt
// variant and the Ombrel), and the row whose module takes analogue input.
std::vector<const CProductType*> GreltDigitalInputTypes();
const CProductType* GreltAnalogueInputType();

// The further standard cards of a Hovan-family row, in order, with their
// instances (-1: any); empty for a row that has none.
std::vector<std::pair<const CCardType*, int>> HovanStandardCards(const CProductType* row);
// The role of a Hovan-family row; None for any other row.
HovanRowRole HovanRoleOf(const CProductType* row);
// The video source inputs of a Hovan-family row; None for any other row.
HovanVideoInputs HovanVideoInputsOf(const CProductType* row);
// The Hovan-family rows whose sources have a single trigger output (no
// "Trigger2" or "Trigger3"); false for any other row.
bool HasSingleSourceTrigger(const CProductType* row);

}  // namespace ProductRoles

namespace CardRoles {

const CCardType* Power();
const CCardType* ComputerHovan();
const CCardType* ComputerTavin();
const CCardType* ComputerKalvo();
const CCardType* Dsp37();
const CCardType* Dsp52();
const CCardType* DspHovan();
const CCardType* FifoClock();
const CCardType* Clock74();
const CCardType* HovanAnalogueIn();
const CCardType* Mdi1();
const CCardType* Mdi2();
const CCardType* Mdi3();
const CCardType* Tuner1();
const CCardType* Tuner2();
const CCardType* Zone1();
const CCardType* Zone2();
const CCardType* CoaxAnalogueOut();
const CCardType* TessaroAnalogueOut();
const CCardType* TessaroOut();
const CCardType* DualDigitalOut();
const CCardType* ThreeOut96();
const CCardType* TwoOut96();
const CCardType* HovanAnalogueOut();
const CCardType* Jumper6();
const CCardType* Jumper16();
const CCardType* Jumper26();
const CCardType* Lw33();
const CCardType* Lw43();
const CCardType* Jumper55();
const CCardType* Jumper56();
const CCardType* FourOut();
const CCardType* Single49();
const CCardType* Single49b();
const CCardType* Single58();
const CCardType* Single62();
const CCardType* Single76();
const CCardType* SixDigitalOut();
const CCardType* Slot11a();
const CCardType* Slot11b();
const CCardType* TwoSlotDigitalOut();
const CCardType* TwoDigital54();
const CCardType* TwoDigital63();
const CCardType* TwoDigital68();
const CCardType* DvdController38();
const CCardType* DvdDecoder();
const CCardType* Decoder41();
const CCardType* Controller60();
const CCardType* Decoder61();
const CCardType* Px10();
const CCardType* Px12();
const CCardType* Zqx();
const CCardType* Analogue96Mirta();
const CCardType* Analogue96Tavin();
const CCardType* SixAnalogueIn();
const CCardType* Phono();
const CCardType* MultiAnalogue0();
const CCardType* Analogue4();
const CCardType* Balanced46();
const CCardType* TwoDigital53();
const CCardType* TwoDigital59();
const CCardType* TwoDigital70();
const CCardType* Digital51();
const CCardType* Digital5();
const CCardType* Digital66();
const CCardType* Digital65();
const CCardType* Digital75();
const CCardType* MultiDigital40();
const CCardType* Digital42();
const CCardType* Digital69();
const CCardType* VideoEncoder();
const CCardType* ProgressiveEncoder();
const CCardType* Hdmi();
const CCardType* VideoInput();
const CCardType* VideoTerminator();
const CCardType* SwitchCompositeS();
const CCardType* SwitchComponent();
const CCardType* SwitchScart();
const CCardType* SwitchDvi();
const CCardType* SwitchHdmi();
const CCardType* TavinComposite();
const CCardType* TavinSVideo();
const CCardType* TavinComponent();
const CCardType* TavinSdi();
const CCardType* TavinMonitor();
const CCardType* SlavePatch();
const CCardType* Decrypting();
const CCardType* RfDemodulator();
const CCardType* Tape();

// How the diagram and the card picture show a card type: adjacent cards of
// the two types that share a diagram group make one group; the jumper block of
// the types that count from the other end numbers its positions from the
// right (the input card) or from the bottom (the two output cards, whose block
// stands at the card's right).
bool SharesDiagramGroup(const CCardType* type);

// The cards the Kalvo and Tavin insert dialogs fit for a configuration (0 the
// minimal set, 1 and 2 the two theatre set-ups in the order the dialogs offer
// them), as (card type, instance) pairs in fitting order; empty for any other
// configuration.
std::vector<std::pair<const CCardType*, int>> KalvoConfigurationCards(int configuration);
std::vector<std::pair<const CCardType*, int>> TavinConfigurationCards(int configuration);
// The tuner card of a Hovan with a USB audio input, or of one without.
const CCardType* HovanUsbChoiceCard(bool usbAudio);
bool CountsJumpersFromOtherEnd(const CCardType* type);

// The digital input cards of the Novra series whose inputs take no "Poor
// digital audio source" setting: every input of two cards, and input 4 of two
// others. card id: the card type's id; input: the input number on the card.
bool OmitsPoorSourceSetting(int cardId, int input);

// The flag word a Tavin of the given generation reads for a card type: the
// firmware-6 and -8 generations place the two DSP cards in fixed slots of the
// second layer. The catalogue rows themselves never change.
std::uint32_t TavinCardFlags(const CCardType* type, bool firmware6Or8);

}  // namespace CardRoles

namespace SpeakerRoles {

// The Tessaro digital subwoofer: its three-letter code begins the code of
// every digital subwoofer.
const CSpeakerType* DigitalSubwoofer();
const CSpeakerType* InWallDigitalSubwoofer();
// Without the Tessaro link; also the representative digital row.
const CSpeakerType* DefaultDigitalLoudspeaker();
// Its horizontal-centre companion; also the representative centre row.
const CSpeakerType* DefaultDigitalCentre();
const CSpeakerType* DefaultTessaroLoudspeaker();
const CSpeakerType* DefaultTessaroCentre();
const CSpeakerType* GenericActive();
const CSpeakerType* GenericPassive();
const CSpeakerType* GenericSubwoofer();
const CSpeakerType* DefaultDigitalSubwoofer();
// Amplifier-module rows begin with "A".
const CSpeakerType* FirstModule();
// "PeakyHighPass" 1; the passive rows begin with "P" and the Truvel prefix.
const CSpeakerType* FirstPassiveModule();
// "PeakyHighPass" 2.
const CSpeakerType* SecondPassiveModule();
// "PeakyHighPass" 2.
const CSpeakerType* ThirdPassiveModule();
const CSpeakerType* CeilingLoudspeaker();
// The passive subwoofer; "PeakyHighPass" 1.
const CSpeakerType* YorrinSubwoofer();
// The flagship model and its centre version, which the diagram and the master
// loudspeaker tooltip name.
const CSpeakerType* Flagship();
const CSpeakerType* FlagshipCentre();

}  // namespace SpeakerRoles
