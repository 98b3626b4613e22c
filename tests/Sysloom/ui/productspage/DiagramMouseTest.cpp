// The diagram under the mouse: moving windows, the divider, holding a line,
// double clicks, the context menus with their enabling, and hover texts.

#include "ProductsPageFixture.h"

#include "DiagramFixture.h"
#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerType.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/connections/ConnectionDialogs.h"
#include "ui/productspage/connections/ConnectionPropertiesDialog.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"

#include <QApplication>
#include <QWindow>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <map>
#include <optional>

// Sends synthetic mouse, context-menu and key events to the diagram canvas and its windows, then
// checks the canvas state, the model's links and what the stubs recorded. Most tests first build a
// controller fed by a disc player; the point helpers then work out where to aim from the canvas's
// present layout. Menus are either built without being shown, to compare their entries, or opened
// by an event and answered by CResponder. Such an answer has to be queued before the event,
// because the menu or dialog runs while the event is being delivered. The number of sofa occupants
// is a static setting, so tests that change it put 1 back at the end.
class DiagramMouseTest : public ProductsPageTest {
protected:
    // The player's output feeds an input of the controller, so the line runs from player to
    // controller. A failed ASSERT returns from this helper only, not from the test that called it.
    void MakeSmallSystem()
    {
        controller = Insert(ProductRoles::KalvoV4());
        player = Insert(CProductType::Find("CDP10"));
        ASSERT_NE(player, nullptr);
        playerOutput = LinkFirstPair(player, controller);
        ASSERT_NE(playerOutput, nullptr);
    }
    // Averages the two middle points of the line's path, which gives the middle of one of its
    // segments: with four points these are numbers 1 and 2, so (100, 40) and (100, 90) give (100,
    // 65). The path is worked out anew on each call and so follows moved windows. It needs
    // playerOutput to be linked, since the first peer is dereferenced.
    QPoint LineMiddle() const
    {
        const std::vector<QPoint> points =
            Canvas().GetConnectionStubs(*WindowOf(player), *playerOutput, *playerOutput->GetFirstPeer());
        return (points[points.size() / 2 - 1] + points[points.size() / 2]) / 2;
    }
    // Builds the menu for a point without showing it, so no scripted answer is used up. The two
    // connections the builder may hand back are not needed here.
    std::vector<std::string> MenuAt(QPoint point)
    {
        QMenu menu;
        CConnection* r = nullptr;
        CConnection* s = nullptr;
        Canvas().BuildContextMenu(menu, point, r, s);
        // Building a menu over a line can leave that line selected; clearing it keeps one call
        // from affecting the next.
        Canvas().SelectConnection(nullptr);
        return MenuEntries(menu);
    }
    QPoint SofaCentre() const { return Canvas().GetSofaRect().ToRect().center(); }
    // Eight pixels in from the lower left corner. The search for a free place starts at the top of
    // the area, so a small system leaves this corner empty.
    QPoint EquipmentPoint() const
    {
        const Diagram::Box equipment = Canvas().GetEquipmentRect();
        return {equipment.left + 8, equipment.bottom - 8};
    }

    CProduct* controller = nullptr;
    CProduct* player = nullptr;
    // The player's end of the line; its first peer is the controller's input. Null until
    // MakeSmallSystem has run.
    CConnection* playerOutput = nullptr;
};

TEST_F(DiagramMouseTest, DraggingAWindowMovesItButALoudspeakerStays)
{
    MakeSmallSystem();
    CWndProduct* window = WindowOf(player);
    const QPoint start = window->pos();
    const QPoint grip(window->width() / 2, 4);  // the title, not a connector
    QTest::mousePress(window, Qt::LeftButton, {}, grip);
    QTest::mouseMove(window, grip + QPoint(30, 25));
    // Positions are relative to the window itself, so once the window has followed the move, this
    // point lies further along on the screen. The window must still end up one step of (30, 25)
    // away, not two.
    QTest::mouseRelease(window, Qt::LeftButton, {}, grip + QPoint(30, 25));
    EXPECT_EQ(window->pos(), start + QPoint(30, 25));

    CSpeaker* speaker = InsertSpeaker(SpeakerRoles::GenericActive(), CSpeakerType::FrontLeft, true, false);
    ASSERT_NE(speaker, nullptr);
    CWndProduct* speakerWindow = WindowOf(speaker);
    ASSERT_NE(speakerWindow, nullptr);
    const QPoint placed = speakerWindow->pos();
    // A loudspeaker's place comes from its position in the room, so a drag of 37 pixels each way
    // must leave it where it was.
    QTest::mousePress(speakerWindow, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseMove(speakerWindow, QPoint(40, 40));
    QTest::mouseRelease(speakerWindow, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(speakerWindow->pos(), placed);
}

TEST_F(DiagramMouseTest, TheDividerFollowsTheMouseWithinItsLimits)
{
    MakeSmallSystem();
    const int width = Canvas().width();
    // Turns the percentage into a pixel: a divider at 60 on a canvas 1000 wide is gripped at x =
    // 600.
    const int x = width * Canvas().GetDivider() / 100;
    QTest::mousePress(&Canvas(), Qt::LeftButton, {}, QPoint(x, 5));
    // Rounded up because the percentage is cut to a whole number: at a width of 801, x = 401 gives
    // 50, while x = 400 would give 49.
    QTest::mouseMove(&Canvas(), QPoint((width + 1) / 2, 5));  // half way, whatever the width
    EXPECT_EQ(Canvas().GetDivider(), 50);
    // This would leave the room only 50 pixels, so the move is refused and the divider keeps its
    // last value.
    QTest::mouseMove(&Canvas(), QPoint(width - 50, 5));  // the room keeps 100 pixels
    EXPECT_EQ(Canvas().GetDivider(), 50);
    // On the left the divider is not refused but held at its limit: x = 1 is under 5 percent and
    // gives 5.
    QTest::mouseMove(&Canvas(), QPoint(1, 5));
    EXPECT_EQ(Canvas().GetDivider(), 5);
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, QPoint(1, 5));
    EXPECT_FALSE(Canvas().IsDraggingDivider());
    // The divider now stands at 5 percent, so the second drag has to take hold of it there.
    QTest::mousePress(&Canvas(), Qt::LeftButton, {}, QPoint(width * 5 / 100, 5));
    QTest::mouseMove(&Canvas(), QPoint(width * 60 / 100, 5));
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, QPoint(width * 60 / 100, 5));
    // Both the pixel and the percentage are cut to whole numbers, which can lose one: at a width
    // of 801, 60 percent is x = 480, which reads back as 59.
    EXPECT_NEAR(Canvas().GetDivider(), 60, 1);
}

TEST_F(DiagramMouseTest, ALineIsHeldSelectedOnlyWhileTheButtonIs)
{
    MakeSmallSystem();
    // The selection is checked between press and release, as the release clears it again.
    QTest::mousePress(&Canvas(), Qt::LeftButton, {}, LineMiddle());
    EXPECT_TRUE(Canvas().IsConnectionSelected(playerOutput));
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, LineMiddle());
    EXPECT_EQ(Canvas().GetSelectedConnection(), nullptr);
}

TEST_F(DiagramMouseTest, DoubleClicksOpenTheLinesPropertiesOrInsertAtTheZone)
{
    MakeSmallSystem();
    std::vector<std::pair<const CConnection*, const CConnection*>> lines;
    GetProductWindowDialogs().lineProperties = [&lines](QWidget*, CConnection& first, CConnection& second) {
        lines.emplace_back(&first, &second);
    };
    std::vector<int> positions;
    // Only records the position and inserts nothing itself, so the system stays as it was built.
    GetProductWindowDialogs().insertSpeaker = [&positions](QWidget*, int position, const CProductType*) {
        positions.push_back(position);
        return false;
    };
    QTest::mouseDClick(&Canvas(), Qt::LeftButton, {}, LineMiddle());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, playerOutput->GetFirstPeer());  // the input first
    EXPECT_EQ(lines[0].second, playerOutput);
    const QPoint zone = Canvas().GetSpeakerZoneRect(CSpeakerType::FrontRight).ToRect().center();
    QTest::mouseDClick(&Canvas(), Qt::LeftButton, {}, zone);
    EXPECT_EQ(positions, std::vector<int>{CSpeakerType::FrontRight});
}

TEST_F(DiagramMouseTest, ADoubleClickedLineShowsBothEndsInTheConnectionProperties)
{
    MakeSmallSystem();
    // The double click must reach the real properties dialog here, not a recording stub as in the
    // test before.
    RegisterConnectionDialogs();
    std::vector<std::pair<std::string, std::string>> rows;
    // The callback runs while the dialog is open. It copies the rows out, as the checks come after
    // the dialog has closed, and then closes it with Return. The ASSERT inside leaves the callback
    // only.
    MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&rows](QWidget* open) {
        auto* dialog = dynamic_cast<CConnectionPropertiesDialog*>(open);
        ASSERT_NE(dialog, nullptr);
        for (int row = 0; row < dialog->GetList()->topLevelItemCount(); ++row)
            rows.emplace_back(dialog->GetList()->topLevelItem(row)->text(0).toStdString(),
                              dialog->GetList()->topLevelItem(row)->text(1).toStdString());
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    QTest::mouseDClick(&Canvas(), Qt::LeftButton, {}, LineMiddle());
    EXPECT_EQ(MFCUtil::CResponder::Instance().PendingAnswers(), 0u) << "the dialog opened";
    // Looking up a label that is not there yields an empty text, so a missing row fails the
    // comparison. The count for "Location:" is taken first, because a lookup would add the entry.
    std::map<std::string, std::string> shown(rows.begin(), rows.end());
    EXPECT_EQ(shown.count("Location:"), 0u) << "a line has two ends, not one place";
    // Each end is asked for the names of its peers: the input's peer is the player's output, which
    // is the "From:" side, and the output's peer is the controller's input.
    EXPECT_EQ(shown["From:"], playerOutput->GetFirstPeer()->GetPeerNames().c_str());
    EXPECT_EQ(shown["To:"], playerOutput->GetPeerNames().c_str());
}

TEST_F(DiagramMouseTest, TheContextMenusFollowThePointAndTheSystem)
{
    // Without a controller: only a controller can be inserted.
    EXPECT_EQ(MenuAt(EquipmentPoint()),
              (std::vector<std::string>{"&Insert: &Controller...", "&Insert: &Speaker... (greyed)",
                                        "&Insert: &Orvane Source... (greyed)", "&Insert: O&ther Source... (greyed)",
                                        "&Insert: &Amplifier... (greyed)", "&Insert: Other Pro&duct... (greyed)",
                                        "-", "&Auto-arrange (greyed)"}));
    MakeSmallSystem();
    const std::vector<std::string> withController = MenuAt(EquipmentPoint());
    EXPECT_EQ(withController.front(), "&Insert: &Controller... (greyed)");
    EXPECT_EQ(std::count(withController.begin(), withController.end(), "&Connections: &Source"), 1);
    EXPECT_EQ(withController.back(), "&Auto-arrange");
    EXPECT_EQ(MenuAt(LineMiddle()), (std::vector<std::string>{"P&roperties", "&Disconnect"}));

    struct Sofa {
        int occupants;
        std::vector<std::string> entries;
    };
    // One menu for each number of occupants; with three on the sofa the menu has no entries.
    for (const Sofa& sofa : {Sofa{0, {"&Return"}}, Sofa{1, {"&Leave", "Add &Friend"}},
                             Sofa{2, {"Remove &Friend"}}, Sofa{3, {}}}) {
        CProductCtrl::SofaOccupantsSetting() = sofa.occupants;
        EXPECT_EQ(MenuAt(SofaCentre()), sofa.entries) << sofa.occupants;
    }
    CProductCtrl::SofaOccupantsSetting() = 1;
}

TEST_F(DiagramMouseTest, MenuChoicesAreCarriedOut)
{
    MakeSmallSystem();
    // Disconnect on a line, chosen as a user would.
    MFCUtil::CResponder::Instance().ScriptResult(CWndProduct::ID_CONNECTION_DISCONNECT);
    QContextMenuEvent onLine(QContextMenuEvent::Mouse, LineMiddle(), Canvas().mapToGlobal(LineMiddle()));
    QCoreApplication::sendEvent(&Canvas(), &onLine);
    // From here on LineMiddle can't be used, as it needs the link that was just cut.
    EXPECT_FALSE(playerOutput->IsConnected());
    EXPECT_EQ(Canvas().GetSelectedConnection(), nullptr);
    // A friend joins on the sofa.
    CProductCtrl::SofaOccupantsSetting() = 1;
    MFCUtil::CResponder::Instance().ScriptResult(CProductCtrl::ID_SOFA_ADD);
    QContextMenuEvent onSofa(QContextMenuEvent::Mouse, SofaCentre(), Canvas().mapToGlobal(SofaCentre()));
    QCoreApplication::sendEvent(&Canvas(), &onSofa);
    EXPECT_EQ(CProductCtrl::SofaOccupantsSetting(), 2);
    CProductCtrl::SofaOccupantsSetting() = 1;
    // Any other choice goes to the main window.
    MFCUtil::CResponder::Instance().ScriptResult(CProductCtrl::ID_VIEW_AUTO_ARRANGE);
    QContextMenuEvent elsewhere(QContextMenuEvent::Mouse, EquipmentPoint(), Canvas().mapToGlobal(EquipmentPoint()));
    QCoreApplication::sendEvent(&Canvas(), &elsewhere);
    // Exactly one command: the disconnection and the friend on the sofa were dealt with without
    // reaching the main window.
    EXPECT_EQ(pageShell->commands, std::vector<int>{CProductCtrl::ID_VIEW_AUTO_ARRANGE});
}

TEST_F(DiagramMouseTest, HoverTextsSayWhatMayBeDroppedWhere)
{
    Util::String text;
    // The result tells the kinds of place apart: 1000 for the equipment area, 42 for the sofa, the
    // position plus one for a loudspeaker place, and 32460 for the rest of the room.
    EXPECT_EQ(Canvas().GetHelpText(EquipmentPoint(), text), 1000);
    EXPECT_EQ(text, "You can drag a controller from the resource bar into this area.");
    EXPECT_EQ(Canvas().GetHelpText(SofaCentre(), text), 42);
    EXPECT_EQ(text, "You are here.");
    MakeSmallSystem();
    // Brings the resource bar up to date with the inserted products before the text that refers to
    // it is read.
    Bar().UpdateTabs();
    EXPECT_EQ(Canvas().GetHelpText(EquipmentPoint(), text), 1000);
    EXPECT_EQ(text, "You can drag sources from the resource bar into this area.");
    const QPoint frontLeft = Canvas().GetSpeakerZoneRect(CSpeakerType::FrontLeft).ToRect().center();
    EXPECT_EQ(Canvas().GetHelpText(frontLeft, text), CSpeakerType::FrontLeft + 1);
    // The first 28 characters are exactly the first sentence; what follows it is left open.
    EXPECT_EQ(text.substr(0, 28), "Front left speaker position.");
    const Diagram::Box room = Canvas().GetRoomRect();
    // A point of the room that is no loudspeaker place and not the sofa.
    std::optional<QPoint> between;
    // Tries points 4 pixels apart and stops at the first that fits. Loudspeaker places are
    // numbered 0 to 9, so 10 means the point is in none of them.
    for (int y = room.top + 2; y < room.bottom && !between; y += 4)
        for (int x = room.left + 2; x < room.right && !between; x += 4)
            if (Canvas().SpeakerPositionFromPoint(QPoint(x, y)) == 10 &&
                !Canvas().GetSofaRect().ToRect().contains(QPoint(x, y)))
                between = QPoint(x, y);
    ASSERT_TRUE(between.has_value());
    EXPECT_EQ(Canvas().GetHelpText(*between, text), 32460);
    CProductCtrl::SofaOccupantsSetting() = 0;
    Canvas().GetHelpText(SofaCentre(), text);
    EXPECT_EQ(text, "You are normally here.");
    CProductCtrl::SofaOccupantsSetting() = 1;
}

TEST_F(DiagramMouseTest, TheDiagramIsReachedAndWorkedFromTheKeyboard)
{
    MakeSmallSystem();
    // The player stands left of and below the controller, wherever placed.
    WindowOf(controller)->move(Canvas().GetEquipmentRect().right - WindowOf(controller)->width() - 10, 10);
    WindowOf(player)->move(10, Canvas().GetEquipmentRect().bottom - WindowOf(player)->height() - 10);
    QApplication::setActiveWindow(host.get());
    Bar().setFocus();
    // Each Tab goes to whichever widget has the focus by then. The limit of ten ends the loop if
    // the canvas is never reached.
    for (int tab = 0; tab < 10 && !Canvas().hasFocus(); ++tab)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(Canvas().hasFocus()) << "Tab reaches the diagram";
    ASSERT_NE(Canvas().GetKeyboardWindow(), nullptr) << "a window takes the keyboard focus";

    struct Step {
        Qt::Key key;
        const CProduct* reached;
    };
    // The first step ends at the player whichever window had the focus before. The last one finds
    // nothing above the controller and must stay there.
    for (const Step step : {Step{Qt::Key_Left, player}, Step{Qt::Key_Right, controller}, Step{Qt::Key_Down, player},
                            Step{Qt::Key_Up, controller}, Step{Qt::Key_Up, controller}}) {
        QTest::keyClick(&Canvas(), step.key);
        ASSERT_NE(Canvas().GetKeyboardWindow(), nullptr);
        EXPECT_EQ(&Canvas().GetKeyboardWindow()->GetProduct(), step.reached) << step.key;
    }
    // The focused window shows it.
    const QImage focused = WindowOf(controller)->grab().toImage();
    // The last arrow key left the focus on the controller, so only its picture can change when the
    // canvas loses the focus.
    Canvas().clearFocus();
    EXPECT_NE(WindowOf(controller)->grab().toImage(), focused);
    Canvas().setFocus();

    // Shift+F10 and the Menu key open the focused window's menu.
    prompt.acceptPropertySheets = true;
    // The stub records each property sheet asked for and answers false.
    prompt.propertySheetAnswer = false;
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_F10, Qt::ShiftModifier}, std::pair{Qt::Key_Menu, Qt::NoModifier}}) {
        MFCUtil::CResponder::Instance().ScriptResult(CWndProduct::ID_PRODUCT_PROPERTIES);
        QTest::keyClick(&Canvas(), key, modifiers);
        EXPECT_EQ(MFCUtil::CResponder::Instance().PendingAnswers(), 0u) << "a menu opened";
    }
    // As the window system delivers the keys: the platform turns the Menu key
    // into a context-menu request of its own.
    QWindow* window = Canvas().window()->windowHandle();
    ASSERT_NE(window, nullptr);
    QApplication::setActiveWindow(Canvas().window());
    Canvas().setFocus();
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_F10, Qt::ShiftModifier}, std::pair{Qt::Key_Menu, Qt::NoModifier}}) {
        MFCUtil::CResponder::Instance().ScriptResult(CWndProduct::ID_PRODUCT_PROPERTIES);
        // Sent to the native window rather than the widget, so the key takes the path of real
        // input, with the platform's own handling of the Menu key.
        QTest::keyClick(window, key, modifiers);
        EXPECT_EQ(MFCUtil::CResponder::Instance().PendingAnswers(), 0u) << "a menu opened";
    }
    // Two keys, each sent in two ways, make four sheets, all for the controller on which the arrow
    // keys ended.
    EXPECT_EQ(prompt.propertySheets, (std::vector<std::pair<const CProduct*, std::string>>{
                                         {controller, ""}, {controller, ""}, {controller, ""}, {controller, ""}}));

    // A click chooses a window as the arrow keys do: the Menu key then opens
    // the clicked window's menu.
    prompt.propertySheets.clear();
    // Moves the keyboard choice to the player first; otherwise the controller would already be
    // chosen and the click would prove nothing.
    QTest::keyClick(&Canvas(), Qt::Key_Down);
    ASSERT_EQ(&Canvas().GetKeyboardWindow()->GetProduct(), player);
    CWndProduct* clicked = WindowOf(controller);
    const QPoint title(clicked->width() / 2, 2);
    // The click must land on the title, not on a connector.
    ASSERT_EQ(clicked->ConnectorFromPoint(title.x(), title.y()), nullptr);
    QTest::mouseClick(clicked, Qt::LeftButton, {}, title);
    Canvas().setFocus();
    MFCUtil::CResponder::Instance().ScriptResult(CWndProduct::ID_PRODUCT_PROPERTIES);
    QTest::keyClick(&Canvas(), Qt::Key_Menu);
    EXPECT_EQ(prompt.propertySheets, (std::vector<std::pair<const CProduct*, std::string>>{{controller, ""}}));
}
