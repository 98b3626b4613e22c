// What the screen shows of the diagram after a change, repainted only where
// the change asked, is what drawing the whole canvas afresh shows: every line
// and mark the change moved is drawn again, and so are the other lines through
// the same place.

#include "DiagramFixture.h"

#include "model/products/DiagramView.h"
#include "model/products/DiagramWindows.h"
#include "model/products/Product.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "catalogues/Roles.h"
#include "ui/productspage/WndSpeaker.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"

#include <QApplication>
#include <QImage>
#include <QContextMenuEvent>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace {

QImage Comparable(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// The first pixel where the pictures differ, for the failure's message.
std::string FirstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return "sizes differ";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "first at " + std::to_string(x) + "," + std::to_string(y);
    return "none";
}

}  // namespace

class DiagramRepaintTest : public DiagramTest {
protected:
    void SetUp() override
    {
        DiagramTest::SetUp();
        MakeSmallSystem();
        canvas->show();
        canvas->AutoArrange();
        OnScreen();
    }

    // The canvas as the screen holds it once the repaints asked for have run.
    QImage OnScreen() const
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        return Comparable(canvas->screen()->grabWindow(canvas->winId()).toImage());
    }
    QImage Afresh() const { return Comparable(canvas->grab().toImage()); }
    // The screen as it stands after the diagram has been shown a while: a
    // window painted again unchanged keeps its face and copies it from then on.
    QImage OnScreenAfterRepaints() const
    {
        for (int i = 0; i < 2; ++i)
            canvas->repaint();
        return OnScreen();
    }

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // Makes each change and compares the screen, once the windows keep their
    // faces, with the whole drawn afresh.
    template <std::size_t N>
    void ExpectEachShownAsDrawnAfresh(const Change (&changes)[N]) const
    {
        for (const Change& change : changes) {
            change.make();
            const QImage shown = OnScreenAfterRepaints();
            const QImage whole = Afresh();
            EXPECT_TRUE(shown == whole) << change.what << ": differs from the whole drawn afresh, "
                                        << FirstDifference(shown, whole);
        }
    }

    CWndProduct* Window(CProduct* product) const { return WindowOf(product); }
    // Drags the window by its title so that its top left corner lands on the point.
    void DragWindow(CProduct* product, QPoint corner) const
    {
        CWndProduct* window = Window(product);
        const QPoint grip = TitleOf(product);
        QTest::mousePress(window, Qt::LeftButton, {}, grip);
        QTest::mouseMove(window, grip + corner - window->pos());
        QTest::mouseRelease(window, Qt::LeftButton, {}, grip + corner - window->pos());
        ASSERT_EQ(window->pos(), corner);
    }
    QPoint TitleOf(CProduct* product) const { return {Window(product)->width() / 2, 4}; }
    QPoint LineMiddle(CConnection* output) const
    {
        const std::vector<QPoint> points =
            canvas->GetConnectionStubs(*Window(output->GetProduct()), *output, *output->GetFirstPeer());
        return (points[points.size() / 2 - 1] + points[points.size() / 2]) / 2;
    }
};

TEST_F(DiagramRepaintTest, EachChangeRepaintsWhatItMoved)
{
    CConnection* playerInput = playerOutput->GetFirstPeer();
    ASSERT_NE(playerInput, nullptr);
    CProduct* made = nullptr;
    const struct Change {
        const char* what;
        std::function<void()> make;
    } changes[] = {
        {"a line disconnected from its menu",
         [&] {
             MFCUtil::CResponder::Instance().ScriptResult(CWndProduct::ID_CONNECTION_DISCONNECT);
             const QPoint at = LineMiddle(playerOutput);
             QContextMenuEvent onLine(QContextMenuEvent::Mouse, at, canvas->mapToGlobal(at));
             QCoreApplication::sendEvent(canvas.get(), &onLine);
         }},
        {"the output dropped on the input it left",
         [&] {
             CWndProduct* target = Window(controller);
             // Linking a source to the controller asks how its input is set up.
             prompt.Expect("Configure Connection", MFCUtil::IDNO);
             canvas->DropConnection(*playerOutput,
                                    target->mapTo(canvas.get(), target->GetConnectorRect(playerInput).center()));
         }},
        {"a line held selected", [&] {
             ASSERT_TRUE(playerOutput->IsConnectedTo(playerInput));
             ASSERT_EQ(canvas->GetSelectedConnection(), nullptr); QTest::mousePress(canvas.get(), Qt::LeftButton, {}, LineMiddle(playerOutput)); }},
        {"the line let go", [&] { QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, LineMiddle(playerOutput)); }},
        {"a window dragged across lines",
         [&] {
             CWndProduct* window = Window(player);
             const QPoint grip = TitleOf(player);
             const QPoint to = Window(amplifier)->geometry().center() - window->pos();
             QTest::mousePress(window, Qt::LeftButton, {}, grip);
             QTest::mouseMove(window, to);
             QTest::mouseRelease(window, Qt::LeftButton, {}, to);
         }},
        {"the comms lines shown over the windows",
         [&] {
             canvas->OnViewToggle(CProductCtrl::ID_VIEW_COMMS);
             if (CConnection* comms = player->GetCommsConnection(0))
                 comms->Connect(controller->GetCommsConnection(0), false);
         }},
        // The comms connectors sit on the right edges, so the controller's end
        // of that line sticks out to the right of both windows.
        {"a window dragged over the end of the comms line",
         [&] {
             CConnection* comms = controller->GetCommsConnection(0);
             const QPoint end = Window(controller)->pos() + Window(controller)->GetConnectorAnchor(comms);
             DragWindow(amplifier, end + QPoint(6, -4));
         }},
        {"that window dragged away", [&] { DragWindow(amplifier, {5, canvas->height() - 60}); }},
        {"the canvas made smaller", [&] { canvas->resize(700, 480); }},
        {"the divider dragged",
         [&] {
             const int x = canvas->width() * canvas->GetDivider() / 100;
             const int y = canvas->height() - 3;
             QTest::mousePress(canvas.get(), Qt::LeftButton, {}, QPoint(x, y));
             QTest::mouseMove(canvas.get(), QPoint(x - 120, y));
             QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, QPoint(x - 120, y));
         }},
        // Wiring rules, a removal or a fetch take links away without the menu.
        {"a line the model takes away", [&] { playerOutput->Disconnect(); }},
        {"a connector renamed by the model and the diagram redrawn",
         [&] {
             playerOutput->SetName("Renamed");
             GetDiagramView().RedrawDiagram();
         }},
        {"a product the model makes", [&] { made = Make(player->GetProductType()); ASSERT_NE(made, nullptr); }},
        {"the new product linked", [&] { ASSERT_NE(LinkFirstFreePair(made, controller), nullptr); }},
        {"the new product removed", [&] { CProduct::Destroy(std::exchange(made, nullptr)); }},
        // A connector drag marks the connectors it may end on.
        {"a connector marked", [&] { canvas->SetConnectorHighlight(playerInput, true); }},
        {"the marks cleared", [&] { canvas->ClearConnectorHighlights(); }},
    };
    for (const Change& change : changes) {
        const QImage before = OnScreenAfterRepaints();
        change.make();
        const QImage shown = OnScreen();
        EXPECT_TRUE(shown != before) << change.what << ": the change shows";
        const QImage whole = Afresh();
        EXPECT_TRUE(shown == whole) << change.what << ": differs from the whole drawn afresh, "
                                    << FirstDifference(shown, whole);
    }
}

// The master loudspeaker's red mark goes where its menu command sets it and
// leaves the one it was on.
TEST_F(DiagramRepaintTest, TheMasterMarkGoesWithTheCommand)
{
    // A controller that lets the user choose the master.
    DestroySystem();
    ASSERT_NE(Make(ProductRoles::Hovan()), nullptr);
    CSpeaker* left = CSpeaker::CreateAt(SpeakerRoles::DefaultDigitalLoudspeaker(), CSpeakerType::FrontLeft);
    CSpeaker* right = CSpeaker::CreateAt(SpeakerRoles::DefaultDigitalLoudspeaker(), CSpeakerType::FrontRight);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    for (CSpeaker* speaker : {left, right})
        canvas->CreateProductWindow(*speaker)->show();
    canvas->PlaceSpeakerWindows();
    for (CSpeaker* master : {left, right, left}) {
        const QImage before = OnScreenAfterRepaints();
        Window(master)->OnCommand(CWndSpeaker::ID_SET_MASTER);
        ASSERT_EQ(CSpeaker::GetMasterSpeaker(), master);
        const QImage shown = OnScreen();
        EXPECT_TRUE(shown != before) << "the change shows";
        const QImage whole = Afresh();
        EXPECT_TRUE(shown == whole) << "differs from the whole drawn afresh, " << FirstDifference(shown, whole);
    }
}

// Windows made where no room is left pile up on one another; on the screen
// those covered whole are left undrawn, and the picture stays what drawing
// every window shows as the pile changes.
TEST_F(DiagramRepaintTest, WindowsPiledWhereNoRoomIsLeftShowAsDrawnAfresh)
{
    canvas->resize(300, 180);
    std::vector<CProduct*> piled;
    for (int i = 0; i < 12; ++i) {
        piled.push_back(Make(player->GetProductType()));
        ASSERT_NE(piled.back(), nullptr);
    }
    OnScreen();
    CWndProduct* top = Window(piled.back());
    CWndProduct* beneath = Window(piled[piled.size() - 2]);
    ASSERT_EQ(beneath->geometry(), top->geometry()) << "the last windows found no room";
    ASSERT_TRUE(canvas->IsCoveredByWindowAbove(*beneath));
    const Change changes[] = {
        {"the pile shown", [] {}},
        {"the top window hidden", [&] { GetDiagramWindows().ShowProductWindow(*piled.back(), false); }},
        {"it shown again and the one beneath it moved a little",
         [&] {
             GetDiagramWindows().ShowProductWindow(*piled.back(), true);
             canvas->MoveProductWindow(*beneath, beneath->x() - 7, beneath->y() + 5);
         }},
        {"the top one's product removed", [&] { CProduct::Destroy(piled.back()); }},
    };
    ExpectEachShownAsDrawnAfresh(changes);
    // A window grabbed alone shows its face though another covers it: the
    // face of the same product's window on top.
    CWndProduct* covered = Window(piled[piled.size() - 4]);
    ASSERT_TRUE(canvas->IsCoveredByWindowAbove(*covered));
    EXPECT_TRUE(Comparable(covered->grab().toImage()) == Comparable(Window(piled[piled.size() - 2])->grab().toImage()));
}

// A window shown while the canvas repaints whole is painted with the canvas;
// one shown by itself on a canvas drawn already paints itself.
TEST_F(DiagramRepaintTest, AWindowShownOnADiagramDrawnAlreadyPaintsItself)
{
    CWndProduct* window = Window(player);
    window->hide();
    OnScreen();
    window->show();
    const QImage shown = OnScreen();
    const QImage whole = Afresh();
    EXPECT_TRUE(shown == whole) << FirstDifference(shown, whole);
}

// A change the model makes while the diagram holds its repaints (the wiring
// after an open) shows once they are released: only what it changed is
// painted again, and what it undid before the release is not painted at all.
TEST_F(DiagramRepaintTest, AChangeMadeWhileRepaintsAreHeldRepaintsWhatItChangedOnRelease)
{
    CConnection* playerInput = playerOutput->GetFirstPeer();
    ASSERT_NE(playerInput, nullptr);
    // A product standing away from the player's link.
    CProduct* aside = Make(amplifier->GetProductType());
    ASSERT_NE(aside, nullptr);
    const auto reach = [&] {
        QRect reach = Window(player)->geometry() | Window(controller)->geometry();
        for (const QPoint& point : canvas->GetConnectionStubs(*Window(player), *playerOutput, *playerInput))
            reach |= QRect(point, QSize(1, 1));
        return reach.adjusted(-4, -4, 4, 4);
    };
    // Where the windows stand follows their sizes, so the font's: the place
    // nearest the bottom left corner that is clear of the link and of every
    // other window.
    const auto clear = [&](const QRect& place) {
        const auto windows = canvas->GetProductWindows();
        return !place.intersects(reach()) && std::none_of(windows.begin(), windows.end(), [&](CWndProduct* other) {
            return other != Window(aside) && place.intersects(other->geometry().adjusted(-4, -4, 4, 4));
        });
    };
    std::optional<QPoint> place;
    const QSize size = Window(aside)->size();
    for (int y = canvas->height() - size.height() - 4; y >= 4 && !place; y -= 4)
        for (int x = 4; x + size.width() + 4 <= canvas->GetRoomRect().left && !place; x += 4)
            if (clear(QRect(QPoint(x, y), size)))
                place = QPoint(x, y);
    ASSERT_TRUE(place) << "no room on the canvas away from the player's link";
    canvas->MoveProductWindow(*Window(aside), place->x(), place->y());
    ASSERT_FALSE(Window(aside)->geometry().intersects(reach()));
    const struct Change {
        const char* what;
        std::function<void()> make;
        bool shows;
    } changes[] = {
        {"the link taken away and made again",
         [&] {
             playerOutput->Disconnect();
             playerOutput->Connect(playerInput, false);
         },
         false},
        {"the link taken away", [&] { playerOutput->Disconnect(); }, true},
        {"the link made again", [&] { playerOutput->Connect(playerInput, false); }, true},
    };
    for (const Change& change : changes) {
        const QImage before = OnScreenAfterRepaints();
        std::map<const QObject*, int> paints;
        struct Counter : QObject {
            std::map<const QObject*, int>& paints;
            explicit Counter(std::map<const QObject*, int>& paints) : paints(paints) {}
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                paints[watched] += event->type() == QEvent::Paint;
                return false;
            }
        } counter(paints);
        for (CWndProduct* window : canvas->GetProductWindows())
            window->installEventFilter(&counter);
        GetDiagramView().HoldRepaints(true);
        change.make();
        GetDiagramView().HoldRepaints(false);
        const QImage shown = OnScreen();
        for (CWndProduct* window : canvas->GetProductWindows())
            window->removeEventFilter(&counter);
        EXPECT_EQ(shown != before, change.shows) << change.what;
        EXPECT_EQ(paints[Window(aside)], 0) << change.what << ": the window away from it";
        EXPECT_EQ(paints[Window(player)] > 0, change.shows) << change.what << ": the player's window";
        if (!change.shows) {
            for (const auto& [window, count] : paints)
                EXPECT_EQ(count, 0) << change.what;
        }
        const QImage whole = Afresh();
        EXPECT_TRUE(shown == whole) << change.what << ": differs from the whole drawn afresh, "
                                    << FirstDifference(shown, whole);
    }
}

// Windows of products that look alike show one face drawn once; each shows
// its own again as soon as anything it is drawn from differs.
TEST_F(DiagramRepaintTest, WindowsThatLookAlikeEachShowTheirOwnFace)
{
    std::vector<CProduct*> alike;
    for (int i = 0; i < 4; ++i) {
        alike.push_back(Make(player->GetProductType()));
        ASSERT_NE(alike.back(), nullptr);
    }
    canvas->AutoArrange();
    for (std::size_t i = 1; i < alike.size(); ++i)
        ASSERT_FALSE(Window(alike[i])->geometry().intersects(Window(alike[0])->geometry()));
    const Change changes[] = {
        {"the windows shown", [] {}},
        {"one linked", [&] { ASSERT_NE(LinkFirstFreePair(alike[1], amplifier), nullptr); }},
        {"a connector of another renamed",
         [&] {
             alike[2]->GetConnections().front()->SetName("Renamed");
             GetDiagramView().RedrawDiagram();
         }},
    };
    ExpectEachShownAsDrawnAfresh(changes);
}
