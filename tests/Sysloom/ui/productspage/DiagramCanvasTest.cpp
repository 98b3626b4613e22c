#include "DiagramFixture.h"

#include "shared/uiframework/printing/PrintRecorder.h"

#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/system/Connection.h"
#include "model/system/ConnectionType.h"
#include "model/system/Speaker.h"
#include "support/Sandbox.h"
#include "ui/options/ColourTable.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/printing/PrintView.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QTest>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

class DiagramCanvasTest : public DiagramTest {
protected:
    CConnection* ControllerInput() const { return playerOutput->GetFirstPeer(); }

    // The middle of the line's middle segment.
    QPoint LineMiddle() const
    {
        const std::vector<QPoint> points =
            canvas->GetConnectionStubs(*WindowOf(player), *playerOutput, *ControllerInput());
        const QPoint a = points[points.size() / 2 - 1];
        const QPoint b = points[points.size() / 2];
        return (a + b) / 2;
    }

    // Where a window searching from the point stands: on the first pixels of
    // whole percentages of the equipment area at or past it, which a file
    // keeps exactly.
    QPoint OnWholePercents(QPoint point) const
    {
        const Diagram::Box equipment = canvas->GetEquipmentRect();
        return Diagram::FromStoredFractions(Diagram::WholePercentsNear(point, equipment, true, true), equipment);
    }

    // Each product's window lies inside the equipment area, clear of the others'.
    void ExpectInTheEquipmentAreaClearOfEachOther(const std::vector<CProduct*>& products) const
    {
        const Diagram::Box equipment = canvas->GetEquipmentRect();
        std::vector<Diagram::Box> boxes;
        for (CProduct* product : products) {
            const Diagram::Box box = Diagram::Box::FromRect(WindowOf(product)->geometry());
            EXPECT_GE(box.left, equipment.left) << product->GetDisplayName();
            EXPECT_GE(box.top, equipment.top) << product->GetDisplayName();
            EXPECT_LE(box.right, equipment.right) << product->GetDisplayName();
            EXPECT_LE(box.bottom, equipment.bottom) << product->GetDisplayName();
            for (const Diagram::Box& other : boxes)
                EXPECT_FALSE(box.Intersects(other)) << product->GetDisplayName();
            boxes.push_back(box);
        }
    }
};

TEST_F(DiagramCanvasTest, TheFirstProductStartsAtTheMiddleOfTheEquipmentArea)
{
    MakeSmallSystem();
    const Diagram::Box equipment = canvas->GetEquipmentRect();
    EXPECT_EQ(WindowOf(controller)->pos(), OnWholePercents({(equipment.left + equipment.right) / 2, equipment.top + 5}));
    // A source at the left, the amplifier at the right.
    EXPECT_EQ(WindowOf(player)->x(), OnWholePercents({equipment.left + 5, equipment.top}).x());
    EXPECT_EQ(WindowOf(amplifier)->x(),
              OnWholePercents({equipment.right - WindowOf(amplifier)->width() - 30, equipment.top}).x());
    for (CProduct* product : {controller, player, amplifier})
        EXPECT_TRUE(WindowOf(product)->isVisibleTo(canvas.get()));
}

TEST_F(DiagramCanvasTest, WindowsMadeBeforeTheCanvasIsShownStandClearOfEachOtherOnceItIs)
{
    MakeSmallSystem();
    std::vector<CProduct*> products{controller, player, amplifier};
    for (int i = 0; i < 5; ++i) {
        products.push_back(Make(ProductRoles::Velmar()));
        ASSERT_NE(products.back(), nullptr);
    }
    canvas->show();
    QCoreApplication::processEvents();
    ExpectInTheEquipmentAreaClearOfEachOther(products);
}

// Windows made where no room is left pile up on one another, each new one on
// top: the point they share finds the one made last, one at a time or many at
// once (as a document is read).
TEST_F(DiagramCanvasTest, TheWindowMadeLastLiesOnTopOfThePile)
{
    MakeSmallSystem();
    canvas->resize(300, 180);
    canvas->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.get()));
    for (const bool manyAtOnce : {false, true}) {
        std::vector<CProduct*> piled;
        {
            std::optional<CProduct::CMakingMany> many;
            if (manyAtOnce)
                many.emplace();
            for (int i = 0; i < 8; ++i) {
                piled.push_back(Make(player->GetProductType()));
                ASSERT_NE(piled.back(), nullptr);
            }
        }
        CWndProduct* top = WindowOf(piled.back());
        ASSERT_EQ(WindowOf(piled[piled.size() - 2])->geometry(), top->geometry()) << "the last windows found no room";
        EXPECT_EQ(canvas->ProductWindowFromPoint(top->geometry().center()), top) << "many at once: " << manyAtOnce;
        for (CProduct* product : piled)
            CProduct::Destroy(product);
    }
}

// Products made many at once on the shown canvas (as a document is read) take
// their places when the making ends: a place the making gave, else a free one
// clear of the others, and a loudspeaker its place in the room.
TEST_F(DiagramCanvasTest, WindowsMadeManyAtOnceOnTheShownCanvasTakeTheirPlacesOnceTheMakingEnds)
{
    MakeSmallSystem();
    canvas->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.get()));
    std::vector<CProduct*> products{controller, player, amplifier};
    CProduct* placed = nullptr;
    CSpeaker* speaker = nullptr;
    {
        CProduct::CMakingMany many;
        for (int i = 0; i < 5; ++i) {
            products.push_back(Make(ProductRoles::Velmar()));
            ASSERT_NE(products.back(), nullptr);
        }
        placed = products[4];
        // A window shows first where it stays.
        EXPECT_FALSE(WindowOf(placed)->isVisibleTo(canvas.get()));
        diagramShell->MoveProductWindow(*placed, 0.02, 0.8);
        speaker = CSpeaker::CreateAt(SpeakerRoles::GenericActive(), CSpeakerType::FrontLeft);
        ASSERT_NE(speaker, nullptr);
        canvas->CreateProductWindow(*speaker)->show();
    }
    QCoreApplication::processEvents();
    const Diagram::Box equipment = canvas->GetEquipmentRect();
    double left = 0, top = 0;
    ASSERT_TRUE(diagramShell->GetProductWindowPlace(*placed, left, top));
    EXPECT_NEAR(left, 0.02, 1.0 / equipment.Width());
    EXPECT_NEAR(top, 0.8, 1.0 / equipment.Height());
    ExpectInTheEquipmentAreaClearOfEachOther(products);
    for (CProduct* product : products)
        EXPECT_TRUE(WindowOf(product)->isVisibleTo(canvas.get())) << product->GetDisplayName();
    const Diagram::Box room = canvas->GetRoomRect();
    const Diagram::Box speakerWindow = Diagram::Box::FromRect(WindowOf(speaker)->geometry());
    EXPECT_GE(speakerWindow.left, room.left);
    EXPECT_LE(speakerWindow.right, room.right);
}

// A window refreshed while many products are made (as each link a document
// reads refreshes the windows at its ends) fits its texts once the making ends.
TEST_F(DiagramCanvasTest, AWindowRefreshedWhileManyAreMadeFitsItsTextsOnceTheMakingEnds)
{
    MakeSmallSystem();
    CWndProduct& window = *WindowOf(player);
    const int width = window.width();
    {
        CProduct::CMakingMany many;
        playerOutput->SetName("A connector with a long name");
        player->RefreshWindow();
    }
    EXPECT_GT(window.width(), width);
    EXPECT_GE(window.GetLabelSize().width(),
              QFontMetrics(CWndProduct::SmallBoldFont()).horizontalAdvance("A connector with a long name"));
}

// What a widget paints while it lives.
struct PaintedRegion : QObject {
    explicit PaintedRegion(QWidget& widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion region;
};

TEST_F(DiagramCanvasTest, MovingAWindowOnTheShownCanvasRedrawsItsLinkWhereItWasAndWhereItIs)
{
    MakeSmallSystem();
    canvas->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.get()));
    QCoreApplication::processEvents();
    const PaintedRegion painted(*canvas);
    const QPoint before = LineMiddle();
    CWndProduct& window = *WindowOf(player);
    canvas->MoveProductWindow(window, window.x(), window.y() + 60);
    const QPoint after = LineMiddle();
    ASSERT_NE(before, after);
    QCoreApplication::processEvents();
    EXPECT_TRUE(painted.region.contains(before));
    EXPECT_TRUE(painted.region.contains(after));
}

TEST_F(DiagramCanvasTest, AnUnlinkedConnectorOnTheShownCanvasTakesItsLineAway)
{
    MakeSmallSystem();
    canvas->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.get()));
    QCoreApplication::processEvents();
    const PaintedRegion painted(*canvas);
    const QPoint middle = LineMiddle();
    playerOutput->Disconnect();
    QCoreApplication::processEvents();
    EXPECT_TRUE(painted.region.contains(middle));
}

TEST_F(DiagramCanvasTest, LinesRunFromAnchorToStubToStubToAnchor)
{
    MakeSmallSystem();
    CWndProduct* from = WindowOf(player);
    CWndProduct* to = WindowOf(controller);
    const std::vector<QPoint> points = canvas->GetConnectionStubs(*from, *playerOutput, *ControllerInput());
    ASSERT_EQ(points.size(), 4u);
    const QPoint outputAnchor = from->GetConnectorAnchor(playerOutput) + from->pos();
    const QPoint inputAnchor = to->GetConnectorAnchor(ControllerInput()) + to->pos();
    EXPECT_EQ(points[0], outputAnchor);
    EXPECT_EQ(points[1], outputAnchor + QPoint(20, 0)) << "a right-edge stub goes right";
    EXPECT_EQ(points[2], inputAnchor - QPoint(20, 0)) << "a left-edge stub goes left";
    EXPECT_EQ(points[3], inputAnchor);
}

TEST_F(DiagramCanvasTest, TheLineUnderAPointAndItsSelection)
{
    MakeSmallSystem();
    CConnection* first = nullptr;
    CConnection* second = nullptr;
    ASSERT_TRUE(canvas->ConnectionFromPoint(LineMiddle(), first, second));
    EXPECT_EQ(first, ControllerInput()) << "the input comes first";
    EXPECT_EQ(second, playerOutput);
    EXPECT_FALSE(canvas->ConnectionFromPoint(LineMiddle() + QPoint(0, 40), first, second));
    EXPECT_EQ(first, nullptr);

    canvas->SelectConnection(playerOutput);
    EXPECT_TRUE(canvas->IsConnectionSelected(ControllerInput()));
    EXPECT_TRUE(canvas->IsConnectionSelected(playerOutput)) << "a peer of a peer";
    for (CConnection* c : amplifier->GetConnections())
        EXPECT_FALSE(canvas->IsConnectionSelected(c));
    // An unlinked connector selects nothing.
    canvas->SelectConnection(amplifier->GetConnections().front());
    EXPECT_EQ(canvas->GetSelectedConnection(), nullptr);
}

TEST_F(DiagramCanvasTest, LinesTakeTheColourOfTheirKind)
{
    MakeSmallSystem();
    // Every kind bit's default: blue for audio, red for video, green for comms.
    for (std::uint32_t bit = 1; bit < (1u << 24); bit <<= 1) {
        const QColor expected = bit & ConnectionKind::AudioMask   ? QColor(0, 0, 255)
                                : bit & ConnectionKind::VideoMask ? QColor(255, 0, 0)
                                                                  : QColor(0, 255, 0);
        EXPECT_EQ(ColourTable::KindColour(bit), expected) << std::hex << bit;
    }
    const QImage image = Render();
    const std::vector<QPoint> points =
        canvas->GetConnectionStubs(*WindowOf(player), *playerOutput, *ControllerInput());
    // The stub leaving the player: a straight run of the line, whatever the
    // windows' sizes make of the slanted part between the stubs.
    const QPoint onLine = (points[0] + points[1]) / 2;
    EXPECT_EQ(QColor(image.pixel(onLine)), ColourTable::KindColour(ControllerInput()->GetKind()));
    // A colour changed in the options shows at once.
    ColourTable::Entry(ColourTable::KindEntry(ControllerInput()->GetKind())) = 0x00FF00FF;
    EXPECT_EQ(QColor(Render().pixel(onLine)), QColor(0xFF, 0, 0xFF));
    ColourTable::Entry(ColourTable::KindEntry(ControllerInput()->GetKind())) =
        static_cast<int>(ColourTable::DefaultValue(ColourTable::KindEntry(ControllerInput()->GetKind())));
}

// A comms connector sits on the right edge of both windows, so the line from
// the player at the left to the controller's comms crosses the controller's
// box; it shows over the box, not hidden behind it.
TEST_F(DiagramCanvasTest, ACommsLineShowsWhereItCrossesAWindow)
{
    MakeSmallSystem();
    canvas->OnViewToggle(CProductCtrl::ID_VIEW_COMMS);
    ASSERT_TRUE(canvas->IsShowingCommsConnections());
    CConnection* playerComms = player->GetCommsConnection(0);
    CConnection* controllerComms = controller->GetCommsConnection(0);
    ASSERT_NE(playerComms, nullptr);
    ASSERT_NE(controllerComms, nullptr);
    playerComms->Connect(controllerComms, false);
    ASSERT_TRUE(playerComms->IsConnectedTo(controllerComms));
    const QImage image = Render();
    const QRect box = WindowOf(controller)->geometry().adjusted(3, 3, -3, -3);
    const std::vector<QPoint> points =
        canvas->GetConnectionStubs(*WindowOf(player), *playerComms, *controllerComms);
    ASSERT_EQ(points.size(), 4u);
    // Points of the middle segment well inside the controller's box.
    int inside = 0;
    int shown = 0;
    const QColor comms = ColourTable::KindColour(ConnectionKind::Comms);
    for (int step = 0; step <= 200; ++step) {
        const QPointF at = QPointF(points[1]) + (QPointF(points[2]) - QPointF(points[1])) * (step / 200.0);
        const QPoint pixel = at.toPoint();
        if (!box.contains(pixel))
            continue;
        ++inside;
        bool near = false;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                near = near || QColor(image.pixel(pixel + QPoint(dx, dy))) == comms;
        shown += near;
    }
    ASSERT_GT(inside, 10) << "the line crosses the controller's box";
    EXPECT_EQ(shown, inside);
}

// Where lines cross, the user sees a selected line over every other and a
// comms line under the others; each line is found from both of its ends.
TEST_F(DiagramCanvasTest, WhereLinesCrossTheSelectedLiesOnTopAndCommsBeneath)
{
    MakeSmallSystem();
    canvas->OnViewToggle(CProductCtrl::ID_VIEW_COMMS);
    // The analogue lines in a colour of their own, so that the selected one
    // shows apart from the plain digital one.
    const int analogueEntry = ColourTable::KindEntry(ConnectionKind::Analogue);
    struct Restore {
        int entry, value;
        ~Restore() { ColourTable::Entry(entry) = value; }
    } restore{analogueEntry, ColourTable::Entry(analogueEntry)};
    ColourTable::Entry(analogueEntry) = 0x00FF00FF;
    CProduct* commsFrom = Make(player->GetProductType());
    CProduct* commsTo = Make(player->GetProductType());
    CProduct* selectedFrom = Make(player->GetProductType());
    ASSERT_TRUE(commsFrom && commsTo && selectedFrom);
    // The plain line rises to the right, the comms line falls across it and
    // the selected line runs almost level through both. The players stand one
    // above another as far apart as they are high, which follows the font.
    const int step = WindowOf(player)->height() + 40;
    const struct {
        CProduct* product;
        QPoint place;
    } places[] = {{player, {6, 6 + 2 * step}},   {controller, {300, 6}},        {commsFrom, {6, 6}},
                  {commsTo, {150, 6 + 3 * step}}, {selectedFrom, {6, 6 + step}}, {amplifier, {450, 150}}};
    for (const auto& [product, place] : places)
        canvas->MoveProductWindow(*WindowOf(product), place.x(), place.y());
    CConnection* commsOutput = commsFrom->GetCommsConnection(0);
    ASSERT_NE(commsOutput, nullptr);
    commsOutput->Connect(commsTo->GetCommsConnection(0), false);
    ASSERT_TRUE(commsOutput->IsConnected());
    CConnection* selectedOutput = LinkFirstPair(selectedFrom, amplifier);
    ASSERT_NE(selectedOutput, nullptr);
    ASSERT_EQ(selectedOutput->GetKind(), ConnectionKind::Analogue);
    ASSERT_EQ(playerOutput->GetKind(), ConnectionKind::DigitalCoax);
    canvas->SelectConnection(selectedOutput);

    // Each line's pixels, stroked from either end.
    struct Line {
        const char* what;
        CConnection* from;
        int width;
        QColor colour;
        QImage pixels;
    } lines[] = {{"comms", commsOutput, 1, ColourTable::KindColour(ConnectionKind::Comms), {}},
                 {"plain", playerOutput, 1, ColourTable::KindColour(ConnectionKind::DigitalCoax), {}},
                 {"selected", selectedOutput, 2, QColor(0xFF, 0, 0xFF), {}}};
    const auto stroke = [&](Line& line) {
        line.pixels = QImage(canvas->size(), QImage::Format_RGB32);
        line.pixels.fill(Qt::white);
        QPainter painter(&line.pixels);
        CConnection* to = line.from->GetFirstPeer();
        for (const auto& [end, far] : {std::pair{line.from, to}, std::pair{to, line.from}}) {
            const std::vector<QPoint> points = canvas->GetConnectionStubs(*WindowOf(end->GetProduct()), *end, *far);
            ASSERT_EQ(points.size(), 4u) << line.what;
            painter.setPen(QPen(Qt::black, line.width));
            painter.drawPolyline(points.data(), 4);
        }
    };
    const auto covers = [](const Line& line, QPoint pixel) { return line.pixels.pixel(pixel) != qRgb(255, 255, 255); };
    const int roomLeft = canvas->GetRoomRect().left;
    // The pixels that the two lines alone both stroke, outside the windows.
    const auto crossing = [&](const Line& under, const Line& over, const Line& third) {
        std::vector<QPoint> pixels;
        for (int y = 0; y < canvas->height(); ++y)
            for (int x = 0; x < roomLeft - 4; ++x) {
                const QPoint pixel(x, y);
                if (covers(under, pixel) && covers(over, pixel) && !covers(third, pixel) &&
                    std::none_of(std::begin(places), std::end(places),
                                 [&](const auto& at) { return WindowOf(at.product)->geometry().contains(pixel); }))
                    pixels.push_back(pixel);
            }
        return pixels;
    };
    const std::pair<int, int> pairs[] = {{0, 1}, {1, 2}, {0, 2}};  // the one the user sees on top second
    // Two lines a pixel wide can cross between pixels, sharing none: the comms
    // line's far end moves right a pixel at a time until every pair shares some.
    const QPoint commsEnd = WindowOf(commsTo)->pos();
    bool shared = false;
    for (int shift = 0; shift < 16 && !shared; ++shift) {
        canvas->MoveProductWindow(*WindowOf(commsTo), commsEnd.x() + shift, commsEnd.y());
        for (Line& line : lines)
            ASSERT_NO_FATAL_FAILURE(stroke(line));
        shared = std::all_of(std::begin(pairs), std::end(pairs), [&](const auto& pair) {
            return !crossing(lines[pair.first], lines[pair.second], lines[3 - pair.first - pair.second]).empty();
        });
    }
    ASSERT_TRUE(shared) << "every pair of lines crosses";

    const QImage image = Render();
    for (const auto& [under, over] : pairs)
        for (const QPoint& pixel : crossing(lines[under], lines[over], lines[3 - under - over]))
            EXPECT_EQ(QColor(image.pixel(pixel)), lines[over].colour)
                << lines[over].what << " over " << lines[under].what << " at " << pixel.x() << "," << pixel.y();
}

TEST_F(DiagramCanvasTest, ViewToggles)
{
    MakeSmallSystem();
    struct Step {
        int command;
        bool source, video;
    } steps[] = {
        {CProductCtrl::ID_VIEW_SOURCE_CONNECTIONS, false, false},  // either on: both off
        {CProductCtrl::ID_VIEW_SOURCE_CONNECTIONS, true, true},    // both off: both on
        {CProductCtrl::ID_VIEW_VIDEO, true, false},
        {CProductCtrl::ID_VIEW_SOURCE_CONNECTIONS, false, false},
        {CProductCtrl::ID_VIEW_AUDIO_SOURCE, true, false},
    };
    for (const Step& step : steps) {
        EXPECT_TRUE(canvas->OnViewToggle(step.command));
        EXPECT_EQ(canvas->IsShowingAudioSourceConnections(), step.source) << step.command;
        EXPECT_EQ(canvas->IsShowingVideoConnections(), step.video) << step.command;
    }
    EXPECT_FALSE(canvas->OnViewToggle(1234));

    // A comms connector follows the Comms toggle.
    CConnection* comms = nullptr;
    for (CConnection* c : controller->GetConnections())
        if (c->IsComms())
            comms = c;
    ASSERT_NE(comms, nullptr);
    EXPECT_FALSE(comms->IsShownInDiagram());
    canvas->OnViewToggle(CProductCtrl::ID_VIEW_COMMS);
    EXPECT_TRUE(comms->IsShownInDiagram());
    EXPECT_TRUE(canvas->IsShowingCommsConnections());
}

TEST_F(DiagramCanvasTest, AutoArrangeAndProportionalResize)
{
    MakeSmallSystem();
    WindowOf(player)->move(500, 400);
    canvas->AutoArrange();
    const Diagram::Box equipment = canvas->GetEquipmentRect();
    EXPECT_EQ(WindowOf(controller)->pos(), OnWholePercents({(equipment.left + equipment.right) / 2, equipment.top + 5}));
    EXPECT_EQ(WindowOf(player)->pos(), OnWholePercents({equipment.left + 5, equipment.top + 5}));

    // Twice as large: every window keeps its place relative to the equipment
    // area; those the program placed on whole percentages stay on them, as a
    // file opened at that size places them, and a window moved off them
    // keeps its share of the area.
    canvas->show();
    canvas->MoveProductWindow(*WindowOf(player), equipment.left + 33, equipment.top + 47);
    std::vector<CProductCtrl::WInfo> before;
    canvas->SaveWindowLayout(before);
    canvas->resize(1800, 1120);
    const Diagram::Box wider = canvas->GetEquipmentRect();
    for (const CProductCtrl::WInfo& info : before) {
        const bool moved = info.window == WindowOf(player);
        EXPECT_EQ(info.given, !moved);
        const QPoint expected = moved ? Diagram::FromFractions({info.left, info.top}, info.window->size(), wider)
                                      : Diagram::FromStoredFractions({info.left, info.top}, wider);
        EXPECT_EQ(info.window->pos(), expected);
        Diagram::Fractions saved;
        ASSERT_TRUE(canvas->GetProductWindowPlace(*info.window, saved));
        if (!moved) {
            EXPECT_EQ(std::make_pair(saved.left, saved.top), std::make_pair(info.left, info.top))
                << "saved as it was placed";
        }
    }
}

// The program switches the comms view on and the controller grows: a window
// below it that the grown box would cover moves to a free place, and a
// window clear of it stays.
TEST_F(DiagramCanvasTest, AWindowThatGrowsMovesTheWindowsItWouldCoverToFreePlaces)
{
    MakeSmallSystem();
    canvas->show();
    CWndProduct* grows = WindowOf(controller);
    CWndProduct* below = WindowOf(amplifier);
    CWndProduct* apart = WindowOf(player);
    const Diagram::Box equipment = canvas->GetEquipmentRect();
    apart->move(equipment.left + 5, equipment.bottom - apart->height() - 60);
    grows->move(equipment.left + 200, equipment.top + 20);
    const QRect small = grows->geometry();
    canvas->SetViewToggle(CProductCtrl::ID_VIEW_COMMS, true);
    const QRect grown = grows->geometry();
    ASSERT_TRUE(grown.height() > small.height() || grown.width() > small.width()) << "the comms connectors show";
    canvas->SetViewToggle(CProductCtrl::ID_VIEW_COMMS, false);
    ASSERT_EQ(grows->geometry(), small);
    // Just below the controller, where its grown box reaches.
    below->move(grown.right() - 5, grown.height() > small.height() ? small.bottom() + 2 : small.top());
    ASSERT_FALSE(below->geometry().intersects(small));
    ASSERT_TRUE(below->geometry().intersects(grown));
    const QPoint apartAt = apart->pos();

    canvas->SetViewToggle(CProductCtrl::ID_VIEW_COMMS, true);
    EXPECT_EQ(grows->geometry(), grown) << "the grown window stays where it is";
    ExpectInTheEquipmentAreaClearOfEachOther({controller, player, amplifier});
    EXPECT_EQ(apart->pos(), apartAt);
}

TEST_F(DiagramCanvasTest, LoudspeakerWindowsStandAtTheirPositions)
{
    MakeSmallSystem();
    CSpeaker* left = CSpeaker::CreateAt(SpeakerRoles::GenericActive(), CSpeakerType::FrontLeft);
    CSpeaker* sub = CSpeaker::CreateAt(SpeakerRoles::GenericSubwoofer(), CSpeakerType::FrontCentre);
    CSpeaker* centre = CSpeaker::CreateAt(SpeakerRoles::GenericActive(), CSpeakerType::FrontCentre);
    ASSERT_TRUE(left && sub && centre);
    for (CSpeaker* speaker : {left, sub, centre})
        canvas->CreateProductWindow(*speaker)->show();
    const Diagram::Box room = canvas->GetRoomRect();
    CWndProduct* leftWindow = WindowOf(left);
    EXPECT_EQ(leftWindow->pos(), QPoint(room.left + 25, room.top + 20));
    CWndProduct* centreWindow = WindowOf(centre);
    EXPECT_EQ(centreWindow->y(), room.top);
    EXPECT_EQ(WindowOf(sub)->y(), room.top + centreWindow->height() + 4) << "a subwoofer stands below the main one";
    EXPECT_EQ(canvas->ProductWindowFromPoint(leftWindow->geometry().center()), leftWindow);
    EXPECT_EQ(canvas->ProductWindowFromPoint(WindowOf(player)->geometry().center()), WindowOf(player));
}

TEST_F(DiagramCanvasTest, TheDividerIsDraggedWithinItsLimits)
{
    MakeSmallSystem();
    canvas->show();
    const int x = canvas->width() * canvas->GetDivider() / 100;
    const int y = canvas->height() - 3;
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, QPoint(x, y));
    ASSERT_TRUE(canvas->IsDraggingDivider());
    QTest::mouseMove(canvas.get(), QPoint(450, y));
    EXPECT_EQ(canvas->GetDivider(), 50);
    QTest::mouseMove(canvas.get(), QPoint(canvas->width() - 50, y));
    EXPECT_EQ(canvas->GetDivider(), 50) << "the room keeps 100 pixels";
    QTest::mouseMove(canvas.get(), QPoint(3, y));
    EXPECT_EQ(canvas->GetDivider(), 5);
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, QPoint(3, y));
    EXPECT_FALSE(canvas->IsDraggingDivider());
    EXPECT_EQ(canvas->GetDivider(), 5) << "the setting keeps the new place";
    canvas->hide();
}

TEST_F(DiagramCanvasTest, TheDiagramPrintsOnOnePageWithEveryWindow)
{
    MakeSmallSystem();
    // One page in a PDF file, through the print command.
    const QString pdf = QString::fromStdString((TestSupport::MakeScratchFolder("diagram") / "layout.pdf").string());
    EXPECT_EQ(UiTest::PrintCommandToPdf(*canvas, pdf), 1) << "one page";

    // The same page drawn into an image of 600 dots per inch, where the
    // layout's print units are pixels: ink where each window stands.
    QImage page(2000, 1500, QImage::Format_RGB32);
    page.fill(Qt::white);
    page.setDotsPerMeterX(23622);
    page.setDotsPerMeterY(23622);
    QPainter painter(&page);
    MFCUtil::CPrintInfo info;
    info.painter = &painter;
    info.drawRect = page.rect();
    MFCUtil::SetPrintContext(&info);
    canvas->BeginPrinting();
    canvas->PrintPage();
    canvas->EndPrinting();
    MFCUtil::SetPrintContext(nullptr);
    painter.end();
    const QRect frame = QRect(0, MFCUtil::PRINT_HEADER_HEIGHT, 2000, 1500 - MFCUtil::PRINT_HEADER_HEIGHT).adjusted(100, 100, -100, -100);
    // The canvas and every window on it fill the frame.
    QRect shown = canvas->rect();
    for (CProduct* product : {controller, player, amplifier})
        shown |= WindowOf(product)->geometry();
    const double scale = std::min(double(frame.width()) / shown.width(), double(frame.height()) / shown.height());
    for (CProduct* product : {controller, player, amplifier}) {
        const QRect window = WindowOf(product)->geometry().translated(-shown.topLeft());
        const QPoint corner = frame.topLeft() + QPoint(int(window.left() * scale) + 1, int(window.top() * scale) + 1);
        int ink = 0;
        for (int dy = 0; dy < 8; ++dy)
            for (int dx = 0; dx < 8; ++dx)
                ink += QColor(page.pixel(corner + QPoint(dx, dy))) != QColor(Qt::white) ? 1 : 0;
        EXPECT_GT(ink, 0) << product->GetDisplayName();
    }
    // The toggles are back as they were.
    EXPECT_FALSE(canvas->IsShowingCommsConnections());
}
