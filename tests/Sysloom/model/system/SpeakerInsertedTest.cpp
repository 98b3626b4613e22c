/*
 * Calls OnInserted on a front left loudspeaker in a freshly built system and checks the
 * consequences: the questions asked, the amplifiers added, the inputs connected and the partner's
 * settings. Each test makes the controller first, places the loudspeaker, and only then calls
 * OnInserted. Where a question is due, its answer is queued on the prompt beforehand, because the
 * call itself asks it.
 */
#include "SpeakerWiringFixture.h"

#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "catalogues/Catalogues.h"
#include "model/CardProducts.h"
#include "model/system/SpeakerInsertionRules.h"
#include "model/products/ModelShell.h"

using namespace ConnectionKind;
using namespace TestFlags;
namespace Roles = SpeakerRoles;

namespace {

class SpeakerInsertedTest : public LoudspeakerSystemTest {
protected:
    static CItem* Output(SP position, bool subwoofer = false)
    {
        // The two columns are looked up separately, so a subwoofer and a main loudspeaker at one
        // position give different items. An empty place gives null, so the place must be filled
        // before the result is dereferenced.
        const CSpeaker* speaker = subwoofer ? CSpeaker::GetSubwooferAt(position) : CSpeaker::GetSpeakerAt(position);
        return speaker ? speaker->GetOutputItem() : nullptr;
    }
};

}  // namespace

// No to the amplifier question, or Yes and OK in an "Insert Amplifier" that
// lists no amplifier for it (an AM5's): either way the user is told.
TEST_F(SpeakerInsertedTest, APassiveLoudspeakerWithoutAmplifierAsksAndStaysUnwired)
{
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes, no amplifier listed" : "No");
        // Both passes share one fixture, so the system and the recorded questions of the first
        // pass must go; otherwise the count of two asked below would include them.
        DestroySystem();
        prompt.asked.clear();
        MakeController({Descriptor(Analogue, Out | Channel(SP::FrontLeft) | Channel(SP::FrontRight))});
        CSpeaker* left = Place(Roles::GenericPassive(), SP::FrontLeft);
        prompt.Expect("Insert Amp for Passive Speaker", yes ? WinUtil::IDYES : WinUtil::IDNO);
        // A null type paired with true stands for OK pressed with no amplifier chosen.
        if (yes)
            prompt.amplifierChoice.emplace(nullptr, true);
        prompt.Expect("Could not Wire Speakers", WinUtil::IDOK);
        // Taken after Place, so any difference can only come from OnInserted, such as an added
        // amplifier.
        const std::size_t productsBefore = SystemProducts().size();
        // The result is true although the wiring fails: a loudspeaker left unwired still counts as
        // inserted.
        EXPECT_TRUE(left->OnInserted(kNoSourceKey, ""));
        ASSERT_EQ(prompt.asked.size(), 2u);
        EXPECT_EQ(prompt.asked[0].text,
                  "Do you wish to insert an amplifier to drive the " + left->GetDisplayName() + "?");
        EXPECT_EQ(prompt.asked[1].text,
                  "The speaker wiring could not be completed.\nPlease add an amplifier to complete the speaker "
                  "configuration.");
        EXPECT_EQ(CSpeaker::GetSpeakerAt(SP::FrontLeft), left) << "the loudspeaker stays";
        EXPECT_EQ(SystemProducts().size(), productsBefore);
        EXPECT_FALSE(HasConnectedNonCommsInput(left));
    }
}

TEST_F(SpeakerInsertedTest, ADigitalPairIsWiredAndItsOutputsSetAlike)
{
    MakeCatalogueController(ProductRoles::Sorvek());
    // The option starts off, so the single Command 32238 counted at the end has something to
    // switch on.
    shell.viewOptions[ViewOption::Speaker] = false;
    CSpeaker* left = Place(Roles::DefaultDigitalLoudspeaker(), SP::FrontLeft);
    Output(SP::FrontLeft)->Find("Sensitivity")->SetValue(7);
    EXPECT_TRUE(left->OnInserted(kNoSourceKey, ""));
    EXPECT_EQ(Output(SP::FrontLeft)->Find("Size")->GetValue(), 31);
    EXPECT_EQ(Output(SP::FrontLeft)->Find("Level")->GetValue(), 0);
    // Sensitivity is the telling name here: 7 was set on the left output alone, so the right one
    // has to take it over during the insertion.
    for (const char* name : {"Distance", "Size", "Level", "Sensitivity"})
        EXPECT_EQ(Output(SP::FrontRight)->Find(name)->GetValue(), Output(SP::FrontLeft)->Find(name)->GetValue())
            << name;
    EXPECT_EQ(Output(SP::FrontRight)->Find("Sensitivity")->GetDefaultText(), "7") << "the partner's values become defaults";
    EXPECT_EQ(shell.CountCalls("Command 32238"), 1) << "loudspeaker links are shown";
    EXPECT_TRUE(GetSystemState().autoWiringDone);
}

TEST_F(SpeakerInsertedTest, AControllerTakingOutputCardsOffersOneWhenNoOutputFeedsTheLoudspeaker)
{
    // The one output is Comms and names no loudspeaker channel, so nothing can feed the
    // loudspeaker. 0x400000 is the flag that goes with card slots here and in the rules test.
    MakeController({Descriptor(Comms, Out, "1")}, 0x20000 | 0x400000, "CTL1");
    CSpeaker* left = Place(Roles::GenericActive(), SP::FrontLeft);
    left->OnInserted(kNoSourceKey, "");
    ASSERT_EQ(prompt.addCardTexts.size(), 1u);
    EXPECT_EQ(prompt.addCardTexts[0],
              "No outputs are available for this speaker; you must add an output card to the CTL1.");

    // A passive loudspeaker is left to the amplifier question instead.
    DestroySystem();
    prompt.addCardTexts.clear();
    MakeController({Descriptor(Comms, Out, "1")}, 0x20000 | 0x400000, "CTL1");
    CSpeaker* passive = Place(Roles::GenericPassive(), SP::FrontLeft);
    prompt.Expect("Insert Amp for Passive Speaker", WinUtil::IDNO);
    prompt.Expect("Could not Wire Speakers", WinUtil::IDOK);
    passive->OnInserted(kNoSourceKey, "");
    EXPECT_TRUE(prompt.addCardTexts.empty());
}

TEST_F(SpeakerInsertedTest, AnAmplifierChosenForAPassivePairIsConnectedAndDrivesIt)
{
    // F carries both front channels on one output, while L and R carry one each, so single-channel
    // amplifiers have an output of their own channel to use.
    MakeController({Descriptor(Analogue, Out | Channel(SP::FrontLeft) | Channel(SP::FrontRight), "F"),
                    Descriptor(Analogue, Out | Channel(SP::FrontLeft), "L"),
                    Descriptor(Analogue, Out | Channel(SP::FrontRight), "R")});
    CSpeaker* left = Place(Roles::GenericPassive(), SP::FrontLeft);
    const CProductType* monoblock = nullptr;
    // If several types carry 0x8000, the last one wins; the test needs just one of which a pair
    // takes two.
    for (const CProductType* type : GenericAmplifierTypes())
        if (type->HasFlag(0x8000))
            monoblock = type;
    ASSERT_NE(monoblock, nullptr);
    prompt.Expect("Insert Amp for Passive Speaker", WinUtil::IDYES);
    prompt.amplifierChoice = std::make_pair(monoblock, true);
    left->OnInserted(kNoSourceKey, "");
    EXPECT_EQ(CountProductsOfType(monoblock), 2) << "one amplifier per channel of the pair";
    // Walks back from each loudspeaker of the pair: the other end of a connected input belongs to
    // the product feeding it. The assertion on null has to precede the type check, which
    // dereferences the result.
    for (SP position : {SP::FrontLeft, SP::FrontRight}) {
        const CProduct* feeding = nullptr;
        for (const CConnection* input : CSpeaker::GetSpeakerAt(position)->GetConnections())
            if (input->IsInput() && input->IsConnected())
                feeding = input->GetConnections().front()->GetProduct();
        ASSERT_NE(feeding, nullptr) << int(position);
        EXPECT_EQ(feeding->GetProductType(), monoblock) << int(position);
    }
}

TEST_F(SpeakerInsertedTest, ASlottedControllerAcceptsALoudspeakerACardCouldStillDrive)
{
    CardMakers cardProducts({ProductClass::Tavin}, true);
    MakeCatalogueController(ProductRoles::TavinV4());
    const char* message = "untouched";
    // Acceptance leaves the message pointer alone, which the marker text proves. No output can
    // drive the loudspeaker yet; the possibility of a card is enough.
    EXPECT_TRUE(CanInsertSpeaker(SP::FrontLeft, Roles::DefaultDigitalLoudspeaker(), &message));
    EXPECT_STREQ(message, "untouched");

    // Being accepted does not mean being wired: the insertion still reports that a card is needed,
    // naming the controller by its code.
    CSpeaker* left = Place(Roles::DefaultDigitalLoudspeaker(), SP::FrontLeft);
    left->OnInserted(kNoSourceKey, "");
    ASSERT_EQ(prompt.addCardTexts.size(), 1u);
    EXPECT_EQ(prompt.addCardTexts[0], "No outputs are available for this speaker; you must add an output card to the " +
                                          std::string(ProductRoles::TavinV4()->GetCode()) + ".");
}
