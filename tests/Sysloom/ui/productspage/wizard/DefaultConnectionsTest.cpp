// The default connections of a product to its controller: the input each
// slot reaches per controller model, the texts that describe them, the card
// question, the laserdisc player's routes and the amplifier, and the wiring
// restored when nothing new could be made.

#include "../connections/ConnectionsFixture.h"

#include "catalogues/Roles.h"
#include "model/CardProducts.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "ui/productspage/wizard/DefaultConnections.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

class Defaults final : public CDefaultConnections {
public:
    Defaults(CProduct* product, int slot) : CDefaultConnections(product, slot) {}
    std::optional<int> laserdiscChoice;
    int laserdiscDialogs = 0;

protected:
    int ChooseLaserdiscConnection(const CCardType&) override
    {
        ++laserdiscDialogs;
        if (!laserdiscChoice)
            ADD_FAILURE() << "Unexpected Connect Laserdisc dialog";
        return laserdiscChoice.value_or(LaserdiscClosed);
    }
};

// Every link of the system, as "connector>peer" names with their products.
std::vector<std::string> Wiring()
{
    std::vector<std::string> links;
    for (const CProduct* product : SystemProducts())
        for (const CConnection* connection : product->GetConnections())
            for (const CConnection* peer : connection->GetConnections())
                if (connection->IsOutput() && !connection->IsComms())
                    links.push_back(product->GetDefaultName() + ":" + connection->GetFullName() + ">" +
                                    (peer->GetProduct() ? peer->GetProduct()->GetDefaultName() : "") + ":" +
                                    peer->GetFullName());
    return links;
}

// The product's connector names and its cards: what probing must not change.
std::vector<std::string> Shape(const CProduct* product)
{
    std::vector<std::string> shape;
    for (const CConnection* connection : product->GetConnections())
        shape.push_back(connection->GetName());
    if (const CCardContainer* cards = product->GetCardContainer())
        for (int i = 0; i < cards->GetCardCount(); ++i)
            shape.push_back(cards->GetCard(i)->GetType()->GetCode());
    return shape;
}

class DefaultConnectionsTest : public ConnectionsTest {
protected:
    CProduct* Controller(const CProductType* type, std::initializer_list<const CCardType*> cards = {})
    {
        CProduct* controller = Make(type);
        EXPECT_NE(controller, nullptr);
        for (const CCardType* card : cards)
            EXPECT_TRUE(controller->GetCardContainer()->AddCard(card, -1)) << card->GetCode();
        return controller;
    }
    // A source of the catalogue holding a system key, as an inserted one does.
    static CProduct* Source(const char* code)
    {
        const CProductType* type = CProductType::Find(code);
        CProduct* source = Make(type);
        EXPECT_NE(source, nullptr) << code;
        if (const int key = type->GetFreeSourceIndex(); source && key != kNoSourceKey)
            UseKey(key, code, source);
        return source;
    }
    static int SlotOf(const CProduct* product) { return product->GetProductType()->GetSourceSlot(); }
    // The controller input the product's outputs reach: its card and number.
    static std::pair<const CCardType*, int> Reached(const CProduct* product, const CProduct* controller)
    {
        for (const CConnection* connection : product->GetConnections())
            for (const CConnection* peer : connection->GetConnections())
                if (peer->GetProduct() == controller) {
                    ConnectorCard card;
                    controller->FindCardOfConnection(*peer, card);
                    return {card.type, peer->GetConnectorNumber()};
                }
        return {nullptr, -2};
    }

    CardMakers makers;
};

TEST_F(DefaultConnectionsTest, EachSlotReachesItsTableInput)
{
    struct Case {
        const CProductType* controller;
        std::vector<const CCardType*> cards;
        const char* source;
        const CCardType* card;
        int input;
    };
    const Case cases[] = {
        // The Tavin's primary table gives only "DVD", a multichannel input the
        // player's single coax output cannot use; it and the other slots fall back.
        {ProductRoles::TavinV4(), {CardRoles::MultiDigital40(), CardRoles::Analogue4()}, "DVD",
         CardRoles::MultiDigital40(), 3},
        {ProductRoles::TavinV4(), {CardRoles::MultiDigital40(), CardRoles::Analogue4()}, "CD",
         CardRoles::MultiDigital40(), 0},
        {ProductRoles::TavinV4(), {CardRoles::MultiDigital40(), CardRoles::Analogue4()}, "Tape",
         CardRoles::Analogue4(), 3},
        {ProductRoles::TavinV8(), {CardRoles::Analogue96Tavin(), CardRoles::Digital51()}, "Tape",
         CardRoles::Analogue96Tavin(), 5},
        {ProductRoles::TavinV8(), {CardRoles::Analogue96Tavin(), CardRoles::Digital51()}, "SVHS",
         nullptr, -2},
        {ProductRoles::Mirta(), {CardRoles::Analogue96Mirta()}, "Radio", CardRoles::Analogue96Mirta(), 2},
        {ProductRoles::MirtaV3(), {CardRoles::Analogue96Mirta()}, "Radio", CardRoles::Analogue96Mirta(), 0},
        {ProductRoles::Vexa(), {CardRoles::Digital75()}, "CD", CardRoles::Digital75(), 0},
        {ProductRoles::SorvekV2(), {CardRoles::TwoDigital70()}, "DVD", CardRoles::TwoDigital70(), 1},
        {ProductRoles::HovanModel3(), {CardRoles::HovanAnalogueIn()}, "Tape", CardRoles::HovanAnalogueIn(), 3},
        // The Hovan's primary table gives "Aux" its analogue card's input 16.
        {ProductRoles::Hovan(),
         {CardRoles::HovanAnalogueIn(), CardRoles::SwitchCompositeS(), CardRoles::SwitchComponent()},
         "LP",
         CardRoles::HovanAnalogueIn(),
         16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.controller->GetCode()) + " " + c.source);
        CProduct* controller = Controller(c.controller, {});
        for (const CCardType* card : c.cards)
            controller->GetCardContainer()->AddCard(card, -1);
        CProduct* source = Source(c.source);
        Defaults defaults(source, SlotOf(source));
        EXPECT_EQ(defaults.ApplyControllerDefaults(CDefaultConnections::Probe, nullptr), c.input != -2);
        defaults.ApplyDefaultConnections(CDefaultConnections::Connect, nullptr);
        const auto reached = Reached(source, controller);
        EXPECT_EQ(reached.first, c.card);
        EXPECT_EQ(reached.second, c.input);
        DestroySystem();
    }
}

TEST_F(DefaultConnectionsTest, TheSameKindComesFirst)
{
    // The Optical output comes first and would fit the digital coax input
    // too; the output of the input's own kind is taken.
    CProduct* controller = Controller(ProductRoles::Vexa(), {CardRoles::Digital75()});
    CProduct* source = MakeProduct(0x2000, {Connector(ConnectionKind::Optical, kOutput, "O"),
                                            Connector(ConnectionKind::DigitalCoax, kOutput, "D")});
    UseKey(0, "Test", source);
    Defaults defaults(source, 0);
    defaults.ApplyDefaultConnections(CDefaultConnections::Connect, nullptr);
    EXPECT_TRUE(source->GetConnections()[1]->IsConnectedToProduct(controller));
    EXPECT_FALSE(source->GetConnections()[0]->IsConnected());
}

TEST_F(DefaultConnectionsTest, DescribingTellsWhatConnectingWouldDoAndChangesNothing)
{
    // Described once without the card the row needs and once with it: the
    // same line, and neither run adds the card or links anything.
    CProduct* controller = Controller(ProductRoles::TavinV4());
    CProduct* source = Source("CD");
    Defaults defaults(source, SlotOf(source));
    const std::vector<std::string> shape = Shape(controller);
    Util::String withoutCard;
    defaults.ApplyDefaultConnections(CDefaultConnections::Describe, &withoutCard);
    EXPECT_EQ(Shape(controller), shape);
    EXPECT_TRUE(Wiring().empty());
    EXPECT_TRUE(defaults.ApplyControllerDefaults(CDefaultConnections::Probe, nullptr));
    EXPECT_EQ(Shape(controller), shape);

    controller->GetCardContainer()->AddCard(CardRoles::MultiDigital40(), -1);
    Util::String withCard;
    defaults.ApplyDefaultConnections(CDefaultConnections::Describe, &withCard);
    EXPECT_EQ(withCard, withoutCard);
    EXPECT_EQ(std::string(withCard), "CD Digital Coax output D will be connected to 9TV40 MD40#1:D1.\n");
    EXPECT_TRUE(Wiring().empty());
}

TEST_F(DefaultConnectionsTest, AMissingCardIsAskedForAndKeptOnlyWhenUsed)
{
    struct Case {
        int answer;
        bool cardKept;
    };
    for (const Case c : {Case{WinUtil::IDOK, true}, Case{WinUtil::IDCANCEL, false}}) {
        SCOPED_TRACE(c.answer);
        CProduct* controller = Controller(ProductRoles::TavinV4());
        CProduct* source = Source("CD");
        // The player's coax output feeds a recorder before the defaults run.
        CProduct* recorder = Source("DAT");
        Link(source->GetConnections()[1], recorder->GetConnections()[1]);
        const std::vector<std::string> before = Wiring();
        prompt.Expect("Add Card for Default Connection", c.answer);
        Defaults defaults(source, SlotOf(source));
        defaults.ApplyDefaultConnections(CDefaultConnections::Connect, nullptr);
        prompt.ExpectScriptDone();
        ASSERT_FALSE(prompt.asked.empty());
        EXPECT_EQ(prompt.asked.back().text,
                  "A MD40 card is required for the default connection.\nDo you wish to add this card now?");
        EXPECT_EQ(controller->GetCardContainer()->FindCard(CardRoles::MultiDigital40()) != nullptr, c.cardKept);
        if (c.cardKept) {
            EXPECT_EQ(Reached(source, controller).first, CardRoles::MultiDigital40());
            EXPECT_FALSE(source->GetConnections()[1]->IsConnectedToProduct(recorder));
        } else {
            EXPECT_EQ(Wiring(), before) << "the old wiring comes back";
        }
        DestroySystem();
        prompt.asked.clear();
    }
}

TEST_F(DefaultConnectionsTest, DecliningTheCardOfOneRowKeepsTheLinksTheOtherRowsMade)
{
    // A VCR's audio reaches the Hovan's analogue input card, which is fitted;
    // its picture needs the composite switch card, which is not. Its audio
    // output fed a tape deck before.
    CProduct* hovan = Controller(ProductRoles::Hovan(), {CardRoles::HovanAnalogueIn()});
    CProduct* vcr = Source("VCR");
    CProduct* deck = Source("Tape");
    Link(vcr->GetConnections()[0], deck->GetConnections()[1]);
    prompt.Expect("Add Card for Default Connection", WinUtil::IDCANCEL);
    Defaults defaults(vcr, SlotOf(vcr));
    defaults.ApplyDefaultConnections(CDefaultConnections::Connect, nullptr);
    prompt.ExpectScriptDone();
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text,
              "A VS01 card is required for the default connection.\nDo you wish to add this card now?");
    EXPECT_EQ(Reached(vcr, hovan), std::make_pair(CardRoles::HovanAnalogueIn(), 6));
    EXPECT_FALSE(vcr->GetConnections()[0]->IsConnectedToProduct(deck));
    EXPECT_EQ(hovan->GetCardContainer()->FindCard(CardRoles::SwitchCompositeS()), nullptr);
}

TEST_F(DefaultConnectionsTest, ACardThatCannotBeAddedYieldsNothingWithoutAQuestion)
{
    // The Vexa's list has no Mirta cards; its own card is at its maximum.
    CProduct* controller = Controller(ProductRoles::Vexa(), {CardRoles::Digital75()});
    CProduct* source = Source("CD");
    Defaults defaults(source, SlotOf(source));
    DefaultInput foreign{CardRoles::Analogue96Mirta(), 0};
    EXPECT_FALSE(defaults.ApplyDefaultInput(foreign, CDefaultConnections::Connect, nullptr, ConnectionKind::AudioMask));
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_TRUE(Wiring().empty());
    EXPECT_EQ(controller->GetCardContainer()->GetCardCount(), 1);
}

TEST_F(DefaultConnectionsTest, ApplyingFreesTheOutputsAndRestoresThemWhenNothingFits)
{
    // A radio whose analogue output feeds a tape deck: the Mirta's analogue
    // card takes it instead; the Vexa's digital inputs cannot, and the old
    // link stays.
    struct Case {
        const CProductType* controller;
        const CCardType* card;
        bool moved;
    };
    for (const Case c : {Case{ProductRoles::Mirta(), CardRoles::Analogue96Mirta(), true},
                         Case{ProductRoles::Vexa(), CardRoles::Digital75(), false}}) {
        SCOPED_TRACE(c.controller->GetCode());
        CProduct* controller = Controller(c.controller, {c.card});
        CProduct* radio = Source("Radio");
        CProduct* deck = Source("Tape");
        Link(radio->GetConnections()[0], deck->GetConnections()[1]);
        // The Vexa's row needs its 2-channel card, which is added, found of
        // no use to an analogue output and taken out again.
        if (!c.moved)
            prompt.Expect("Add Card for Default Connection", WinUtil::IDOK);
        Defaults defaults(radio, SlotOf(radio));
        defaults.ApplyDefaultConnections(CDefaultConnections::Connect, nullptr);
        prompt.ExpectScriptDone();
        EXPECT_EQ(controller->GetCardContainer()->GetCardCount(), 1);
        EXPECT_EQ(radio->GetConnections()[0]->IsConnectedToProduct(deck), !c.moved);
        EXPECT_EQ(radio->GetConnections()[0]->IsConnectedToProduct(controller), c.moved);
        DestroySystem();
    }
}

// Applied again with its default link already made, the defaults free every
// output first, as the wizard's Details says, and make the default link again.
TEST_F(DefaultConnectionsTest, ReapplyingFreesEveryOutputAlsoWhenTheDefaultLinkStands)
{
    CProduct* controller = Controller(ProductRoles::TavinV4(), {CardRoles::MultiDigital40()});
    CProduct* player = Source("CD");
    CProduct* deck = Source("Tape");
    Defaults first(player, SlotOf(player));
    first.ApplyDefaultConnections(CDefaultConnections::Connect, nullptr);
    CConnection* coax = player->GetConnections()[1];
    ASSERT_TRUE(coax->IsConnectedToProduct(controller));
    CConnection* defaultInput = coax->GetConnections().front();
    CConnection* analogue = player->GetConnections()[0];
    Link(analogue, deck->GetConnections()[1]);
    ASSERT_TRUE(analogue->IsConnectedToProduct(deck));

    Defaults again(player, SlotOf(player));
    again.ApplyDefaultConnections(CDefaultConnections::Connect, nullptr);
    prompt.ExpectScriptDone();
    EXPECT_FALSE(analogue->IsConnected()) << "every output is freed";
    EXPECT_TRUE(coax->IsConnectedTo(defaultInput)) << "the default link is made again";
}

TEST_F(DefaultConnectionsTest, ALaserdiscPlayerGoesThroughTheDemodulatorTheUserChooses)
{
    // A Tavin without cards, which can take the RF demodulator card, and a
    // player with AC-3 RF and Optical outputs. Leaving it unconnected applies
    // its ordinary "Game" default, which needs a card and asks for it.
    struct Case {
        int choice;
        bool cardAdded;
        bool demodulatorInserted;
        bool ordinaryDefaults;
    };
    const Case cases[] = {
        {CDefaultConnections::LaserdiscCard, true, false, false},
        {CDefaultConnections::LaserdiscDemodulator, false, true, false},
        {CDefaultConnections::LaserdiscNone, false, false, true},
        // Escape or the close box: nothing is inserted and nothing else applied.
        {CDefaultConnections::LaserdiscClosed, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        CProduct* controller = Controller(ProductRoles::TavinV4());
        CProduct* player = Source("Laserdisc");
        if (c.ordinaryDefaults)
            prompt.Expect("Add Card for Default Connection", WinUtil::IDCANCEL);
        Defaults defaults(player, SlotOf(player));
        defaults.laserdiscChoice = c.choice;
        defaults.ApplyDefaultConnections(CDefaultConnections::Connect, nullptr);
        prompt.ExpectScriptDone();
        EXPECT_EQ(prompt.asked.size(), c.ordinaryDefaults ? 1u : 0u);
        EXPECT_EQ(defaults.laserdiscDialogs, 1);
        EXPECT_EQ(controller->GetCardContainer()->FindCard(CardRoles::RfDemodulator()) != nullptr, c.cardAdded);
        CProduct* demodulator = FindProductByType(ProductRoles::LaserdiscDemodulator());
        EXPECT_EQ(demodulator != nullptr, c.demodulatorInserted);
        if (demodulator) {
            EXPECT_TRUE(player->GetConnections().FindMatching(CConnectionType(ConnectionKind::LaserdiscRF))
                            ->IsConnectedToProduct(demodulator));
        }
        DestroySystem();
        prompt.asked.clear();
    }
}

TEST_F(DefaultConnectionsTest, DescribingALaserdiscPlayerInsertsNothing)
{
    // Without a demodulator nothing is asked or inserted; with one, its
    // links are described and not made.
    CProduct* controller = Controller(ProductRoles::TavinV4());
    CProduct* player = Source("Laserdisc");
    Defaults defaults(player, SlotOf(player));
    Util::String text;
    defaults.ApplyDefaultConnections(CDefaultConnections::Describe, &text);
    EXPECT_EQ(defaults.laserdiscDialogs, 0);
    EXPECT_EQ(FindProductByType(ProductRoles::LaserdiscDemodulator()), nullptr);
    EXPECT_EQ(controller->GetCardContainer()->GetCardCount(), 0);

    Make(ProductRoles::LaserdiscDemodulator());
    text.clear();
    defaults.ApplyDefaultConnections(CDefaultConnections::Describe, &text);
    EXPECT_EQ(std::string(text), "Laserdisc AC-3 RF output L will be connected to Pello L.\n");
    EXPECT_TRUE(Wiring().empty());
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(DefaultConnectionsTest, WithoutTheCardChoiceTheDemodulatorIsOfferedByQuestion)
{
    for (const int answer : {WinUtil::IDYES, WinUtil::IDNO}) {
        SCOPED_TRACE(answer);
        Controller(ProductRoles::Mirta(), {CardRoles::TwoDigital53()});
        CProduct* player = Source("Laserdisc");
        prompt.Expect("Insert Pello", answer);
        Defaults defaults(player, SlotOf(player));
        defaults.ApplyDefaultConnections(CDefaultConnections::Connect, nullptr);
        prompt.ExpectScriptDone();
        EXPECT_EQ(FindProductByType(ProductRoles::LaserdiscDemodulator()) != nullptr, answer == WinUtil::IDYES);
        EXPECT_EQ(defaults.laserdiscDialogs, 0);
        DestroySystem();
    }
}

TEST_F(DefaultConnectionsTest, AnAmplifierWithoutControllerOutputsKeepsItsOldWiring)
{
    Controller(ProductRoles::TavinV4());
    CProduct* amplifier = Make(ProductRoles::Velmar());
    CProduct* player = Source("CD");
    CConnection* input = amplifier->GetConnections().Find(ConnectionKind::Analogue, 0x1000000);
    ASSERT_NE(input, nullptr);
    Link(player->GetConnections()[0], input);
    prompt.Expect("Unconnected Amplifier Inputs", WinUtil::IDOK);
    Defaults defaults(amplifier, 12);
    Util::String text;
    defaults.ApplyDefaultConnections(CDefaultConnections::Describe, &text);
    EXPECT_TRUE(text.empty());
    defaults.ApplyDefaultConnections(CDefaultConnections::Connect, nullptr);
    prompt.ExpectScriptDone();
    EXPECT_TRUE(input->IsConnectedTo(player->GetConnections()[0]));
}

TEST_F(DefaultConnectionsTest, TheHovanAndAFalvoSwitchVideoTheWayChosen)
{
    // 0: the Hovan's switch cards feed the Falvo; 1: the Falvo feeds the
    // cards; 2: audio only.
    for (const int variant : {0, 1, 2}) {
        SCOPED_TRACE(variant);
        CProduct* hovan = Controller(ProductRoles::Hovan(), {CardRoles::SwitchCompositeS(), CardRoles::SwitchComponent(),
                                                            CardRoles::Mdi1(), CardRoles::HovanAnalogueIn()});
        CProduct* falvo = Make(ProductRoles::Falvo());
        UseKey(SlotOf(falvo), "Falvo", falvo);
        Defaults defaults(falvo, SlotOf(falvo));
        EXPECT_EQ(defaults.FindVideoSwitchingProduct(), falvo);
        EXPECT_FALSE(defaults.IsVideoSwitchedByController());
        defaults.ConnectVideoSwitching(variant);
        EXPECT_EQ(defaults.IsVideoSwitchedByController(), variant == 0);
        int videoLinks = 0;
        for (const CConnection* connection : falvo->GetConnections())
            if ((connection->GetKind() & ConnectionKind::VideoMask) && connection->IsConnectedToProduct(hovan))
                ++videoLinks;
        EXPECT_EQ(videoLinks, variant == 2 ? 0 : 3);
        DestroySystem();
    }
}

}  // namespace
