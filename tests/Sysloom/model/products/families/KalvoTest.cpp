/*
 * Checks how a Kalvo takes, places and loses its cards, and how its settings follow its links, its
 * source keys and a fetch. A test has the fixture build the product through Make from a small
 * definition written here, changes its cards or links, calls an entry point such as CanAddCard,
 * ApplyDefaults or OnFetched, and compares cards, slots or items. Cards go in through the
 * container's AddCard where the Kalvo's own rules must stay out of the way. Tests that go through
 * several cases call DestroySystem in between, so that a product left over cannot join the next
 * case's system.
 */
#include "ControllerTestSupport.h"
#include "ProductTestSupport.h"

#include "catalogues/Roles.h"
#include "foundation/Exception.h"
#include "model/ModelTest.h"
#include "model/items/Item.h"
#include "model/products/families/Kalvo.h"
#include "model/system/Card.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"

#include <optional>

using namespace CardRoles;

namespace {

// A Kalvo with the items its rules set and twelve source keys whose input is
// the disc (input 0 on card 22) for the even keys and input 3 for the odd ones.
std::string KalvoDefinition()
{
    std::string sources;
    for (int key = 0; key < 12; ++key) {
        // A key owns a block of eight bytes from 512 on: key 5 starts at 552, so its input is byte
        // 552, its card type 553, its card number 554 and "Internal" 555. Blocks must not overlap,
        // or setting one key would alter another.
        const int base = 512 + 8 * key;
        sources += "<node name=\"Key " + std::to_string(key) + "\">" + ByteItem("Audio input", base, key % 2 ? 3 : 0) +
                   ByteItem("Audio input card type", base + 1, 22) + ByteItem("Audio input card number", base + 2, 0) +
                   YesNoItem("Internal", base + 3) + "</node>";
    }
    // Items may share a byte: "RZ52v2" and "Analogue output" both live in byte 2 and differ in the
    // bit. The tests ask GetItem for "RZ52v2" or "Audio\\Multi-channel", paths that begin below
    // "Setup", so moving an item out of that folder breaks them.
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<product>\n"
           "  <xinclude href=\"Common.ovl\" once=\"true\"/>\n"
           "  <node name=\"Kalvo\">\n"
           "    <node name=\"Setup\">" +
           YesNoItem("RZ52v2", 2) + YesNoItem("Analogue output", 2, 1) + "<node name=\"Audio\">" + YesNoItem("Multi-channel", 3) +
           YesNoItem("Digital format (main)", 3, 1) + YesNoItem("Kestra (main)", 3, 2) + YesNoItem("Digital format (aux)", 3, 3) +
           YesNoItem("Kestra (aux)", 3, 4) + "</node></node>\n"
           "    <node name=\"System\">" + ByteItem("Controller", 64, 1) + "</node>\n"
           "    <node name=\"Sources\">" +
           sources +
           "</node>\n"
           "  </node>\n</product>\n";
}

// Fixture that owns the definition files and offers typed ways to get a Kalvo. The pointers it
// hands out belong to the system and die with DestroySystem.
class KalvoTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // Built after the base set-up and before the first Make. Both file names get the same
        // text, so a difference between the CKalvo_3 and CKalvo_4 tests comes from class or row
        // and not from the definition.
        definitions.emplace(std::map<std::string, std::string>{{"Kalvo3.ovl", KalvoDefinition()},
                                                               {"Kalvo4.ovl", KalvoDefinition()}});
    }
    CKalvo_3* MakeKalvo3()
    {
        // A product of another class turns into null here. ASSERT_NE cannot be used in a function
        // that returns a value, so the failure is recorded and the caller still receives the null.
        auto* kalvo = dynamic_cast<CKalvo_3*>(Make(ProductRoles::KalvoV3()));
        EXPECT_NE(kalvo, nullptr);
        return kalvo;
    }
    CKalvo_4* MakeKalvo4(const CProductType* row)
    {
        auto* kalvo = dynamic_cast<CKalvo_4*>(Make(row));
        EXPECT_NE(kalvo, nullptr);
        return kalvo;
    }
    // A Kalvo with no cards but the given ones, fitted without a placement.
    CKalvo_3* KalvoHolding(std::initializer_list<const CCardType*> types)
    {
        CKalvo_3* kalvo = MakeKalvo3();
        kalvo->RemoveAllCards();
        // The qualified call picks the container's version even if the Kalvo overrides it, so a
        // combination the Kalvo would refuse can still be set up.
        for (const CCardType* type : types)
            kalvo->CCardContainer::AddCard(type, 0);
        return kalvo;
    }
    // A path that finds nothing gives -1, which differs from both 0 and 1, so a misspelt path
    // cannot pass for an item that is switched off.
    static int Value(const CProduct* product, const char* path)
    {
        const CItem* item = product->GetItem(path);
        return item ? item->GetValue() : -1;
    }

    // Optional because the folder can only be made once the base set-up has run. As a member it
    // lasts through the whole test, including a second Make after DestroySystem.
    std::optional<DefinitionFolder> definitions;
};

TEST_F(KalvoTest, FactoryMakesEachRowItsOwnClass)
{
    // The system is emptied between the rows, so each of the three products is made as the first
    // one of its system.
    EXPECT_NE(dynamic_cast<CKalvo_3*>(Make(ProductRoles::KalvoV3())), nullptr);
    DestroySystem();
    EXPECT_NE(dynamic_cast<CKalvo_4*>(Make(ProductRoles::KalvoV4())), nullptr);
    DestroySystem();
    CProduct* second = Make(ProductRoles::KalvoV4Second());
    EXPECT_NE(dynamic_cast<CKalvo_4*>(second), nullptr);
    EXPECT_EQ(second->GetImage().size(), 1024u);
    EXPECT_NE(dynamic_cast<CTypeable*>(second), nullptr);
}

TEST_F(KalvoTest, PlainKalvoStartsWithItsStandardCardsInTheirSlots)
{
    // The codes are compared as an ordered list, so a change in the order in which the standard
    // cards go in fails here just as a missing card does.
    CKalvo_3* kalvo = MakeKalvo3();
    // The video encoder brings the terminator it needs.
    EXPECT_EQ(CardCodes(*kalvo),
              (std::vector<std::string>{"IEC", "MT70", "VT82", "VE80", "DD39", "PX12", "ZQX12"}));
    // GetSlotOf gives the top slot of a card. The encoder stands at 20 here but at 16 when it is
    // alone in the next test, because the terminator at 17 comes first and the encoder's three
    // slots then begin at 18.
    EXPECT_EQ(kalvo->GetSlotOf(kalvo->FindCard(Power())), 27);
    EXPECT_EQ(kalvo->GetSlotOf(kalvo->FindCard(ComputerKalvo())), 1);
    EXPECT_EQ(kalvo->GetSlotOf(kalvo->FindCard(VideoTerminator())), 17);
    EXPECT_EQ(kalvo->GetSlotOf(kalvo->FindCard(VideoEncoder())), 20);
}

TEST_F(KalvoTest, AllocateSlotsPlacesFixedGeneralAndVideoCardsInTheirRanges)
{
    struct Case {
        const char* name;
        std::vector<const CCardType*> cards;
        // Holds filled slots and no others; a slot missing from this map is expected to be empty.
        std::map<int, const CCardType*> expected;  // top slot -> card type
        // The expected result of AllocateSlots. When it is false, the cards that did find room are
        // still expected in the map.
        bool fits;
    };
    // The general and video cards used here take three slots each. Digital42 starts at 2, so its
    // top slots are 4, 7, 10 and 13, and a fifth would need 14 to 16, where the video range
    // begins. Video cards start at 14, with tops at 16, 19, 22 and 25; a fifth would need 26 to 28
    // and run past 27. Two cards with the same fixed slot are no failure: the later one replaces
    // the earlier in the map.
    const std::vector<Case> cases = {
        {"fixed slots", {Power(), ComputerKalvo(), Px12()}, {{27, Power()}, {1, ComputerKalvo()}, {25, Px12()}}, true},
        {"later card of a fixed slot wins", {DvdDecoder(), Zqx()}, {{15, Zqx()}}, true},
        {"general cards from slot 2", {Digital42(), Digital42()}, {{4, Digital42()}, {7, Digital42()}}, true},
        {"general cards stop below slot 14",
         {Digital42(), Digital42(), Digital42(), Digital42(), Digital42()},
         {{4, Digital42()}, {7, Digital42()}, {10, Digital42()}, {13, Digital42()}},
         false},
        {"video cards from slot 14", {VideoEncoder(), SwitchCompositeS()}, {{16, VideoEncoder()}, {19, SwitchCompositeS()}},
         true},
        {"video cards stop at slot 27",
         {VideoEncoder(), SwitchCompositeS(), SwitchComponent(), SwitchScart(), SwitchDvi()},
         {{16, VideoEncoder()}, {19, SwitchCompositeS()}, {22, SwitchComponent()}, {25, SwitchScart()}},
         false},
        {"terminator alone", {VideoTerminator()}, {{17, VideoTerminator()}}, true},
        {"video input replaces the terminator", {VideoTerminator(), VideoInput()}, {{17, VideoInput()}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKalvo_3* kalvo = MakeKalvo3();
        kalvo->RemoveAllCards();
        for (const CCardType* type : c.cards)
            kalvo->CCardContainer::AddCard(type, 0);
        // The map starts with the first card in every slot, which needs at least one fitted card;
        // all the cases have one. A slot that AllocateSlots forgets to clear then shows up as an
        // extra entry.
        CCardInsertable::SlotMap map;
        map.fill(kalvo->GetCard(0));  // stale entries must go
        EXPECT_EQ(kalvo->AllocateSlots(map), c.fits);
        // Turning the array into a sparse map checks both directions at once: an expected card
        // that is absent and an entry that should not be there. It also means a card three slots
        // wide may be entered at its top slot alone.
        std::map<int, const CCardType*> placed;
        for (int slot = 0; slot < CCardInsertable::kSlotCount; ++slot)
            if (map[static_cast<std::size_t>(slot)])
                placed[slot] = map[static_cast<std::size_t>(slot)]->GetType();
        EXPECT_EQ(placed, c.expected);
        DestroySystem();
    }
}

TEST_F(KalvoTest, CanAddCardRefusesWithTheKalvoMessages)
{
    struct Case {
        const char* name;
        std::vector<const CCardType*> fitted;
        const CCardType* added;
        bool allowed;
        // Empty means that no message is written at all, not that an empty one is.
        std::string message;
    };
    // The exclusive pairs are tried both ways round, since the rule must hold whichever card came
    // first. They stay below the limit of two analogue output cards, so it is the pair rule that
    // answers. The fifth Digital42 breaks no such rule and fails in the placement alone, as four
    // of them already fill slots 2 to 13.
    const std::vector<Case> cases = {
        {"third analogue output card", {Lw33(), Jumper6()}, Jumper26(), false,
         "A maximum of two analogue output cards may be added to an Kalvo"},
        {"second analogue output card", {Lw33()}, Jumper6(), true, ""},
        {"PX10 beside PX12", {Px12()}, Px10(), false, "Only one PX10 or PX12 card may be added to an Kalvo"},
        {"PX12 beside PX10", {Px10()}, Px12(), false, "Only one PX10 or PX12 card may be added to an Kalvo"},
        {"LW33 beside LW43", {Lw43()}, Lw33(), false, "Only one LW33 or LW43 card may be added to an Kalvo"},
        {"LW43 beside LW33", {Lw33()}, Lw43(), false, "Only one LW33 or LW43 card may be added to an Kalvo"},
        {"no room for a fifth general card", {Digital42(), Digital42(), Digital42(), Digital42()}, Digital42(), false,
         ""},
        {"a card of another product", {}, Mdi1(), false, "The card cannot be placed in a 9KL30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKalvo_3* kalvo = KalvoHolding({});
        // Fitting bypasses the Kalvo's checks, so that CanAddCard below is the first to judge the
        // combination.
        for (const CCardType* type : c.fitted)
            kalvo->CCardContainer::AddCard(type, -1);
        // Cards and connector count are taken before the question, because CanAddCard finds its
        // answer by a trial that must be undone whether it succeeds or not.
        const std::vector<std::string> before = CardCodes(*kalvo);
        const std::size_t connectors = kalvo->GetConnections().size();
        // A marker text rather than an empty string, so that a message left untouched can be told
        // from one that was cleared.
        Util::String message = "unchanged";
        EXPECT_EQ(kalvo->CanAddCard(c.added, &message), c.allowed);
        // A refusal of the slot placement alone gives no message.
        EXPECT_EQ(message, c.message.empty() ? "unchanged" : c.message);
        // The trial leaves the fitted cards and the product's connectors as they were.
        EXPECT_EQ(CardCodes(*kalvo), before);
        EXPECT_EQ(kalvo->GetConnections().size(), connectors);
        // Asked again without a message: the pointer may be left out, and a first trial must not
        // change the answer of the second.
        EXPECT_EQ(kalvo->CanAddCard(c.added), c.allowed);
        DestroySystem();
    }
}

TEST_F(KalvoTest, VideoInputCardTakesTheTerminatorsPlace)
{
    CKalvo_3* kalvo = MakeKalvo3();
    // The terminator is named as required although this Kalvo already has one, so the answer does
    // not depend on what is still missing. It becomes empty at the end because a video input card
    // is fitted.
    EXPECT_EQ(kalvo->GetRequiredCardTypes(Hdmi()), Util::Vector<const CCardType*>{VideoTerminator()});
    // Make room in the video slots first: the decoders share slot 15.
    kalvo->RemoveCard(kalvo->FindCard(DvdDecoder()), false);
    kalvo->RemoveCard(kalvo->FindCard(Zqx()), false);
    // This is the Kalvo's own AddCard, whose rules take the terminator out. The container's
    // version would not show that. The checks below mean nothing if the card was refused, hence
    // the ASSERT.
    ASSERT_TRUE(kalvo->AddCard(VideoInput(), -1));
    EXPECT_EQ(kalvo->FindCard(VideoTerminator()), nullptr);
    EXPECT_NE(kalvo->FindCard(VideoInput()), nullptr);
    EXPECT_TRUE(kalvo->GetRequiredCardTypes(Hdmi()).empty());
}

TEST_F(KalvoTest, VariantsGetTheirRowsStandardCards)
{
    // These come first and in this order for both rows; a row's further cards follow them.
    const std::vector<std::string> common = {"MT70", "PX12", "DD39", "ZQX12", "DO47", "VE80", "RZ52", "RZ40"};
    struct Case {
        const CProductType* row;
        std::vector<std::string> further;
    };
    for (const Case& c : {Case{ProductRoles::KalvoV4(), {"VS01", "VS02"}}, Case{ProductRoles::KalvoV4Second(), {"LW44", "LW54"}}}) {
        SCOPED_TRACE(c.row->GetCode());
        // The previous round's product is gone by now, so the cards found can only come from this
        // row.
        CKalvo_4* kalvo = MakeKalvo4(c.row);
        std::vector<std::string> expected = common;
        expected.insert(expected.end(), c.further.begin(), c.further.end());
        EXPECT_EQ(CardCodes(*kalvo), expected);
        DestroySystem();
    }
}

TEST_F(KalvoTest, AnalogueOutputCardsConnectorsEndTheProductsList)
{
    CKalvo_4* kalvo = MakeKalvo4(ProductRoles::KalvoV4Second());
    const CConnections& list = kalvo->GetConnections();
    // The size is unsigned: with fewer than six connectors the subtraction below would wrap round
    // to a huge index, so the test must stop here.
    ASSERT_GE(list.size(), 6u);
    for (std::size_t i = list.size() - 6; i < list.size(); ++i) {
        // Ownership is looked up connector by connector. The last six may belong to either of the
        // two cards in any mix; their order among themselves is not fixed by this test.
        const CCard* card = kalvo->CCardContainer::FindCardOfConnection(list[i]);
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->GetType() == FourOut() || card->GetType() == Single58()) << CCard::GetCodeOf(card);
    }
}

TEST_F(KalvoTest, SetTypeAddsTheNewRowsCardsAndKeepsTheFittedOnes)
{
    CKalvo_4* kalvo = MakeKalvo4(ProductRoles::KalvoV4());
    // VS01 and VS02 are standard for the old row and not for the new one, yet they stay. The new
    // row's LW44 and LW54 are added behind them, and the common cards are not added a second time.
    kalvo->SetType(ProductRoles::KalvoV4Second());
    EXPECT_EQ(kalvo->GetProductType(), ProductRoles::KalvoV4Second());
    EXPECT_EQ(CardCodes(*kalvo), (std::vector<std::string>{"MT70", "PX12", "DD39", "ZQX12", "DO47", "VE80", "RZ52", "RZ40",
                                                         "VS01", "VS02", "LW44", "LW54"}));
}

TEST_F(KalvoTest, SerialCableOnTheDvdControllerCardRefusesFetchAndStore)
{
    CKalvo_4* kalvo = MakeKalvo4(ProductRoles::KalvoV4());
    // This identity differs from the one further down by the word "Micro", and that is what leads
    // to the refusal.
    link.identity.Parse("9KL40\rMicro\rSerial 123");
    for (bool store : {false, true}) {
        try {
            // Reaching the next line means that the call went through, which counts as a failure.
            // Both directions must be refused, since a store over the wrong card would be as
            // useless as a fetch.
            store ? kalvo->Store(100) : kalvo->Fetch(100);
            ADD_FAILURE() << "no refusal";
        } catch (const Util::Exception& error) {
            EXPECT_STREQ(error.GetMessage(), "The serial cable is connected to the Kalvo PX12 card. Please connect the "
                                          "serial cable to the MT70 card and retry.");
        }
    }
    // The refusal comes before the product takes over the identity that was read. Otherwise the
    // serial number would already be known here.
    EXPECT_FALSE(kalvo->GetIdentity().IsIdentified());

    link.identity.Parse("9KL40\rSerial 123");
    // The same product is used again, so the two refusals must not have left anything behind that
    // blocks a proper fetch.
    kalvo->Fetch(100);
    EXPECT_EQ(kalvo->GetIdentity().GetProperty("Serial number"), "123");
}

TEST_F(KalvoTest, FetchedKalvoKeepsOnlyItsLastingCardsAndShowsNoHdmiVersion)
{
    CKalvo_3* kalvo = MakeKalvo3();
    // An extra card on top of the seven standard ones, to show that cards the user added are
    // dropped as well.
    ASSERT_TRUE(kalvo->AddCard(Lw33(), -1));
    // The identity with HDMI1.1 comes first on purpose: the item goes to 1 and must return to 0 in
    // the second round. That round also starts from the five cards already left and has to keep
    // them all.
    for (const char* identity : {"9KL30\rHDMI1.1", "9KL30"}) {
        SCOPED_TRACE(identity);
        Util::ProductID id;
        id.Parse(identity);
        kalvo->SetIdentity(id);
        // Called directly after SetIdentity, without a Fetch, so the result depends on the
        // identity alone.
        kalvo->OnFetched({}, false);
        EXPECT_EQ(CardCodes(*kalvo), (std::vector<std::string>{"IEC", "MT70", "VE80", "DD39", "ZQX12"}));
        EXPECT_EQ(Value(kalvo, "RZ52v2"), std::string(identity).find("HDMI1.1") != std::string::npos ? 1 : 0);
        EXPECT_FALSE(kalvo->GetItem("RZ52v2")->IsVisible());
    }
}

TEST_F(KalvoTest, DefaultsFollowTheDigitalOutputCardsLinks)
{
    CKalvo_4* kalvo = MakeKalvo4(ProductRoles::KalvoV4());
    CProduct* amplifier = Make(ProductRoles::Dravik());
    ASSERT_NE(amplifier, nullptr);
    const CCard* digital = kalvo->FindCard(TwoSlotDigitalOut());
    ASSERT_NE(digital, nullptr);
    // Connector 3 is the card's aux output. The main output stays unlinked, so the two halves of
    // the test can be told apart on one card.
    CConnection* aux = digital->GetConnections()[3];
    aux->Connect(FreeInput(amplifier, ConnectionKind::DigitalCoax), false);
    ASSERT_TRUE(aux->IsConnected());

    // A main output that feeds nothing: the format is the program's all the
    // same (every save sets it), shown so; the Kestra item is the user's.
    kalvo->GetItem("Audio\\Digital format (main)")->SetValue(0);
    // The format was set to 0 just before, so the 1 found below can only come from this call. Main
    // and aux differ in one point: without a link the Kestra item stays writable, with one it is
    // set and locked.
    kalvo->ApplyDefaults(true, false);
    EXPECT_EQ(Value(kalvo, "Audio\\Multi-channel"), 0);
    EXPECT_EQ(Value(kalvo, "Audio\\Digital format (main)"), 1);
    EXPECT_FALSE(kalvo->GetItem("Audio\\Digital format (main)")->IsWritable());
    EXPECT_FALSE(kalvo->GetItem("Audio\\Digital format (main)")->GetDerivedFrom().empty());
    EXPECT_TRUE(kalvo->GetItem("Audio\\Kestra (main)")->IsWritable());
    EXPECT_EQ(Value(kalvo, "Audio\\Digital format (aux)"), 1);
    EXPECT_EQ(Value(kalvo, "Audio\\Kestra (aux)"), 1);
    EXPECT_FALSE(kalvo->GetItem("Audio\\Digital format (aux)")->IsWritable());
    EXPECT_FALSE(kalvo->GetItem("Audio\\Kestra (aux)")->IsWritable());

    // Unlinked again, the items are the user's once more.
    aux->Disconnect();
    // Disconnecting alone does not free the items; it takes another run of the defaults to make
    // them writable.
    kalvo->ApplyDefaults(true, false);
    EXPECT_TRUE(kalvo->GetItem("Audio\\Kestra (aux)")->IsWritable());

    // Without the first argument nothing of the Kalvo's own runs.
    aux->Connect(FreeInput(amplifier, ConnectionKind::DigitalCoax), false);
    kalvo->ApplyDefaults(false, false);
    // The previous run left the item writable and aux is linked again, so a run of the Kalvo's own
    // part would have locked it.
    EXPECT_TRUE(kalvo->GetItem("Audio\\Kestra (aux)")->IsWritable());
}

TEST_F(KalvoTest, AnalogueOutputFollowsWhatTheFirstLinkedAnalogueOutputFeeds)
{
    CKalvo_4* kalvo = MakeKalvo4(ProductRoles::KalvoV4Second());
    CItem* analogue = kalvo->GetItem("Analogue output");
    // Starts from 0 so that both outcomes show: no link must leave the 0, and a link must turn it
    // into 1.
    analogue->SetValue(0);
    kalvo->ApplyDefaults(true, false);
    EXPECT_EQ(analogue->GetValue(), 0);  // no linked analogue output: left alone

    CProduct* amplifier = Make(ProductRoles::Dravik());
    // Connector 0 of the card, so it is the first analogue output that is linked.
    CConnection* output = kalvo->FindCard(FourOut())->GetConnections()[0];
    output->Connect(FreeInput(amplifier, ConnectionKind::Analogue), false);
    ASSERT_TRUE(output->IsConnected());
    kalvo->ApplyDefaults(true, false);
    EXPECT_EQ(analogue->GetValue(), 1);
}

TEST_F(KalvoTest, InternalFollowsKeysInUseWhoseInputIsTheDisc)
{
    CKalvo_4* kalvo = MakeKalvo4(ProductRoles::KalvoV4());
    // Key 0 has input 0 and key 1 has input 3 by the definition. Key 2 has input 0 too but is
    // never put in use, which shows that both conditions are needed.
    UseKey(0, "DVD", kalvo);
    UseKey(1, "CD");
    kalvo->ApplyDefaults(true, false);
    auto internal = [&](int key) { return kalvo->GetSourceFolder(key)->Find("Internal")->GetValue(); };
    EXPECT_EQ(internal(0), 1);  // in use, fed by the disc
    EXPECT_EQ(internal(1), 0);  // in use, input 3
    EXPECT_EQ(internal(2), 0);  // the disc, but not in use
}

TEST_F(KalvoTest, VideoLoopbackIsOfferedOncePerKind)
{
    CKalvo_4* kalvo = MakeKalvo4(ProductRoles::KalvoV4());
    CConnection* composite = kalvo->FindCard(SwitchCompositeS())->GetConnections()[0];
    EXPECT_EQ(CKalvo::FindCardInput(kalvo, ConnectionKind::Composite), nullptr);

    // The answer has to be queued before the offer. A No leaves the connectors alone and is not
    // remembered, so the same offer asks again below.
    prompt.Expect("Video Loopback", WinUtil::IDNO);
    kalvo->OfferVideoLoopback(*composite);
    EXPECT_EQ(CKalvo::FindCardInput(kalvo, ConnectionKind::Composite), nullptr);

    prompt.Expect("Video Loopback", WinUtil::IDYES);
    kalvo->OfferVideoLoopback(*composite);
    // Guards the access to asked[1]; the count also shows that both offers led to a question.
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[1].text, "Do you wish to connect the VS01 output to the corresponding RZ40 input?");
    CConnection* loop = CKalvo::FindCardInput(kalvo, ConnectionKind::Composite);
    ASSERT_NE(loop, nullptr);
    EXPECT_NE(loop->GetName().find("Mon"), Util::String::npos);
    // The connector returned is the end with "Mon" in its name; the video input card holds the
    // other end, reached as its first peer.
    EXPECT_EQ(kalvo->CCardContainer::FindCardOfConnection(loop->GetFirstPeer()), kalvo->FindCard(VideoInput()));

    // Already looped back for composite video: no further question; S-video still asks.
    kalvo->OfferVideoLoopback(*composite);
    prompt.Expect("Video Loopback", WinUtil::IDYES);
    // Connector 4 is the same card's S-video output. The composite loop must not silence this
    // question, since the check goes by kind of signal and not by card.
    kalvo->OfferVideoLoopback(*kalvo->FindCard(SwitchCompositeS())->GetConnections()[4]);
    EXPECT_NE(CKalvo::FindCardInput(kalvo, ConnectionKind::SVideo), nullptr);
}

}  // namespace

namespace {

// A Kalvo whose slot placement fails by throwing while asked to.
class ThrowingKalvo : public CKalvo_3 {
public:
    using CKalvo_3::CKalvo_3;
    // The switch is off while the product is being made, so the standard cards find their slots as
    // usual. Turned on later, it makes the next placement fail in the middle of a trial.
    bool AllocateSlots(SlotMap& map) override
    {
        if (throwing)
            throw Util::Exception("The placement failed.");
        return CKalvo_3::AllocateSlots(map);
    }
    bool throwing = false;
};

TEST_F(KalvoTest, TrialPlacementThatThrowsLeavesTheFittedCards)
{
    SetProductMaker(ProductClass::Kalvo3, [](const CProductType* type) { return new ThrowingKalvo(type); });
    auto* kalvo = dynamic_cast<ThrowingKalvo*>(Make(ProductRoles::KalvoV3()));
    // The replaced maker is cleared before the first assertion, because an ASSERT leaves the test
    // at once and would otherwise skip this step.
    SetProductMaker(ProductClass::Kalvo3, {});
    ASSERT_NE(kalvo, nullptr);
    // Card pointers and not codes: the trial must give back the very same objects, not new cards
    // of the same types.
    std::vector<const CCard*> before;
    for (const CCardContainer::CardInfo& info : kalvo->GetCards())
        before.push_back(info.card);
    const std::size_t connectors = kalvo->GetConnections().size();

    kalvo->throwing = true;
    // The exception must reach the caller, and the trial must still be undone on the way out.
    EXPECT_THROW(kalvo->CanAddCard(Lw33()), Util::Exception);
    std::vector<const CCard*> after;
    for (const CCardContainer::CardInfo& info : kalvo->GetCards())
        after.push_back(info.card);
    EXPECT_EQ(after, before);
    EXPECT_EQ(kalvo->GetConnections().size(), connectors);
    // The count alone would not reveal a connector that is still listed but no longer tied to the
    // product.
    for (const CConnection* connector : kalvo->GetConnections())
        EXPECT_EQ(connector->GetProduct(), kalvo);
}

TEST_F(KalvoTest, PlainKalvoOpensItsInsertDialogUnlessFetched)
{
    // One dialog is allowed for the whole test. The first product uses it up, and the second must
    // add none, so the count is still 1 at the end.
    prompt.allowedInsertDialogs = 1;
    ASSERT_NE(Make(ProductRoles::KalvoV3(), true), nullptr);
    EXPECT_EQ(prompt.insertDialogs, std::vector<InsertDialog>{InsertDialog::Kalvo});
    DestroySystem();
    ASSERT_NE(Make(ProductRoles::KalvoV4(), true), nullptr);
    EXPECT_EQ(prompt.insertDialogs.size(), 1u);
}

}  // namespace
