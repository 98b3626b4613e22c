/*
 * Tests how loudspeakers are inserted, changed, removed, linked and checked for wiring in a whole
 * system. A loudspeaker is looked up by its place, with subwoofers kept apart from the others, and
 * left and right places are usually filled as a pair. Questions to the user are answered by a
 * scripted prompt that also records them, so a test can demand a question or its absence. Products
 * and system state are shared by the whole system, so looped cases call DestroySystem before the
 * next one starts.
 */
#include "SpeakerSystem.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/products/ModelPrompt.h"
#include "model/products/SystemState.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "model/system/SpeakerInsertionRules.h"

namespace {

// Searches the catalogue for a suitable row instead of naming one: the first with 0x800000 in its
// second flags that is no subwoofer and lacks 0x200. Returns null when there is none, which the
// caller must check.
const CSpeakerType* TwoVariantRow()
{
    for (const CSpeakerType* row : SpeakerTypes())
        if ((row->GetFlags2() & 0x800000) && !row->IsSubwoofer() && !row->HasFlag(0x200))
            return row;
    return nullptr;
}

class SpeakerInsertionTest : public SpeakerSystemTest {
protected:
    void SetUp() override
    {
        SpeakerSystemTest::SetUp();
        // The system state is shared and not part of the fixture, so the bass settings are cleared
        // here to keep one test from affecting the next.
        GetSystemState().bass = {};
    }
};

}  // namespace

TEST_F(SpeakerInsertionTest, CancellingTheVariantQuestionMakesTheVariantPair)
{
    const CSpeakerType* row = TwoVariantRow();
    ASSERT_NE(row, nullptr);
    // False stands for a cancelled question. Cancelling does not stop the insertion: both places
    // of the pair get the variant type with four connections. Answering true, as in the second
    // half, keeps the catalogue row itself, with six.
    prompt.tessaroVariant = false;
    CSpeaker* left = InsertSpeaker(row, SP::FrontLeft, true, true);
    ASSERT_NE(left, nullptr);
    CSpeaker* right = CSpeaker::GetSpeakerAt(SP::FrontRight);
    ASSERT_NE(right, nullptr);
    for (CSpeaker* speaker : {left, right}) {
        EXPECT_TRUE(speaker->GetSpeakerType()->IsVariant());
        EXPECT_EQ(speaker->GetConnections().size(), 4u);
    }
    // Back at zero, so each wait cursor shown during the insertion was also taken away.
    EXPECT_EQ(shell.waitCursorDepth, 0);

    DestroySystem();
    prompt.tessaroVariant = true;
    left = InsertSpeaker(row, SP::FrontLeft, true, true);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->GetSpeakerType(), row);
    EXPECT_EQ(left->GetConnections().size(), 6u);
}

TEST_F(SpeakerInsertionTest, InsertingNeverOverwritesAPlace)
{
    // The right place is filled before the left one is inserted as a pair. Only the missing left
    // loudspeaker is added, which makes two in all. After that, an insertion at the occupied place
    // and one without a position both return null and leave the count at two.
    CSpeaker* right = CSpeaker::CreateAt(SpeakerRoles::GenericActive(), SP::FrontRight);
    CSpeaker* left = InsertSpeaker(SpeakerRoles::GenericActive(), SP::FrontLeft, true, false);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(CSpeaker::GetSpeakerAt(SP::FrontRight), right) << "the partner already there stays";
    EXPECT_EQ(CountSpeakers(), 2);
    EXPECT_EQ(InsertSpeaker(SpeakerRoles::GenericActive(), SP::FrontLeft, true, false), nullptr);
    EXPECT_EQ(InsertSpeaker(SpeakerRoles::GenericActive(), SP::NoPosition, true, false), nullptr);
    EXPECT_EQ(CountSpeakers(), 2);
    EXPECT_EQ(CSpeaker::GetSpeakerAt(SP::FrontLeft), left);
}

TEST_F(SpeakerInsertionTest, ChangingTheTypeChangesThePairAndRunsOneInsertion)
{
    shell.viewOptions[ViewOption::Speaker] = false;  // each insertion step asks to show the links
    CSpeaker* left = InsertSpeaker(SpeakerRoles::GenericActive(), SP::FrontLeft, true, false);
    CSpeaker* right = CSpeaker::GetSpeakerAt(SP::FrontRight);
    ASSERT_TRUE(left && right);
    // Counts anew at each call. Changing the type alters both loudspeakers of the pair but must
    // raise the count only to 1, which shows that the insertion ran once and not once per
    // loudspeaker.
    const auto commands = [&] { return shell.CountCalls("Command 32238"); };

    ChangeSpeakerType(left, SpeakerRoles::GenericActive());
    EXPECT_EQ(commands(), 0) << "the same type changes nothing";

    const CSpeakerType* digital = SpeakerRoles::DefaultDigitalLoudspeaker();
    ChangeSpeakerType(left, digital);
    EXPECT_EQ(commands(), 1);
    EXPECT_EQ(left->GetSpeakerType(), digital);
    EXPECT_EQ(right->GetSpeakerType(), digital);
    EXPECT_EQ(left->GetName(), CProductType::GetName(digital));
    EXPECT_EQ(left->GetConnections().size(), digital->GetConnections().size());
    // The connections are rebuilt from the new type while the loudspeaker object stays the same,
    // so each must belong to left and have lost its "AUTO" placeholder name. The comparison with 0
    // tests for a name that begins with "AUTO".
    for (CConnection* connection : left->GetConnections()) {
        EXPECT_EQ(connection->GetProduct(), left);
        EXPECT_NE(connection->GetName().find("AUTO"), 0u) << "named";
    }
    EXPECT_EQ(CSpeaker::GetSpeakerAt(SP::FrontLeft), left) << "the place is kept";
}

TEST_F(SpeakerInsertionTest, ChangingTheMasterToAnAnalogueTypeForgetsIt)
{
    CSpeaker* centre = InsertSpeaker(SpeakerRoles::DefaultDigitalCentre(), SP::FrontCentre, false, false);
    // The system state holds a plain pointer to the master. An analogue type cannot stay master,
    // so the change must set the pointer to null although the loudspeaker itself remains in the
    // system.
    GetSystemState().masterSpeaker = centre;
    prompt.Expect("Could not Connect Speakers", WinUtil::IDOK);  // nothing feeds it
    ChangeSpeakerType(centre, SpeakerRoles::GenericActive());
    EXPECT_EQ(GetSystemState().masterSpeaker, nullptr);
}

// The theatre card sets with a five-channel amplifier: as it enters, the
// amplifier takes the fronts, the rears and the centre from the controller's
// analogue outputs, and passive loudspeakers with an active subwoofer make 5.1
// without a question. (The Kalvo's digital theatre feeds a surround
// controller, not an amplifier.)
TEST_F(SpeakerInsertionTest, ATheatreSetWithAFiveChannelAmplifierMakesFivePointOne)
{
    struct Case {
        const char* name;
        const CProductType* row;
        std::vector<std::pair<const CCardType*, int>> cards;
    };
    const Case cases[] = {
        {"Tavin Analogue Theatre", ProductRoles::TavinV4(), CardRoles::TavinConfigurationCards(1)},
        {"Tavin Digital Theatre", ProductRoles::TavinV4(), CardRoles::TavinConfigurationCards(2)},
        {"Kalvo Analogue Theatre", ProductRoles::KalvoV3(), CardRoles::KalvoConfigurationCards(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProduct* controller = Make(c.row);
        ASSERT_NE(controller, nullptr);
        CCardContainer& cards = *controller->GetCardContainer();
        // A new controller already brings some cards, so only those of the set that are missing
        // are added. A card is matched by type and instance together, because a set may hold one
        // type more than once.
        for (const auto& [type, instance] : c.cards)
            if (!cards.FindCard(type, instance)) {
                EXPECT_TRUE(cards.AddCard(type, instance)) << CCardType::GetCode(type);
            }
        CProduct* amplifier = Make(ProductRoles::Corrin());
        ASSERT_NE(amplifier, nullptr);
        // The amplifier is connected before any loudspeaker exists, so the passive ones inserted
        // below find channels that are already fed.
        EXPECT_TRUE(amplifier->AutoConnectAmplifier(SP::NoPosition)) << "every channel connected";

        // Three insertions fill five places: front left and rear left bring their right partners,
        // and the centre stands alone. The subwoofer below makes it 5.1.
        for (const SP position : {SP::FrontLeft, SP::FrontCentre, SP::RearLeft}) {
            const char* message = "";
            ASSERT_TRUE(CanInsertSpeaker(position, SpeakerRoles::GenericPassive(), &message)) << message;
            ASSERT_NE(InsertSpeaker(SpeakerRoles::GenericPassive(), position, true, true), nullptr);
        }
        ASSERT_NE(InsertSpeaker(SpeakerRoles::GenericSubwoofer(), SP::FrontCentre, false, true), nullptr);
        // Returns the product at the far end of the first connected input, leaving out comms links
        // because they carry no sound. Null means that nothing feeds the loudspeaker.
        const auto feeder = [](const CSpeaker* speaker) -> const CProduct* {
            for (const CConnection* input : speaker->GetConnections())
                if (input->IsInput() && !input->IsComms() && input->IsConnected())
                    return input->GetConnections().front()->GetProduct();
            return nullptr;
        };
        for (const SP position : {SP::FrontLeft, SP::FrontRight, SP::FrontCentre, SP::RearLeft, SP::RearRight})
            EXPECT_EQ(feeder(CSpeaker::GetSpeakerAt(position)), amplifier) << int(position);
        // The subwoofer is active, so it hangs directly on the controller and takes no amplifier
        // channel.
        EXPECT_EQ(feeder(CSpeaker::GetSubwooferAt(SP::FrontCentre)), controller);
        for (const auto& question : prompt.asked)
            ADD_FAILURE() << question.caption << ": " << question.text;
        // Cleared so that a question already reported as a failure is not counted again for the
        // next set.
        prompt.asked.clear();
        DestroySystem();
    }
}

TEST_F(SpeakerInsertionTest, RemovalRules)
{
    const CSpeakerType* analogue = SpeakerRoles::GenericActive();
    struct Case {
        std::vector<std::pair<int, const CSpeakerType*>> places;
        int removed;
        bool subwoofer;
        const char* message;  // null: allowed
    };
    const CSpeakerType* sub = SpeakerRoles::GenericSubwoofer();
    // A place's own partner does not block removal: 7 may go while 1 is still there. Loudspeakers
    // that build on the pair do block it. With 6 and 2 present, 5 must wait for the side speakers,
    // and with 8 present, either 5 or 2 must wait for the height speakers. Nothing builds on the
    // height places, so 8 may go even with a subwoofer at 4.
    const Case cases[] = {
        {{{7, analogue}, {1, analogue}}, 7, false, nullptr},
        {{{7, analogue}, {1, analogue}, {0, analogue}}, 7, false, "You must first remove all other speakers."},
        {{{7, analogue}, {1, analogue}, {0, analogue}, {0, sub}, {2, sub}, {6, sub}}, 0, false,
         "You must first remove the centre or side subwoofers."},
        {{{0, analogue}, {4, sub}}, 0, false, "You must first remove the speaker at the rear centre position."},
        {{{0, sub}, {4, sub}}, 0, true, "You must first remove the speaker at the rear centre position."},
        {{{5, analogue}, {3, analogue}, {6, analogue}, {2, analogue}}, 5, false, "You must first remove the side speakers."},
        {{{5, analogue}, {3, analogue}, {8, analogue}}, 5, false, "You must first remove the height speakers."},
        {{{6, analogue}, {2, analogue}, {8, analogue}}, 2, false, "You must first remove the height speakers."},
        {{{8, analogue}, {9, analogue}, {4, sub}}, 8, false, nullptr},
        // The last loudspeaker that is digitally fed or a digital subwoofer
        // may not go while other digital loudspeakers remain.
        {{{0, SpeakerRoles::DigitalSubwoofer()}, {4, SpeakerRoles::DefaultDigitalSubwoofer()}}, 0, true,
         "It is not possible to remove this DSP speaker because digital subwoofer(s) are present.\n"
         "At least one DSP speaker must be present in a system containing digital subwoofers."},
    };
    for (const Case& c : cases) {
        for (const auto& [position, type] : c.places)
            ASSERT_NE(CSpeaker::CreateAt(type, position), nullptr);
        // One place can hold a loudspeaker and a subwoofer at once, as place 0 does in the third
        // case, so the case must say which of them is meant.
        CSpeaker* speaker = c.subwoofer ? CSpeaker::GetSubwooferAt(c.removed) : CSpeaker::GetSpeakerAt(c.removed);
        ASSERT_NE(speaker, nullptr);
        // The message may be written only when removal is refused, and the starting text shows
        // whether an allowed removal left it alone. Null is also accepted, for callers that want
        // just the answer.
        Util::String message = "untouched";
        EXPECT_EQ(speaker->CanRemove(&message), c.message == nullptr) << c.removed;
        EXPECT_EQ(message, c.message ? c.message : "untouched");
        EXPECT_EQ(speaker->CanRemove(nullptr), c.message == nullptr);
        DestroySystem();
    }
}

TEST_F(SpeakerInsertionTest, WiringNeedsAreToldInTheControllersName)
{
    CProduct* controller = MakeController(ProductRoles::TavinV4());
    const Util::String name = controller->GetDefaultName();
    CSpeaker* passive = CSpeaker::CreateAt(SpeakerRoles::GenericPassive(), SP::FrontLeft);
    Util::String message;
    EXPECT_TRUE(passive->CanBeWired(true, &message)) << "no digital input: nothing needed";
    EXPECT_FALSE(passive->CanBeWired(false, nullptr));
    EXPECT_FALSE(passive->CanBeWired(false, &message));
    // Builds the message as the model does: the hint about an output card appears only when the
    // controller has type flag 0x400000. The last part begins with its own line break, so without
    // the hint an empty line is left in between.
    Util::String expected = "Not all speakers can be connected to the " + name + ".\n";
    if (controller->HasTypeFlag(0x400000))
        expected += "You may need to add an output card to the " + name + ".";
    expected += "\nIt may be necessary to add an amplifier,\nor to change the connections between any existing "
                "amplifiers and the controller.";
    EXPECT_EQ(message, expected);
    EXPECT_FALSE(CanWireAllSpeakers(false, &message));

    // Fed over coax from its partner, but no comms or Tessaro link.
    CProduct::Destroy(passive);
    CSpeaker* left = CSpeaker::CreateAt(SpeakerRoles::DefaultDigitalLoudspeaker(), SP::FrontLeft);
    CSpeaker* right = CSpeaker::CreateAt(SpeakerRoles::DefaultDigitalLoudspeaker(), SP::FrontRight);
    Find(left, ConnectionKind::DigitalCoax, ConnectorFlag::Output)
        ->Connect(Find(right, ConnectionKind::DigitalCoax, ConnectorFlag::Input), false);
    // The coax link alone satisfies the check with false. The check with true also wants a comms
    // or Tessaro link for a loudspeaker that has a digital input connected, so it fails until the
    // comms link below is made. The left loudspeaker has only outputs linked and does not hold the
    // whole system back.
    ASSERT_TRUE(right->HasDigitalInputConnected());
    EXPECT_TRUE(right->CanBeWired(false, nullptr));
    EXPECT_FALSE(right->CanBeWired(true, &message));
    // The controller's numbered slots could take a slave patch card instead.
    EXPECT_EQ(message, "Not all speakers can be connected to the " + name +
                           ".\nYou must insert a Quill slave patch box or slave patch (RQ50) card.");
    Find(left, ConnectionKind::Comms, ConnectorFlag::Output)
        ->Connect(Find(right, ConnectionKind::Comms, ConnectorFlag::Input), false);
    EXPECT_TRUE(right->CanBeWired(true, nullptr));
    EXPECT_TRUE(CanWireAllSpeakers(true, nullptr));
}

TEST_F(SpeakerInsertionTest, HighResolutionPath)
{
    CSpeaker* analogue = CSpeaker::CreateAt(SpeakerRoles::GenericActive(), SP::FrontCentre);
    EXPECT_TRUE(analogue->IsConnectedToController(0)) << "an unlinked input limits nothing";
    const CSpeakerType* plain = SpeakerRoles::DefaultDigitalLoudspeaker();
    ASSERT_FALSE(plain->HasFlag(0x20));
    CSpeaker* digital = CSpeaker::CreateAt(plain, SP::FrontLeft);
    // Without flag 0x20 the answer depends on two things together: a type with 0x40 and a
    // loudspeaker switched to high resolution. The next line fixes the actual result, since
    // nothing has switched this one on.
    EXPECT_EQ(digital->IsConnectedToController(0), plain->HasFlag(0x40) && digital->IsHighResCapable());
    EXPECT_FALSE(digital->IsConnectedToController(0));

    // Fed from a loudspeaker that cannot pass it on.
    CSpeaker* right = CSpeaker::CreateAt(SpeakerRoles::Flagship(), SP::FrontRight);
    ASSERT_TRUE(SpeakerRoles::Flagship()->HasFlag(0x20) || SpeakerRoles::Flagship()->HasFlag(0x40));
    if (SpeakerRoles::Flagship()->HasFlag(0x40))
        right->OnInserted(kNoSourceKey, {});  // sets the flag of a type that takes it on request
    // The signal runs from the plain loudspeaker's output to the flagship's input. The flagship
    // could handle high resolution itself, but the answer covers the whole path, so the incapable
    // feeder makes it false.
    Find(digital, ConnectionKind::DigitalCoax, ConnectorFlag::Output)
        ->Connect(right->GetConnections().Find(ConnectionKind::DigitalCoax | ConnectionKind::Tessaro, 0x1000000), false);
    EXPECT_FALSE(right->IsConnectedToController(0));
}

// The FLV20's analogue outputs as products stored by earlier versions hold
// them: 1, 2 and 3 make every place analogue, 4 the front pair only, 5 the
// rear pair only; 0 and any other value none.
TEST_F(SpeakerInsertionTest, FalvoAnalogueOutDecidesWhichPlacesAreAnalogue)
{
    struct Case {
        int analogueOut;
        std::vector<std::pair<int, bool>> analoguePlaces;  // position, subwoofer
    };
    const std::pair<int, bool> sub{SP::FrontCentre, true}, centre{SP::FrontCentre, false};
    const std::pair<int, bool> frontLeft{SP::FrontLeft, false}, frontRight{SP::FrontRight, false};
    const std::pair<int, bool> rearLeft{SP::RearLeft, false}, rearRight{SP::RearRight, false};
    const std::vector<std::pair<int, bool>> everyPlace{frontLeft, frontRight, rearLeft, rearRight, centre, sub};
    const Case cases[] = {{0, {}},
                          {1, everyPlace},
                          {2, everyPlace},
                          {3, everyPlace},
                          {4, {frontLeft, frontRight}},
                          {5, {rearLeft, rearRight}},
                          {6, {}},
                          {9, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.analogueOut);
        MakeController(ProductRoles::SecondFalvoVariant());
        // The controller just made is the first product, so its item decides the kinds. It must be
        // set before the loudspeakers are ensured, because they are created by what it says.
        GetFirstProduct()->GetRootItem()->Find("Audio\\Analogue Out")->SetValue(c.analogueOut);
        SpeakerRecord mains{};
        SpeakerRecord subs{};
        // Four calls fill all six places, because front left and rear left bring their partners.
        // Loudspeakers and subwoofers have separate records, since both kinds can stand at the
        // front centre and would otherwise share an index.
        EnsureFalvoSpeaker(SP::FrontLeft, false, mains);
        EnsureFalvoSpeaker(SP::RearLeft, false, mains);
        EnsureFalvoSpeaker(SP::FrontCentre, false, mains);
        EnsureFalvoSpeaker(SP::FrontCentre, true, subs);
        for (const std::pair<int, bool>& place : everyPlace) {
            const auto [position, subwoofer] = place;
            CSpeaker* speaker = subwoofer ? CSpeaker::GetSubwooferAt(position) : CSpeaker::GetSpeakerAt(position);
            ASSERT_NE(speaker, nullptr) << position << subwoofer;
            EXPECT_EQ((subwoofer ? subs : mains)[static_cast<std::size_t>(position)], speaker);
            // A place that the case does not list must hold a DSP type, so both outcomes are
            // checked for each of the six places.
            const bool analogue = std::count(c.analoguePlaces.begin(), c.analoguePlaces.end(), place) > 0;
            EXPECT_EQ(speaker->GetSpeakerType()->IsDSP(), !analogue) << position << subwoofer;
        }
        DestroySystem();
    }
}

TEST_F(SpeakerInsertionTest, FalvoGroupItemsWantTheirKinds)
{
    MakeController(ProductRoles::FirstFalvoVariant());
    OutputsItem("Left/Right")->SetValue(3);  // analogue small
    OutputsItem("Subwoofer")->SetValue(1);    // digital
    SpeakerRecord mains{};
    SpeakerRecord subs{};
    EnsureFalvoSpeaker(SP::FrontLeft, false, mains);
    EnsureFalvoSpeaker(SP::FrontCentre, true, subs);
    // The item for the rear pair was left alone, so its group is 0. Nothing is created, null comes
    // back, and the record keeps its null at that place.
    EXPECT_EQ(EnsureFalvoSpeaker(SP::RearLeft, false, mains), nullptr) << "group 0 wants nothing";
    EXPECT_TRUE(CSpeaker::GetSpeakerAt(SP::FrontRight)->IsAnalogue());
    EXPECT_TRUE(CSpeaker::GetSubwooferAt(SP::FrontCentre)->GetSpeakerType()->IsDSP());
    EXPECT_EQ(mains[SP::RearLeft], nullptr);
}

TEST_F(SpeakerInsertionTest, EnsureKeepsALoudspeakerOfTheWantedKind)
{
    MakeController(ProductRoles::TavinV4());
    CSpeaker* digital = InsertSpeaker(SpeakerRoles::Flagship(), SP::FrontLeft, true, false);
    ASSERT_NE(digital, nullptr);
    CItem* outputType = CSpeaker::GetSpeakerAt(SP::FrontLeft)->GetOutputItem()->Find("Output type");
    outputType->SetValue(3);
    // The record is filled for the whole pair, although the call names only the left place. The
    // first call finds both loudspeakers to be of the wanted kind and returns the existing one.
    SpeakerRecord record{};
    EXPECT_EQ(EnsureSpeakerForOutput(SP::FrontLeft, false, record), digital) << "DSP both: kept";
    EXPECT_EQ(record[SP::FrontRight], CSpeaker::GetSpeakerAt(SP::FrontRight));

    // With output type 1 the digital pair no longer fits. Both places are refilled with the
    // generic active type, and the count stays at 2 because the old ones are replaced, not joined.
    outputType->SetValue(1);
    CSpeaker* replaced = EnsureSpeakerForOutput(SP::FrontLeft, false, record);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->GetSpeakerType(), SpeakerRoles::GenericActive());
    EXPECT_EQ(CSpeaker::GetSpeakerAt(SP::FrontRight)->GetSpeakerType(), SpeakerRoles::GenericActive());
    EXPECT_EQ(CountSpeakers(), 2);
}

TEST_F(SpeakerInsertionTest, APassiveLoudspeakerWithoutAmplifierIsKeptWithAWarning)
{
    // The prompts come in this order: the offer of an amplifier, which is declined, and then the
    // warning that wiring failed. Neither undoes the insertion. The recorded text is checked as
    // well, because it must name the loudspeaker it is about.
    prompt.Expect("Insert Amp for Passive Speaker", WinUtil::IDNO);
    prompt.Expect("Could not Wire Speakers", WinUtil::IDOK);
    CSpeaker* passive = InsertSpeaker(SpeakerRoles::GenericPassive(), SP::FrontCentre, true, true);
    ASSERT_NE(passive, nullptr);
    EXPECT_EQ(CSpeaker::GetSpeakerAt(SP::FrontCentre), passive);
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[0].text, "Do you wish to insert an amplifier to drive the " + passive->GetDisplayName() + "?");
}

TEST_F(SpeakerInsertionTest, InsertedLoudspeakerSharesItsSettingsWithThePartner)
{
    MakeController(ProductRoles::TavinV4());
    CSpeaker* left = InsertSpeaker(SpeakerRoles::GenericActive(), SP::FrontLeft, true, false);
    CSpeaker* right = CSpeaker::GetSpeakerAt(SP::FrontRight);
    // Only the partner's distance is changed. When OnInserted then runs for the left one, its own
    // 36 is written over the partner's 150, so the settings pass from the inserted loudspeaker to
    // its partner and not back.
    right->GetOutputItem()->Find("Distance")->SetValue(150);
    left->OnInserted(kNoSourceKey, {});
    EXPECT_EQ(CSpeaker::GetSpeakerAt(SP::FrontRight), right) << "back in its place";
    EXPECT_EQ(left->GetOutputItem()->Find("Distance")->GetValue(), 36) << "the partner was not consulted";
    EXPECT_EQ(right->GetOutputItem()->Find("Distance")->GetValue(), 36);
    EXPECT_EQ(right->GetOutputItem()->Find("Size")->GetValue(), 17) << "an analogue main loudspeaker";
    EXPECT_EQ(right->GetOutputItem()->Find("Size")->GetDefaultText(), "17");
}

TEST_F(SpeakerInsertionTest, DigitalSubwoofersHangOnTheFrontLoudspeakers)
{
    ASSERT_NE(Make(ProductRoles::MirtaV3()), nullptr);
    const CSpeakerType* tessaro = SpeakerRoles::DefaultTessaroLoudspeaker();
    CSpeaker* left = CSpeaker::CreateAt(tessaro, SP::FrontLeft);
    CSpeaker* right = CSpeaker::CreateAt(tessaro, SP::FrontRight);
    CSpeaker* sideLeft = CSpeaker::CreateAt(SpeakerRoles::DigitalSubwoofer(), SP::SideLeft);
    CSpeaker* sideRight = CSpeaker::CreateAt(SpeakerRoles::DigitalSubwoofer(), SP::SideRight);
    EXPECT_FALSE(LinkDigitalSubwoofer(sideLeft, sideRight)) << "the front left is not fed over Tessaro";

    // The front right feeds the front left here. Until that link exists, LinkDigitalSubwoofer
    // returns false for the very same two subwoofers. Afterwards each side subwoofer takes its
    // input from the front loudspeaker on its own side.
    Find(right, ConnectionKind::Tessaro, ConnectorFlag::Output)
        ->Connect(Find(left, ConnectionKind::Tessaro, ConnectorFlag::Input), false);
    ASSERT_TRUE(left->HasTessaroInputConnected());
    // The kind of loudspeaker is checked too: a front loudspeaker is refused even though it is now
    // fed over Tessaro. The second argument may be null.
    EXPECT_FALSE(LinkDigitalSubwoofer(left, nullptr)) << "not a digital subwoofer";
    EXPECT_TRUE(LinkDigitalSubwoofer(sideLeft, sideRight));
    EXPECT_TRUE(Find(sideLeft, ConnectionKind::Tessaro, ConnectorFlag::Input)
                    ->IsConnectedTo(Find(left, ConnectionKind::Tessaro, ConnectorFlag::Output)));
    EXPECT_TRUE(Find(sideRight, ConnectionKind::Tessaro, ConnectorFlag::Input)
                    ->IsConnectedTo(Find(right, ConnectionKind::Tessaro, ConnectorFlag::Output)));
}

TEST_F(SpeakerInsertionTest, ASlavePatchBoxIsOfferedWhereNoCardCanBe)
{
    ASSERT_NE(Make(ProductRoles::Kemro()), nullptr);
    // The first offer is declined and must leave the controller as the only product. Declining is
    // not remembered: the second call asks again, and accepting adds the box as the last product
    // in the system.
    prompt.Expect("Insert Quill", WinUtil::IDNO);
    OfferSlavePatch();
    EXPECT_EQ(SystemProducts().size(), 1u);
    prompt.Expect("Insert Quill", WinUtil::IDYES);
    OfferSlavePatch();
    ASSERT_EQ(SystemProducts().size(), 2u);
    EXPECT_TRUE(SystemProducts().back()->IsSlavePatchBox());
}
