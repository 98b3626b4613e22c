/*
 * Gives rules named access to particular rows of the product, card and loudspeaker catalogues, so
 * that a rule can test for a row by comparing pointers. The named accessors hand a fixed position
 * to one of three file-local helpers, which index the matching table. A second group of functions
 * answers questions about Hovan-family rows: it walks lists of product codes, resolves them with
 * CProductType::Find and compares the result with the row it was given. Nothing is cached or
 * changed here, so the positions and codes must stay in step with the catalogue tables they refer
 * to.
 */
#include "catalogues/Roles.h"

#include "catalogues/CardRows.h"
#include "catalogues/CatalogueData.h"
#include "catalogues/Catalogues.h"
#include "catalogues/ProductRows.h"
#include "model/products/ProductType.h"
#include "model/system/CardType.h"

namespace {

// The position goes to the table as it stands, with no range check at this level. A constant that
// is still in range but out of step with the table yields a different product silently, so a
// change in row order must be matched in the ProductRow constants.
const CProductType* Product(int position)
{
    return ProductTypes()[position];
}

// Works as Product() does, but on the card table, with positions from CardRow. Product and card
// positions are both plain int, so the compiler does not notice a constant of one kind passed to
// the helper of the other.
const CCardType* Card(int position)
{
    return CardTypes()[position];
}

// Serves the loudspeaker accessors at the end of the file, which pass literal numbers. Inserting
// or removing a loudspeaker row shifts the later ones, and those literals have to be moved by
// hand.
const CSpeakerType* Speaker(int position)
{
    return SpeakerTypes()[position];
}

// ReservedIdentityTexts() hands out this array itself, so a text added here reaches its callers
// with no other change.
const char* const kReservedIdentityTexts[] = {"product", "Kalvo series product"};
// The last character of the third text is the letter O, not a zero, which matters to any exact
// comparison.
const char* const kGreltModuleVariants[] = {"AMV3", "AMV4", "AMVO"};

}  // namespace

namespace ProductRoles {

// The product accessors from here on index the table again on each call and return the table's own
// entry. Two calls for one role therefore give the same pointer as long as the table is unchanged,
// which is what comparisons by address rely on.
const CProductType* TavinV4()
{
    return Product(ProductRow::TavinV4);
}

const CProductType* TavinV6()
{
    return Product(ProductRow::TavinV6);
}

const CProductType* TavinV8()
{
    return Product(ProductRow::TavinV8);
}

const CProductType* Bralo()
{
    return Product(ProductRow::Bralo);
}

const CProductType* LurvoModel1()
{
    return Product(ProductRow::LurvoModel1);
}

const CProductType* LurvoModel1Dab()
{
    return Product(ProductRow::LurvoModel1Dab);
}

const CProductType* LurvoModel2()
{
    return Product(ProductRow::LurvoModel2);
}

const CProductType* Mavet1()
{
    return Product(ProductRow::Mavet1);
}

const CProductType* Mavet2()
{
    return Product(ProductRow::Mavet2);
}

const CProductType* Velmar()
{
    return Product(ProductRow::Velmar);
}

const CProductType* Corrin()
{
    return Product(ProductRow::Corrin);
}

const CProductType* Pellor()
{
    return Product(ProductRow::Pellor);
}

const CProductType* LurvoModel3()
{
    return Product(ProductRow::LurvoModel3);
}

const CProductType* Dravik()
{
    return Product(ProductRow::Dravik);
}

const CProductType* LurvoModel3Dab()
{
    return Product(ProductRow::LurvoModel3Dab);
}

const CProductType* Pirel()
{
    return Product(ProductRow::Pirel);
}

const CProductType* HovanTessaroShort()
{
    return Product(ProductRow::HovanTessaroShort);
}

const CProductType* HovanTessaroLong()
{
    return Product(ProductRow::HovanTessaroLong);
}

const CProductType* HovanModel2Form3()
{
    return Product(ProductRow::HovanModel2Form3);
}

const CProductType* HovanModel3()
{
    return Product(ProductRow::HovanModel3);
}

const CProductType* Kemro()
{
    return Product(ProductRow::Kemro);
}

const CProductType* Jultz()
{
    return Product(ProductRow::Jultz);
}

const CProductType* Hovan()
{
    return Product(ProductRow::Hovan);
}

const CProductType* FirstHovanVariant()
{
    return Product(ProductRow::FirstHovanVariant);
}

const CProductType* Falvo()
{
    return Product(ProductRow::Falvo);
}

// Takes its position from a constant of its own instead of calling Falvo(). The two accessors
// return the same row only while both constants hold the same position, so move them together.
const CProductType* FirstFalvoVariant()
{
    return Product(ProductRow::FirstFalvoVariant);
}

const CProductType* SecondFalvoVariant()
{
    return Product(ProductRow::SecondFalvoVariant);
}

const CProductType* FalvoModel2()
{
    return Product(ProductRow::FalvoModel2);
}

const CProductType* Istrel()
{
    return Product(ProductRow::Istrel);
}

const CProductType* Ombrel()
{
    return Product(ProductRow::Ombrel);
}

const CProductType* Grelt()
{
    return Product(ProductRow::Grelt);
}

const CProductType* Grelt2()
{
    return Product(ProductRow::Grelt2);
}

const CProductType* Wendal()
{
    return Product(ProductRow::Wendal);
}

const CProductType* Extender()
{
    return Product(ProductRow::Extender);
}

const CProductType* VideoSwitcher()
{
    return Product(ProductRow::VideoSwitcher);
}

const CProductType* FmTuner()
{
    return Product(ProductRow::FmTuner);
}

const CProductType* Cindro()
{
    return Product(ProductRow::Cindro);
}

const CProductType* SlavePatchBox()
{
    return Product(ProductRow::SlavePatchBox);
}

const CProductType* LaserdiscDemodulator()
{
    return Product(ProductRow::LaserdiscDemodulator);
}

const CProductType* KalvoV3()
{
    return Product(ProductRow::KalvoV3);
}

const CProductType* KalvoV4()
{
    return Product(ProductRow::KalvoV4);
}

// Has its own position constant, separate from that of KalvoV4(). A rule meant for both rows has
// to compare with both accessors.
const CProductType* KalvoV4Second()
{
    return Product(ProductRow::KalvoV4Second);
}

const CProductType* Mirta()
{
    return Product(ProductRow::Mirta);
}

const CProductType* MirtaI()
{
    return Product(ProductRow::MirtaI);
}

const CProductType* MirtaV3()
{
    return Product(ProductRow::MirtaV3);
}

const CProductType* MirtaV5()
{
    return Product(ProductRow::MirtaV5);
}

const CProductType* MirtaV6()
{
    return Product(ProductRow::MirtaV6);
}

const CProductType* Vexa()
{
    return Product(ProductRow::Vexa);
}

const CProductType* Sorvek()
{
    return Product(ProductRow::Sorvek);
}

const CProductType* SorvekV2()
{
    return Product(ProductRow::SorvekV2);
}

const CProductType* SorvekV3()
{
    return Product(ProductRow::SorvekV3);
}

const CProductType* UserSource()
{
    return Product(ProductRow::UserSource);
}

const CProductType* FalvoTuner()
{
    return Product(ProductRow::FalvoTuner);
}

const CProductType* NetworkPlayer()
{
    return Product(ProductRow::NetworkPlayer);
}

// The span views a file-level constant array, so it stays valid for the whole run and the caller
// has nothing to release. Its length comes from the array type, not from a count kept by hand.
std::span<const char* const> ReservedIdentityTexts()
{
    return kReservedIdentityTexts;
}

std::span<const char* const> GreltModuleVariantDesignations()
{
    return kGreltModuleVariants;
}

// Builds a new vector on each call, with the Grelt2 row first and the Ombrel row second. The
// vector belongs to the caller, while the rows it points to stay in the catalogue.
std::vector<const CProductType*> GreltDigitalInputTypes()
{
    return {Grelt2(), Ombrel()};
}

// The analogue counterpart of GreltDigitalInputTypes(): the Grelt row is returned here and is
// absent from that list, so the two answers do not overlap as long as the three positions differ.
const CProductType* GreltAnalogueInputType()
{
    return Grelt();
}

// Finds the family entry whose code resolves to the given row and turns its card positions into
// catalogue pointers. The result keeps the order of the entry, and it is empty both when no entry
// matches and when the matching entry lists no cards.
std::vector<std::pair<const CCardType*, int>> HovanStandardCards(const CProductType* row)
{
    std::vector<std::pair<const CCardType*, int>> cards;
    for (const HovanStandardCardSpec& entry : HovanStandardCardRows()) {
        // Compares catalogue pointers, not code texts, so it relies on Find returning the same
        // object that the caller holds.
        if (CProductType::Find(entry.code) != row)
            continue;
        for (const auto& [position, instance] : entry.cards) {
            // A negative position ends the list early, so an entry may use fewer places than its
            // array has. For example, the pairs (12, -1), (15, 1), (-1, 0) would give two cards,
            // at positions 12 and 15. A list without such a marker simply runs to the end of the
            // array.
            if (position < 0)
                break;
            // Only the position is tested for being negative. An instance of -1 is a real value,
            // meaning any instance, and is passed on unchanged.
            cards.emplace_back(Card(position), instance);
        }
        // The first matching entry settles the answer. A later entry that resolved to the same row
        // would add nothing, so all the cards of a row belong in one entry.
        break;
    }
    return cards;
}

// Scans the same entries as HovanStandardCards(), so a row's role and its cards come from one
// record. The null test comes before the lookup, so a null row gives None whatever Find returns
// for a code.
HovanRowRole HovanRoleOf(const CProductType* row)
{
    for (const HovanStandardCardSpec& entry : HovanStandardCardRows())
        if (row && CProductType::Find(entry.code) == row)
            return entry.role;
    // None has two sources: a row outside the family, reached here, and an entry whose own role is
    // None. A caller cannot tell them apart from this value alone.
    return HovanRowRole::None;
}

// Uses the same scan as HovanRoleOf() but reads the video field. None is again ambiguous: it
// covers a row that is not in the list as well as a family row recorded without video inputs.
HovanVideoInputs HovanVideoInputsOf(const CProductType* row)
{
    for (const HovanStandardCardSpec& entry : HovanStandardCardRows())
        if (row && CProductType::Find(entry.code) == row)
            return entry.video;
    return HovanVideoInputs::None;
}

// Consults a separate list of codes, not the entries that hold roles and cards. Adding a family
// row to those entries therefore leaves this answer false until its code is in the trigger list
// too. A null row gives false.
bool HasSingleSourceTrigger(const CProductType* row)
{
    for (const char* code : HovanSingleTriggerRows())
        if (row && CProductType::Find(code) == row)
            return true;
    return false;
}

}  // namespace ProductRoles

namespace CardRoles {

// The card accessors follow the pattern of the product ones, with CardRow positions. They return
// the shared catalogue entry for a card type, which says nothing about whether a card is fitted in
// some product.
const CCardType* Power()
{
    return Card(CardRow::Power);
}

const CCardType* ComputerHovan()
{
    return Card(CardRow::ComputerHovan);
}

const CCardType* ComputerTavin()
{
    return Card(CardRow::ComputerTavin);
}

const CCardType* ComputerKalvo()
{
    return Card(CardRow::ComputerKalvo);
}

// TavinCardFlags() recognises this row by its address and replaces its flags for the firmware 6
// and 8 generations.
const CCardType* Dsp37()
{
    return Card(CardRow::Dsp37);
}

// The second row that TavinCardFlags() treats specially, with a flag word different from the one
// for Dsp37().
const CCardType* Dsp52()
{
    return Card(CardRow::Dsp52);
}

const CCardType* DspHovan()
{
    return Card(CardRow::DspHovan);
}

const CCardType* FifoClock()
{
    return Card(CardRow::FifoClock);
}

const CCardType* Clock74()
{
    return Card(CardRow::Clock74);
}

const CCardType* HovanAnalogueIn()
{
    return Card(CardRow::HovanAnalogueIn);
}

const CCardType* Mdi1()
{
    return Card(CardRow::Mdi1);
}

const CCardType* Mdi2()
{
    return Card(CardRow::Mdi2);
}

const CCardType* Mdi3()
{
    return Card(CardRow::Mdi3);
}

const CCardType* Tuner1()
{
    return Card(CardRow::Tuner1);
}

const CCardType* Tuner2()
{
    return Card(CardRow::Tuner2);
}

const CCardType* Zone1()
{
    return Card(CardRow::Zone1);
}

const CCardType* Zone2()
{
    return Card(CardRow::Zone2);
}

const CCardType* CoaxAnalogueOut()
{
    return Card(CardRow::CoaxAnalogueOut);
}

const CCardType* TessaroAnalogueOut()
{
    return Card(CardRow::TessaroAnalogueOut);
}

const CCardType* TessaroOut()
{
    return Card(CardRow::TessaroOut);
}

const CCardType* DualDigitalOut()
{
    return Card(CardRow::DualDigitalOut);
}

const CCardType* ThreeOut96()
{
    return Card(CardRow::ThreeOut96);
}

const CCardType* TwoOut96()
{
    return Card(CardRow::TwoOut96);
}

const CCardType* HovanAnalogueOut()
{
    return Card(CardRow::HovanAnalogueOut);
}

const CCardType* Jumper6()
{
    return Card(CardRow::Jumper6);
}

const CCardType* Jumper16()
{
    return Card(CardRow::Jumper16);
}

const CCardType* Jumper26()
{
    return Card(CardRow::Jumper26);
}

const CCardType* Lw33()
{
    return Card(CardRow::Lw33);
}

const CCardType* Lw43()
{
    return Card(CardRow::Lw43);
}

const CCardType* Jumper55()
{
    return Card(CardRow::Jumper55);
}

const CCardType* Jumper56()
{
    return Card(CardRow::Jumper56);
}

const CCardType* FourOut()
{
    return Card(CardRow::FourOut);
}

const CCardType* Single49()
{
    return Card(CardRow::Single49);
}

const CCardType* Single49b()
{
    return Card(CardRow::Single49b);
}

const CCardType* Single58()
{
    return Card(CardRow::Single58);
}

const CCardType* Single62()
{
    return Card(CardRow::Single62);
}

const CCardType* Single76()
{
    return Card(CardRow::Single76);
}

const CCardType* SixDigitalOut()
{
    return Card(CardRow::SixDigitalOut);
}

const CCardType* Slot11a()
{
    return Card(CardRow::Slot11a);
}

const CCardType* Slot11b()
{
    return Card(CardRow::Slot11b);
}

const CCardType* TwoSlotDigitalOut()
{
    return Card(CardRow::TwoSlotDigitalOut);
}

const CCardType* TwoDigital54()
{
    return Card(CardRow::TwoDigital54);
}

const CCardType* TwoDigital63()
{
    return Card(CardRow::TwoDigital63);
}

const CCardType* TwoDigital68()
{
    return Card(CardRow::TwoDigital68);
}

const CCardType* DvdController38()
{
    return Card(CardRow::DvdController38);
}

const CCardType* DvdDecoder()
{
    return Card(CardRow::DvdDecoder);
}

const CCardType* Decoder41()
{
    return Card(CardRow::Decoder41);
}

const CCardType* Controller60()
{
    return Card(CardRow::Controller60);
}

const CCardType* Decoder61()
{
    return Card(CardRow::Decoder61);
}

const CCardType* Px10()
{
    return Card(CardRow::Px10);
}

const CCardType* Px12()
{
    return Card(CardRow::Px12);
}

const CCardType* Zqx()
{
    return Card(CardRow::Zqx);
}

const CCardType* Analogue96Mirta()
{
    return Card(CardRow::Analogue96Mirta);
}

const CCardType* Analogue96Tavin()
{
    return Card(CardRow::Analogue96Tavin);
}

const CCardType* SixAnalogueIn()
{
    return Card(CardRow::SixAnalogueIn);
}

const CCardType* Phono()
{
    return Card(CardRow::Phono);
}

const CCardType* MultiAnalogue0()
{
    return Card(CardRow::MultiAnalogue0);
}

const CCardType* Analogue4()
{
    return Card(CardRow::Analogue4);
}

const CCardType* Balanced46()
{
    return Card(CardRow::Balanced46);
}

const CCardType* TwoDigital53()
{
    return Card(CardRow::TwoDigital53);
}

const CCardType* TwoDigital59()
{
    return Card(CardRow::TwoDigital59);
}

const CCardType* TwoDigital70()
{
    return Card(CardRow::TwoDigital70);
}

const CCardType* Digital51()
{
    return Card(CardRow::Digital51);
}

const CCardType* Digital5()
{
    return Card(CardRow::Digital5);
}

const CCardType* Digital66()
{
    return Card(CardRow::Digital66);
}

const CCardType* Digital65()
{
    return Card(CardRow::Digital65);
}

const CCardType* Digital75()
{
    return Card(CardRow::Digital75);
}

const CCardType* MultiDigital40()
{
    return Card(CardRow::MultiDigital40);
}

const CCardType* Digital42()
{
    return Card(CardRow::Digital42);
}

const CCardType* Digital69()
{
    return Card(CardRow::Digital69);
}

const CCardType* VideoEncoder()
{
    return Card(CardRow::VideoEncoder);
}

const CCardType* ProgressiveEncoder()
{
    return Card(CardRow::ProgressiveEncoder);
}

const CCardType* Hdmi()
{
    return Card(CardRow::Hdmi);
}

const CCardType* VideoInput()
{
    return Card(CardRow::VideoInput);
}

const CCardType* VideoTerminator()
{
    return Card(CardRow::VideoTerminator);
}

const CCardType* SwitchCompositeS()
{
    return Card(CardRow::SwitchCompositeS);
}

const CCardType* SwitchComponent()
{
    return Card(CardRow::SwitchComponent);
}

const CCardType* SwitchScart()
{
    return Card(CardRow::SwitchScart);
}

const CCardType* SwitchDvi()
{
    return Card(CardRow::SwitchDvi);
}

const CCardType* SwitchHdmi()
{
    return Card(CardRow::SwitchHdmi);
}

const CCardType* TavinComposite()
{
    return Card(CardRow::TavinComposite);
}

const CCardType* TavinSVideo()
{
    return Card(CardRow::TavinSVideo);
}

const CCardType* TavinComponent()
{
    return Card(CardRow::TavinComponent);
}

const CCardType* TavinSdi()
{
    return Card(CardRow::TavinSdi);
}

const CCardType* TavinMonitor()
{
    return Card(CardRow::TavinMonitor);
}

// This is the card row; the product row with a similar name is ProductRoles::SlavePatchBox(),
// which comes from the other table and has another type.
const CCardType* SlavePatch()
{
    return Card(CardRow::SlavePatch);
}

const CCardType* Decrypting()
{
    return Card(CardRow::Decrypting);
}

const CCardType* RfDemodulator()
{
    return Card(CardRow::RfDemodulator);
}

const CCardType* Tape()
{
    return Card(CardRow::Tape);
}

// Picks the flag word at the time of reading, so the shared catalogue row stays the same for other
// products. With firmware6Or8 true, Dsp37() gives 0x6C and Dsp52() gives 0x57; with it false, both
// give their own GetFlags() value, as other card types do in either case.
std::uint32_t TavinCardFlags(const CCardType* type, bool firmware6Or8)
{
    if (firmware6Or8 && type == Dsp37())
        return 0x6C;
    if (firmware6Or8 && type == Dsp52())
        return 0x57;
    // The type is dereferenced here without a test, so callers must pass a non-null card type.
    return type->GetFlags();
}

}  // namespace CardRoles

namespace SpeakerRoles {

// Position 7 is a different row from DefaultDigitalSubwoofer(), which is at 47. The names are
// close, so check which of the two a rule needs.
const CSpeakerType* DigitalSubwoofer()
{
    return Speaker(7);
}

const CSpeakerType* InWallDigitalSubwoofer()
{
    return Speaker(8);
}

// The digital default and its centre companion sit side by side at 20 and 21, as the Tessaro pair
// does at 27 and 28. The positions are still written out separately, so moving a pair means
// changing two accessors.
const CSpeakerType* DefaultDigitalLoudspeaker()
{
    return Speaker(20);
}

const CSpeakerType* DefaultDigitalCentre()
{
    return Speaker(21);
}

const CSpeakerType* DefaultTessaroLoudspeaker()
{
    return Speaker(27);
}

const CSpeakerType* DefaultTessaroCentre()
{
    return Speaker(28);
}

const CSpeakerType* GenericActive()
{
    return Speaker(37);
}

const CSpeakerType* GenericPassive()
{
    return Speaker(38);
}

const CSpeakerType* GenericSubwoofer()
{
    return Speaker(46);
}

const CSpeakerType* DefaultDigitalSubwoofer()
{
    return Speaker(47);
}

const CSpeakerType* FirstModule()
{
    return Speaker(53);
}

// The three passive modules take the consecutive positions 56, 57 and 58. A row inserted before
// them shifts all three, together with the ceiling loudspeaker at 59 and the Yorrin subwoofer at
// 60.
const CSpeakerType* FirstPassiveModule()
{
    return Speaker(56);
}

const CSpeakerType* SecondPassiveModule()
{
    return Speaker(57);
}

const CSpeakerType* ThirdPassiveModule()
{
    return Speaker(58);
}

const CSpeakerType* CeilingLoudspeaker()
{
    return Speaker(59);
}

const CSpeakerType* YorrinSubwoofer()
{
    return Speaker(60);
}

// The accessors are not in table order: this one goes back to position 30, with its centre version
// at 31. When renumbering after a table change, go through the whole namespace instead of stopping
// at the first higher number.
const CSpeakerType* Flagship()
{
    return Speaker(30);
}

const CSpeakerType* FlagshipCentre()
{
    return Speaker(31);
}

}  // namespace SpeakerRoles
