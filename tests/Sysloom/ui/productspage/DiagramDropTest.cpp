// The diagram's side of a drag: the answer for each kind of dragged object and
// target, what a drop changes, and that a hover changes nothing.

#include "ProductsPageFixture.h"

#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerInsertionRules.h"
#include "model/system/SpeakerType.h"
#include "ui/productspage/Palettes.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/insert/InsertCardDialogs.h"
#include "ui/productspage/insert/InsertDialogs.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"

#include <QTest>

#include <cmath>

// The tests build a system through the page, work out points from the canvas geometry and call the
// canvas's hover and drop methods directly, so no mouse events are involved. A hover returns an
// answer code and may fill a tip; a drop is judged by the products, links, cards or dialogs that
// follow. MakeSmallSystem has to run before the pointers below are used, unless a test fills the
// ones it needs itself.
class DiagramDropTest : public ProductsPageTest {
protected:
    // A controller, a disc player linked to it and an amplifier.
    void MakeSmallSystem()
    {
        controller = Insert(ProductRoles::KalvoV4());
        player = Insert(CProductType::Find("CDP10"));
        amplifier = Insert(ProductRoles::Velmar());
        // ASSERT returns from the function it stands in, here this helper and not the calling
        // test.
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(player, nullptr);
        ASSERT_NE(amplifier, nullptr);
        // LinkFirstPair returns the output end, so playerOutput belongs to the player and its
        // first peer is the controller's input.
        playerOutput = LinkFirstPair(player, controller);
        ASSERT_NE(playerOutput, nullptr);
    }
    // A free input of the product that the connector may feed, or null.
    static CConnection* FreeInputFor(CProduct* product, const CConnection* output)
    {
        // The first match in connector order wins. Connectors that are input and output at once
        // are passed over, and hidden ones too, because the tests need a point on the canvas to
        // aim at.
        for (CConnection* input : product->GetConnections())
            if (input->IsInput() && !input->IsOutput() && !input->IsConnected() && input->IsShownInDiagram() &&
                output->IsCompatibleWith(input))
                return input;
        return nullptr;
    }
    // A connector of the product that the connector may not link to.
    static CConnection* RefusingConnector(CProduct* product, const CConnection* dragged)
    {
        // Direction is not tested, so the result may be another output as well as an input that
        // does not fit.
        for (CConnection* other : product->GetConnections())
            if (other != dragged && !dragged->IsCompatibleWith(other) && !other->IsComms() &&
                other->IsShownInDiagram())
                return other;
        return nullptr;
    }
    // Scans rows upwards from 10 pixels above the bottom edge, left to right in steps of 7. With
    // left 0 and bottom 500 it tries (10, 490), (17, 490) and so on, then the row at 493 - 10 =
    // 483. The result holds only for the present layout: ask again after a product or link is
    // added. When no point is free it is the default point (0, 0).
    QPoint EmptyEquipmentPoint() const
    {
        const Diagram::Box equipment = Canvas().GetEquipmentRect();
        for (int y = equipment.bottom - 10; y > equipment.top; y -= 7)
            for (int x = equipment.left + 10; x < equipment.right; x += 7) {
                // Needed for the call only; which connection was hit does not matter here.
                CConnection* a = nullptr;
                CConnection* b = nullptr;
                if (!Canvas().ProductWindowFromPoint({x, y}) && !Canvas().ConnectionFromPoint({x, y}, a, b))
                    return {x, y};
            }
        return {};
    }
    // For types dragged as objects, such as products, speakers and cards. A dragged connector goes
    // through the canvas's OnDragOver instead.
    int Over(const CDropObject* object, QPoint point, Util::String* text = nullptr)
    {
        return Canvas().OnDragOverObject(object, point, text);
    }

    CProduct* controller = nullptr;
    CProduct* player = nullptr;
    CProduct* amplifier = nullptr;
    CConnection* playerOutput = nullptr;
};

TEST_F(DiagramDropTest, AControllerDroppedOnTheEmptyDiagramStandsAtTheDropPoint)
{
    const CProductType* type = ProductRoles::KalvoV4();
    const QPoint drop(180, 200);
    EXPECT_EQ(Over(type, drop), CProductCtrl::DRAG_ALLOWED);
    Canvas().OnDrop(type, drop);
    ASSERT_EQ(SystemProducts().size(), 1u);
    const CWndProduct* window = WindowOf(SystemProducts().front());
    ASSERT_NE(window, nullptr);
    // Centred on the point as far as whole percentages of the equipment area
    // allow, which the file keeps to the pixel: at most a percent left.
    const Diagram::Box equipment = Canvas().GetEquipmentRect();
    // Positive when the window stands left of the drop point. For an area 850 wide the upper bound
    // is 850 / 100 + 1 = 9 pixels; the lower bound of -1 leaves room for the integer rounding of a
    // rectangle's centre.
    const int offCentre = drop.x() - window->geometry().center().x();
    EXPECT_GE(offCentre, -1);
    EXPECT_LE(offCentre, equipment.Width() / 100 + 1);
    Diagram::Fractions place;
    ASSERT_TRUE(Canvas().GetProductWindowPlace(*window, place));
    // The comparison tolerates the last bits of a double, so 0.07 * 100, which comes out slightly
    // above 7, still counts as whole.
    EXPECT_DOUBLE_EQ(place.left * 100, std::round(place.left * 100));
    EXPECT_DOUBLE_EQ(place.top * 100, std::round(place.top * 100));
    // The window may grow downwards once its comms connector is wired.
    EXPECT_TRUE(window->geometry().contains(drop));
    // A quarter of the height, not half, leaves room for that growth: a window 40 high centred on
    // 200 starts at 180, and if it grows to 80 the bound is 200 - 80 / 4 = 180, which it still
    // meets.
    EXPECT_LE(window->y(), drop.y() - window->height() / 4);
    EXPECT_EQ(Tabs().front(), "Speakers");
}

// A product dropped near an edge of the equipment area stands inside it,
// never at a negative place.
TEST_F(DiagramDropTest, AProductDroppedNearTheEdgeStandsInsideTheEquipmentArea)
{
    const Diagram::Box equipment = Canvas().GetEquipmentRect();
    // Two pixels from the corner, a window centred on the point would begin outside the area on
    // both axes, so the drop has to push it inwards.
    Canvas().OnDrop(ProductRoles::KalvoV4(), {equipment.left + 2, equipment.top + 2});
    ASSERT_EQ(SystemProducts().size(), 1u);
    Canvas().OnDrop(CProductType::Find("CDP10"), {equipment.left + 2, equipment.bottom - 2});
    ASSERT_EQ(SystemProducts().size(), 2u);
    // Front and back rely on the products being listed in the order they were dropped.
    const CWndProduct* controllerWindow = WindowOf(SystemProducts().front());
    const CWndProduct* playerWindow = WindowOf(SystemProducts().back());
    ASSERT_TRUE(controllerWindow && playerWindow);
    // Both coordinates are pinned to the corner exactly, while the player's bottom edge below is
    // only bounded.
    EXPECT_EQ(controllerWindow->pos(), QPoint(equipment.left, equipment.top));
    EXPECT_EQ(playerWindow->x(), equipment.left);
    EXPECT_LE(playerWindow->geometry().bottom(), equipment.bottom);
    EXPECT_GE(playerWindow->y(), equipment.top);
}

TEST_F(DiagramDropTest, AGenericSourceDropOpensInsertOtherSource)
{
    MakeSmallSystem();
    const size_t before = SystemProducts().size();
    std::vector<int> opened;
    // Returning false plays the part of a cancelled dialog, which is why the product count must be
    // unchanged at the end.
    GetProductWindowDialogs().insertSource = [&opened](QWidget*, InsertedSource&) {
        opened.push_back(1);
        return false;
    };
    Canvas().OnDrop(CProductType::GetDefault(), EmptyEquipmentPoint());
    // The whole list is compared, so the drop must send this one command and building the system
    // must have sent none.
    EXPECT_EQ(pageShell->commands, std::vector<int>{458});
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(SystemProducts().size(), before);
}

TEST_F(DiagramDropTest, LoudspeakerTypesOverEachZone)
{
    MakeSmallSystem();
    Bar().UpdateTabs();
    const Util::Vector<CProductType*> types = CSpeaker::GetSpeakerTypes();
    ASSERT_FALSE(types.empty());
    const CProductType* type = types.front();
    for (int position = 0; position < 10; ++position) {
        SCOPED_TRACE(position);
        // The centre is probed because it is the point least likely to fall into a neighbouring
        // zone.
        const QPoint point = Canvas().GetSpeakerZoneRect(position).ToRect().center();
        if (Canvas().SpeakerPositionFromPoint(point) != position)
            continue;  // a zone of no size
        Util::String text;
        const int answer = Over(type, point, &text);
        const char* refusal = nullptr;
        // The two height positions are refused whatever CanInsertSpeaker says, so they are kept
        // apart from the rules in the expected answer.
        const bool heights = position == CSpeakerType::LeftHeight || position == CSpeakerType::RightHeight;
        const bool rules = CanInsertSpeaker(position, static_cast<const CSpeakerType*>(type), &refusal);
        // The expectation is computed from the same rules the program uses, so a change to those
        // rules needs no change here.
        EXPECT_EQ(answer, !heights && rules ? CProductCtrl::DRAG_ALLOWED : CProductCtrl::DRAG_REFUSED);
        // The text is compared only where the rules themselves refused and gave a reason; a
        // refused height position has no expected text.
        if (!heights && !rules && refusal) {
            EXPECT_EQ(text, refusal);
        }
    }
    // Outside every zone the drop asks for the position.
    EXPECT_EQ(Over(type, EmptyEquipmentPoint()), CProductCtrl::DRAG_ALLOWED);
    std::vector<int> positions;
    // Returning false inserts nothing, so the second drop meets the same system as the first.
    GetProductWindowDialogs().insertSpeaker = [&positions](QWidget*, int position, const CProductType*) {
        positions.push_back(position);
        return false;
    };
    Canvas().OnDrop(type, Canvas().GetSpeakerZoneRect(CSpeakerType::FrontLeft).ToRect().center());
    Canvas().OnDrop(type, EmptyEquipmentPoint());
    // A drop on a zone passes that zone's position on. A drop outside passes 10, one past the
    // zones 0 to 9 walked above, to say that no position was chosen.
    EXPECT_EQ(positions, (std::vector<int>{CSpeakerType::FrontLeft, 10}));
}

TEST_F(DiagramDropTest, ACardOnAProductWithoutSlotsIsRefusedWithItsReason)
{
    MakeSmallSystem();
    const CCardType* card = CardRoles::Analogue4();
    Util::String text;
    EXPECT_EQ(Over(card, WindowOf(player)->geometry().center(), &text), CProductCtrl::DRAG_REFUSED);
    EXPECT_EQ(text, "This card cannot be placed in an " + player->GetDefaultName());
    EXPECT_EQ(Over(card, EmptyEquipmentPoint()), CProductCtrl::DRAG_REFUSED);
    // The drop is made although the hover refused it, because OnDrop has to hold the rule by
    // itself.
    const Links before = SystemLinks();
    Canvas().OnDrop(card, WindowOf(player)->geometry().center());
    EXPECT_EQ(SystemLinks(), before);
}

TEST_F(DiagramDropTest, AConnectorOverMatchingRefusedAndOccupiedConnectors)
{
    MakeSmallSystem();
    CConnection* occupied = playerOutput->GetFirstPeer();
    // A free output of the player and a free input of the amplifier it fits.
    CConnection* freeOutput = nullptr;
    // There is no break, so the last fitting output is kept. Asking FreeInputFor in the condition
    // guarantees that target below is not null.
    for (CConnection* c : player->GetConnections())
        if (c->IsOutput() && !c->IsConnected() && !c->IsComms() && c->IsShownInDiagram() && FreeInputFor(amplifier, c))
            freeOutput = c;
    ASSERT_NE(freeOutput, nullptr);
    CConnection* target = FreeInputFor(amplifier, freeOutput);
    CConnection* refusing = RefusingConnector(amplifier, freeOutput);
    ASSERT_NE(refusing, nullptr);
    // The tip says why a connector refuses the link, and nothing over one that takes it.
    Util::String tip;
    const int a1 = Canvas().OnDragOver(*freeOutput, ConnectorPoint(amplifier, target), &tip);
    EXPECT_EQ(a1, CProductCtrl::DRAG_ALLOWED);
    EXPECT_EQ(tip, "");
    // The highlight is state left behind by a hover. The next hover, over the refusing connector,
    // must take it away again.
    EXPECT_TRUE(Canvas().IsConnectorHighlighted(target));
    const auto named = [](const CConnection* c) { return c->GetProduct()->GetDefaultName() + " " + c->GetFullName(); };
    EXPECT_EQ(Canvas().OnDragOver(*freeOutput, ConnectorPoint(amplifier, refusing), &tip),
              CProductCtrl::DRAG_REFUSED);
    EXPECT_EQ(tip, "Cannot connect " + named(freeOutput) + " to " + named(refusing));
    EXPECT_FALSE(Canvas().IsConnectorHighlighted(target));
    // The controller's input already taken by the player.
    EXPECT_EQ(Canvas().OnDragOver(*freeOutput, ConnectorPoint(controller, occupied), &tip),
              CProductCtrl::DRAG_REFUSED);
    // An occupied connector gets a second line with the reason, after the same sentence that an
    // unsuitable one gets.
    EXPECT_EQ(tip, "Cannot connect " + named(freeOutput) + " to " + named(occupied) + "\n" + occupied->GetName() +
                       " is already connected");
    // A connected connector over empty canvas would be disconnected; an
    // unconnected one would not.
    EXPECT_EQ(Canvas().OnDragOver(*playerOutput, EmptyEquipmentPoint(), nullptr), CProductCtrl::DRAG_DISCONNECT);
    EXPECT_EQ(Canvas().OnDragOver(*freeOutput, EmptyEquipmentPoint(), nullptr), CProductCtrl::DRAG_REFUSED);

    // Dropped: on the refused connector nothing changes; on the matching one
    // the link is made; on empty canvas the connected one is undone.
    const Links before = SystemLinks();
    // The order of the three drops matters: the refused one must leave the output free for the
    // second, and the second makes the link that the third undoes.
    Canvas().DropConnection(*freeOutput, ConnectorPoint(amplifier, refusing));
    EXPECT_EQ(SystemLinks(), before);
    Canvas().DropConnection(*freeOutput, ConnectorPoint(amplifier, target));
    EXPECT_TRUE(freeOutput->IsConnectedTo(target));
    // The same gesture was refused above while the output was free. The empty point is looked up
    // afresh, as the new link may now run across the old one.
    Canvas().DropConnection(*freeOutput, EmptyEquipmentPoint());
    EXPECT_FALSE(freeOutput->IsConnected());
    Canvas().OnDragEnd();
    EXPECT_FALSE(Canvas().IsConnectorHighlighted(target));
}

TEST_F(DiagramDropTest, AHoverLeavesEveryLinkAsItWas)
{
    MakeSmallSystem();
    // A second link on the controller, so that a re-plug has company.
    CProduct* second = Insert(CProductType::Find("CDP10"));
    // The amplifier is tried only when the controller has no free input left that fits.
    ASSERT_TRUE(LinkFirstPair(second, controller) || LinkFirstPair(second, amplifier));
    // One point on empty canvas and one outside the widget; every shown connector and every
    // product's centre follow, including those of the dragged connector itself.
    std::vector<QPoint> targets = {EmptyEquipmentPoint(), QPoint(-5, -5)};
    for (CProduct* product : SystemProducts())
        for (const CConnection* c : product->GetConnections())
            if (c->IsShownInDiagram())
                targets.push_back(ConnectorPoint(product, c));
    for (const CProduct* product : SystemProducts())
        targets.push_back(WindowOf(product)->geometry().center());

    // Building the system may already have marked the document, so the state is remembered here
    // and not assumed to be unmodified.
    int modifiedBefore = doc->IsModified();
    const Links before = SystemLinks();
    int hovers = 0;
    for (CProduct* product : SystemProducts())
        for (CConnection* dragged : product->GetConnections()) {
            if (!dragged->IsConnected())
                continue;
            for (const QPoint& point : targets) {
                Canvas().OnDragOver(*dragged, point, nullptr);
                ++hovers;
                // ASSERT stops at the first hover that changes a link, since later ones would be
                // compared with an already altered system. The message names the connector and the
                // point.
                ASSERT_EQ(SystemLinks(), before) << dragged->GetName().c_str() << " at " << point.x() << ","
                                                 << point.y();
            }
        }
    // Guards against loops that ran over nothing. Two links have four ends, and four products give
    // at least six targets, so 24 hovers are the least to expect.
    EXPECT_GT(hovers, 10);
    EXPECT_EQ(doc->IsModified(), modifiedBefore != 0);
}

TEST_F(DiagramDropTest, ARePlugMovesTheLinkToTheOtherConnectorOfTheSameProduct)
{
    MakeSmallSystem();
    // An output of the player and two inputs of one product that both take it.
    CConnection* output = nullptr;
    CConnection* first = nullptr;
    CConnection* second = nullptr;
    // The amplifier is searched first. Once output is set, the condition below skips all the rest,
    // so the first find stays.
    for (CProduct* product : {amplifier, controller})
        for (CConnection* c : player->GetConnections()) {
            if (output || !c->IsOutput() || c->IsConnected() || c->IsComms() || !c->IsShownInDiagram())
                continue;
            std::vector<CConnection*> inputs;
            for (CConnection* input : product->GetConnections())
                if (input->IsInput() && !input->IsOutput() && !input->IsConnected() && input->IsShownInDiagram() &&
                    c->IsCompatibleWith(input))
                    inputs.push_back(input);
            // Two inputs are needed, one to hold the link and one to move it to.
            if (inputs.size() >= 2) {
                output = c;
                first = inputs[0];
                second = inputs[1];
            }
        }
    if (!output)
        GTEST_SKIP() << "no product of the small system takes one output on two inputs";
    // The link is made on the model directly, so the canvas is exercised only by the hover and the
    // drop.
    output->Connect(first, false);
    ASSERT_TRUE(output->IsConnectedTo(first));
    CProduct* owner = first->GetProduct();
    // The dragged end is an input and so is the target. That is allowed because the link moves:
    // the output stays as the fixed end and only its partner changes.
    EXPECT_EQ(Canvas().OnDragOver(*first, ConnectorPoint(owner, second), nullptr), CProductCtrl::DRAG_ALLOWED);
    EXPECT_TRUE(output->IsConnectedTo(first)) << "the hover only tries";
    Canvas().DropConnection(*first, ConnectorPoint(owner, second));
    EXPECT_TRUE(output->IsConnectedTo(second));
    EXPECT_FALSE(first->IsConnected());
}

TEST_F(DiagramDropTest, ACardDialogCancelledHalfWayChangesNothing)
{
    MakeSmallSystem();
    CProduct* tavin = nullptr;
    // The small system is gone from here on, so player is set again and the other fixture pointers
    // must not be used.
    DestroySystem();
    Bar().UpdateTabs();
    tavin = Insert(ProductRoles::TavinV6());
    player = Insert(CProductType::Find("CDP10"));
    // Some output of the player that the Tavin cannot take without a card.
    CConnection* dragged = nullptr;
    // Both conditions are needed for the add-card answer: the product cannot take the connector as
    // it stands, but a card that would take it can still be added.
    for (CConnection* c : player->GetConnections())
        if (c->IsOutput() && !c->IsComms() && !c->CanConnect(tavin) && tavin->GetCardContainer()->CanAddCardFor(c))
            dragged = c;
    if (!dragged)
        GTEST_SKIP() << "every output of the player fits the Tavin's cards as they are";
    const QPoint point = WindowOf(tavin)->geometry().center();
    EXPECT_EQ(Canvas().OnDragOver(*dragged, point, nullptr), CProductCtrl::DRAG_ADD_CARD);
    const int cards = tavin->GetCardContainer()->GetCardCount();
    const Links before = SystemLinks();
    int asked = 0;
    GetProductWindowDialogs().insertCardAndConnect = [&asked](QWidget*, CProduct&, CConnection&,
                                                              const Util::String& text, CardAndConnectChoice&) {
        ++asked;
        // The prefix is 36 characters long, trailing space included; the wording after it is left
        // open.
        EXPECT_EQ(text.substr(0, 36), "The connection cannot be made using ");
        return false;
    };
    Canvas().DropConnection(*dragged, point);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(tavin->GetCardContainer()->GetCardCount(), cards);
    EXPECT_EQ(SystemLinks(), before);
}

TEST_F(DiagramDropTest, TheInsertCardDialogFitsTheCardAndLinksItsConnector)
{
    DestroySystem();
    Bar().UpdateTabs();
    CProduct* tavin = Insert(ProductRoles::TavinV6());
    player = Insert(CProductType::Find("CDP10"));
    CConnection* dragged = nullptr;
    for (CConnection* c : player->GetConnections())
        if (c->IsOutput() && !c->IsComms() && !c->CanConnect(tavin) && tavin->GetCardContainer()->CanAddCardFor(c))
            dragged = c;
    // This test depends on such an output, so its absence is a failure here and not a reason to
    // skip.
    ASSERT_NE(dragged, nullptr);
    // The previous test put its own function in place of the dialog; this one needs the real
    // dialogs, registered before the drop that opens one.
    RegisterInsertDialogs();
    const int cards = tavin->GetCardContainer()->GetCardCount();
    // Linking a source to the controller asks how its input is set up.
    prompt.Expect("Configure Connection", MFCUtil::IDNO);
    // The dialog, when it has a choice to offer, is answered with its first
    // card and connector.
    MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [](QWidget* open) {
        ASSERT_NE(dynamic_cast<CInsertCardAndConnectDialog*>(open), nullptr);
        QTest::keyClick(open, Qt::Key_Return);
    });
    Canvas().DropConnection(*dragged, WindowOf(tavin)->geometry().center());
    EXPECT_GT(tavin->GetCardContainer()->GetCardCount(), cards) << "the card, with any card it needs";
    ASSERT_TRUE(dragged->IsConnected());
    const CConnection* linked = dragged->GetFirstPeer();
    EXPECT_EQ(linked->GetProduct(), tavin);
    EXPECT_NE(tavin->GetCardContainer()->FindCardOfConnection(linked), nullptr) << "the new card's connector";
}
