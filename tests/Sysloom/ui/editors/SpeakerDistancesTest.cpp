// The speaker distances page over a Hovan controller: the plan's arithmetic,
// the cells made on entering, the largest fitting scale and the zoom, drags
// and key moves that write "Distance" and "Delay" (or are refused), the rear
// separation, the aspect and the status line, and the two printed pages.

#include "EditorsFixture.h"

#include "catalogues/Roles.h"
#include "model/items/EnumItem.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerPositions.h"
#include "ui/editors/SpeakerDistanceBar.h"
#include "ui/editors/SpeakerDistanceCell.h"
#include "ui/editors/SpeakerDistanceCtrl.h"
#include "ui/editors/SpeakerDistanceGeometry.h"
#include "ui/editors/SpeakerDistanceSplitter.h"
#include "uicheck/PdfWords.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/core/Text.h"
#include "uiframework/controls/SpinButton.h"
#include "uiframework/core/Beep.h"
#include "uiframework/core/Messages.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"

#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>
#include <set>
#include <numbers>

#include <gtest/gtest.h>

namespace {

using SP = CSpeakerType::SpeakerPosition;
using SpeakerPlan::Geometry;
constexpr double kPi = std::numbers::pi;

TEST(SpeakerPlanGeometry, PolarPointsAnglesAndDistancesAroundTheListener)
{
    const Geometry plan = Geometry::OfClient(QRect(0, 0, 402, 302), 2.0);
    EXPECT_EQ(plan.Centre(), QPoint(201, 151));
    struct Case {
        double angle;
        int distance;
        QPoint point;
    };
    const Case cases[] = {
        {0, 10, {221, 151}},          // right
        {kPi / 2, 10, {201, 171}},    // behind
        {kPi, 10, {181, 151}},        // left
        {3 * kPi / 2, 10, {201, 131}},  // ahead
        {5 * kPi / 4, 20, {173, 123}},  // front left, truncated towards the centre
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plan.PointFromPolar(c.angle, c.distance), c.point) << c.angle;
        EXPECT_NEAR(plan.AngleFromPoint(c.point), c.angle, 0.03) << c.angle;
        EXPECT_EQ(plan.DistanceFromPoint(c.point), c.distance) << c.angle;
    }
    EXPECT_EQ(plan.AngleFromPoint(plan.Centre()), 0.0);
    // How far a point strays from an angle, either way round and across 0.
    EXPECT_NEAR(plan.Stray({221, 151}, 2 * kPi - 0.1), 0.1, 1e-9);
    EXPECT_NEAR(plan.Stray({201, 131}, kPi / 2), kPi, 1e-9);
    EXPECT_NEAR(plan.Stray({181, 151}, -kPi / 2), kPi / 2, 1e-9);
    EXPECT_EQ(plan.AngleFromPoint(plan.Centre() - QPoint(1, 0)), kPi);
    // Margins: a pixel on each side, two at the bottom.
    EXPECT_TRUE(plan.CellFits({20, 10}, {12, 7}));
    EXPECT_FALSE(plan.CellFits({20, 10}, {11, 7}));
    EXPECT_TRUE(plan.CellFits({20, 10}, {390, 294}));
    EXPECT_FALSE(plan.CellFits({20, 10}, {390, 295}));
}

TEST(SpeakerPlanGeometry, EachPositionKeepsToItsSector)
{
    struct Case {
        int position;
        bool subwoofer;
        double allowed;
        double refused;
    };
    const Case cases[] = {
        {SP::FrontCentre, false, 3 * kPi / 2, kPi},  // 45 degrees either side of ahead, no more
        {SP::FrontCentre, false, 7 * kPi / 4, 7 * kPi / 4 + 0.01},
        {SP::FrontCentre, true, kPi / 2, -1},        // a subwoofer there goes anywhere
        {SP::FrontRight, false, 2 * kPi - 0.01, kPi / 4},
        {SP::SideRight, false, 0.1, kPi / 4},
        {SP::RearRight, false, kPi / 2, kPi / 2 + 0.01},
        {SP::RearCentre, false, kPi, kPi / 8},
        {SP::RearLeft, false, kPi, kPi / 2 - 0.01},
        {SP::SideLeft, false, kPi, kPi / 2},
        {SP::FrontLeft, false, -3 * kPi / 4, 3 * kPi / 2 + 0.01},
        {SP::LeftHeight, false, 3 * kPi / 2, 0.1},
        {SP::RightHeight, false, 3 * kPi / 2, kPi},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(SpeakerPlan::IsAngleAllowed(c.position, c.subwoofer, c.allowed)) << c.position;
        if (c.refused >= 0) {
            EXPECT_FALSE(SpeakerPlan::IsAngleAllowed(c.position, c.subwoofer, c.refused)) << c.position;
        }
    }
}

TEST(SpeakerPlanGeometry, TextsAndSteps)
{
    EXPECT_EQ(SpeakerPlan::DistanceText(11, true), "1.7m");
    EXPECT_EQ(SpeakerPlan::DistanceText(11, false), "5' 6\"");
    EXPECT_EQ(SpeakerPlan::DistanceText(20, false), "10' 0\"");
    EXPECT_EQ(SpeakerPlan::DistanceText(0, true), "0.0m");
    struct Angle {
        double angle;
        const char* shown;
    };
    for (const Angle& a : {Angle{3 * kPi / 2, "0"}, Angle{0, "+90"}, Angle{kPi, "-90"}, Angle{kPi / 2, "+180"},
                           Angle{5 * kPi / 4, "-45"}})
        EXPECT_EQ(SpeakerPlan::SignedDegrees(SpeakerPlan::DegreesFromAhead(a.angle)), a.shown) << a.angle;
    for (auto [units, choice] : {std::pair{1, 2}, {2, 1}, {3, 1}, {8, 1}, {9, 0}, {10, 0}})
        EXPECT_EQ(SpeakerPlan::RearSeparationChoice(units), choice) << units;
    EXPECT_EQ(SpeakerPlan::DistanceStep(40), 1);
    EXPECT_EQ(SpeakerPlan::DistanceStep(2), 15);
    // The ruler: 200 pixels at 2 pixels a unit is 25 units a quarter, 20 in
    // even tens; in centimetres 381, 350 in fifties.
    EXPECT_EQ(SpeakerPlan::RulerStep(200, 2, false), 20);
    EXPECT_EQ(SpeakerPlan::RulerStep(200, 2, true), 350);
    EXPECT_EQ(SpeakerPlan::RulerStep(200, 10, false), 4);
}

// Loudspeakers at one place print side by side: a cell that covers one
// before it moves across its line to the listener to the nearest free place
// on the plan; cells clear of the others, and a cell with nowhere to go, stay.
TEST(SpeakerPlanGeometry, CellsAtOnePlaceAreSeparatedAcrossTheirLine)
{
    const QPoint listener(200, 300);
    const QRect plan(0, 0, 400, 400);
    const QRect ahead(170, 40, 60, 40);  // straight ahead of the listener
    const QRect aside(20, 280, 60, 40);  // to the left, clear of it
    const std::vector<QRect> separated = SpeakerPlan::SeparatedCells({ahead, aside, ahead, ahead}, listener, plan);
    ASSERT_EQ(separated.size(), 4u);
    EXPECT_EQ(separated[0], ahead);
    EXPECT_EQ(separated[1], aside);
    for (std::size_t index = 2; index < separated.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(plan.contains(separated[index]));
        EXPECT_EQ(separated[index].top(), ahead.top()) << "moved across the line, not along it";
        for (std::size_t before = 0; before < index; ++before)
            EXPECT_FALSE(separated[index].intersects(separated[before])) << before;
    }
    EXPECT_NE(separated[2].left() < ahead.left(), separated[3].left() < ahead.left()) << "one to each side";

    const QRect whole(0, 0, 400, 400);
    EXPECT_EQ(SpeakerPlan::SeparatedCells({whole, whole}, listener, plan), (std::vector<QRect>{whole, whole}));
}

class SpeakerDistancesTest : public EditorsTest {
protected:
    void SetUp() override
    {
        EditorsTest::SetUp();
        shell.metric = false;
        GetSystemState().bass = {};
        controller = Make(ProductRoles::Hovan());
        ASSERT_NE(controller, nullptr);
        for (SP position : {SP::FrontLeft, SP::FrontCentre, SP::FrontRight, SP::RearLeft, SP::RearRight})
            Place(position, false);
        // The subwoofer stands by the left wall, clear of the centre.
        Place(SP::FrontCentre, true)->SetAngle(kPi);
    }
    void TearDown() override
    {
        page.reset();
        EditorsTest::TearDown();
        GetSystemState().bass = {};
    }
    static CSpeaker* Place(SP position, bool subwoofer)
    {
        CSpeaker* speaker = CSpeaker::CreateAt(
            subwoofer ? SpeakerRoles::GenericSubwoofer() : SpeakerRoles::GenericActive(), position);
        speaker->SetAngle(DefaultSpeakerAngles[position]);
        return speaker;
    }
    CSpeakerDistanceSplitter& Show(QSize size = {900, 640})
    {
        page = std::make_unique<CSpeakerDistanceSplitter>(controller);
        page->resize(size);
        page->show();
        QApplication::setActiveWindow(page.get());
        EXPECT_TRUE(page->OnEnter(1));
        return *page;
    }
    CSpeakerDistanceCtrl& Plan() const { return page->GetPlan(); }
    CSpeakerDistanceCell& Cell(SP position, bool subwoofer = false) const
    {
        CSpeakerDistanceCell* cell = Plan().GetCell(position, subwoofer);
        EXPECT_NE(cell, nullptr);
        return *cell;
    }
    static int Value(const CSpeaker& speaker, const char* name)
    {
        return speaker.GetOutputItem()->Find(name)->GetValue();
    }
    CItem& Outputs(const char* name) const { return *controller->GetRootItem()->Find("Outputs")->Find(name); }
    // The distance from the listener, in units, as a tape measure on the
    // screen would read it.
    int MeasuredDistance(QPoint centre) const
    {
        const QPoint listener = Plan().GetGeometry().Centre();
        return static_cast<int>(std::lround(std::hypot(centre.x() - listener.x(), centre.y() - listener.y()) /
                                            Plan().GetScale()));
    }
    static QPoint Centre(const QWidget& cell) { return CSpeakerDistanceCtrl::GetCentre(cell); }
    void Drag(CSpeakerDistanceCell& cell, QPoint offset) const
    {
        const QPoint from = Centre(cell);
        QTest::mousePress(&cell, Qt::LeftButton, {}, from - cell.pos());
        QTest::mouseMove(&Plan(), from + offset);
        QTest::mouseRelease(&Plan(), Qt::LeftButton, {}, from + offset);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) const { QTest::keyClick(&Plan(), key, modifiers); }
    int FarthestRaw() const
    {
        int farthest = 0;
        ForEachSpeaker([&](CSpeaker& speaker) { farthest = std::max(farthest, Value(speaker, "Distance")); });
        return farthest;
    }

    CProduct* controller = nullptr;
    std::unique_ptr<CSpeakerDistanceSplitter> page;
};

}  // namespace

TEST_F(SpeakerDistancesTest, EnteringMakesACellPerLoudspeakerAtTheLargestScaleThatFits)
{
    CSpeakerDistanceSplitter& shown = Show();
    EXPECT_TRUE(UiCheck::LooksRight(shown));
    EXPECT_EQ(shown.GetTitle(), "Speaker distances");
    EXPECT_TRUE(shown.IsAvailable());
    const auto cells = Plan().GetCells();
    ASSERT_EQ(cells.size(), 6u);
    // Mains by position, then the subwoofer, numbered in that order.
    EXPECT_EQ(cells[0].speaker, CSpeaker::GetSpeakerAt(SP::FrontCentre));
    EXPECT_EQ(cells[5].speaker, CSpeaker::GetSubwooferAt(SP::FrontCentre));
    EXPECT_EQ(MFCUtil::GetControlId(cells[5].cell), 6);
    for (const auto& info : cells) {
        EXPECT_EQ(Centre(*info.cell), Plan().GetGeometry().PointFromPolar(info.speaker->GetAngle(),
                                                                          info.speaker->GetDistance()));
        EXPECT_EQ(info.cell->GetCaption(),
                  Util::String(SpeakerPositionNames[info.speaker->GetPosition()]) + "\n12' 0\"");
    }
    EXPECT_TRUE(Plan().AllCellsFit());
    const double fitted = Plan().GetScale();
    EXPECT_EQ(std::fmod(fitted, 0.25), 0.0);
    EXPECT_EQ(shown.GetBar().GetRuler().GetScale(), fitted);

    // The zoom: one step in would push a cell out; one step out is taken.
    auto buttons = shown.GetBar().GetZoom().findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    QToolButton* in = buttons[0]->y() < buttons[1]->y() ? buttons[0] : buttons[1];
    QToolButton* out = in == buttons[0] ? buttons[1] : buttons[0];
    const int beeps = MFCUtil::MessageBeepCount();
    QTest::mouseClick(in, Qt::LeftButton);
    EXPECT_EQ(Plan().GetScale(), fitted);
    EXPECT_EQ(MFCUtil::MessageBeepCount(), beeps + 1);
    QTest::mouseClick(out, Qt::LeftButton);
    EXPECT_EQ(Plan().GetScale(), fitted - 0.25);
    EXPECT_EQ(shown.GetBar().GetRuler().GetScale(), fitted - 0.25);
    QTest::mouseClick(&shown.GetBar().GetScaleToFit(), Qt::LeftButton);
    EXPECT_EQ(Plan().GetScale(), fitted);
    // Zooming out stops above 0.75.
    Plan().SetScale(1.0);
    EXPECT_FALSE(Plan().Zoom(-1));
    EXPECT_EQ(Plan().GetScale(), 1.0);

    // A window too small for any scale: 0.5, cells over the edges.
    page->resize(120, 100);
    QApplication::processEvents();
    EXPECT_EQ(Plan().GetScale(), 0.5);

    EXPECT_TRUE(shown.OnLeave(1));
    EXPECT_TRUE(Plan().GetCells().empty());
    EXPECT_EQ(Outputs("Aspect").AsEnum()->GetChoiceIndex(), CSpeaker::GetLayoutAspectIndex());
}

TEST_F(SpeakerDistancesTest, DragsWriteTheDistanceAndDelayOrLeaveTheCellWhereItIs)
{
    Show();
    struct Case {
        SP position;
        bool subwoofer;
        QPoint offset;
        bool accepted;
    };
    const Case cases[] = {
        {SP::FrontLeft, false, {-30, -30}, true},    // further out on its own line
        {SP::FrontLeft, false, {15, 10}, true},      // closer
        {SP::FrontLeft, false, {400, 0}, false},     // over to the right of ahead
        {SP::FrontCentre, false, {-400, 0}, false},  // beyond 45 degrees to the left
        {SP::FrontCentre, false, {-15, 0}, true},
        {SP::FrontCentre, true, {-150, 150}, true},  // a subwoofer goes round the listener
        {SP::RearRight, false, {0, 4000}, false},    // off the plan
        {SP::RearRight, false, {40, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << (c.subwoofer ? " subwoofer" : "") << " by "
                                        << c.offset.x() << "," << c.offset.y());
        CSpeakerDistanceCell& cell = Cell(c.position, c.subwoofer);
        CSpeaker& speaker = cell.GetSpeaker();
        const QPoint before = Centre(cell);
        const int distanceBefore = Value(speaker, "Distance");
        const double angleBefore = speaker.GetAngle();
        Drag(cell, c.offset);
        EXPECT_EQ(Plan().GetSelectedCell(), &cell);
        if (!c.accepted) {
            EXPECT_EQ(Centre(cell), before);
            EXPECT_EQ(Value(speaker, "Distance"), distanceBefore);
            EXPECT_EQ(speaker.GetAngle(), angleBefore);
            continue;
        }
        const QPoint after = before + c.offset;
        EXPECT_EQ(Centre(cell), after);
        EXPECT_EQ(Value(speaker, "Distance"), MeasuredDistance(after));
        EXPECT_EQ(Value(speaker, "Delay"), FarthestRaw() - Value(speaker, "Distance"));
        const QPoint listener = Plan().GetGeometry().Centre();
        EXPECT_NEAR(SpeakerPlan::Normalised(std::atan2(after.y() - listener.y(), after.x() - listener.x())),
                    speaker.GetAngle(), 1e-9);
    }
    // A press on the background clears the selection.
    QTest::mouseClick(&Plan(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(Plan().GetSelectedCell(), nullptr);
}

TEST_F(SpeakerDistancesTest, KeysMoveByAboutThirtyPixelsTurnAndRefuseWithABeep)
{
    Show({1800, 1400});
    // The centre loudspeaker stands straight ahead, where a step of the plan's
    // pixels is a whole number of units.
    CSpeakerDistanceCell& centre = Cell(SP::FrontCentre);
    CSpeaker& speaker = centre.GetSpeaker();
    speaker.SetDistance(10);
    Plan().SetScale(40);
    QTest::mouseClick(&centre, Qt::LeftButton, {}, centre.rect().center());
    ASSERT_EQ(Plan().GetSelectedCell(), &centre);

    // At 40 pixels a unit, a step is one unit: 5' 6" or 1.7m.
    Key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(speaker.GetDistance(), 11);
    EXPECT_EQ(centre.GetCaption(), "Front centre\n5' 6\"");
    shell.metric = true;
    EXPECT_EQ(centre.GetCaption(), "Front centre\n1.7m");
    shell.metric = false;

    // At 2 pixels a unit, 15 units.
    Plan().SetScale(2);
    Key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(speaker.GetDistance(), 26);
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(speaker.GetDistance(), 11);

    // Turning by a tenth of a radian, within 45 degrees of ahead only.
    const double angle = speaker.GetAngle();
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_NEAR(speaker.GetAngle(), angle + 0.1, 1e-9);
    const int beeps = MFCUtil::MessageBeepCount();
    for (int turn = 0; turn < 10; ++turn)
        Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_LE(speaker.GetAngle(), 7 * kPi / 4);
    EXPECT_GT(speaker.GetAngle(), 7 * kPi / 4 - 0.1);
    EXPECT_EQ(MFCUtil::MessageBeepCount(), beeps + 4);
    // Plain arrows move the centre 5 pixels.
    const QPoint before = Centre(centre);
    Key(Qt::Key_Left);
    EXPECT_EQ(Centre(centre), before + QPoint(-5, 0));
    EXPECT_EQ(speaker.GetDistance(), MeasuredDistance(Centre(centre)));

    // Ctrl+Shift moves every loudspeaker out by a step.
    Plan().SetScale(3);
    std::vector<int> distances;
    ForEachSpeaker([&](CSpeaker& each) { distances.push_back(each.GetDistance()); });
    Key(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    std::size_t at = 0;
    ForEachSpeaker([&](CSpeaker& each) { EXPECT_EQ(each.GetDistance(), distances[at++] + 10) << each.GetPosition(); });
}

// Without a mouse: Page Down and Page Up pick each loudspeaker in turn, round
// the plan, and the arrows then move the one picked; a reader hears which it
// is and where it now stands.
TEST_F(SpeakerDistancesTest, PageKeysPickALoudspeakerThatTheArrowsMoveAndAReaderHears)
{
    CSpeakerDistanceSplitter& shown = Show();
    const auto cells = Plan().GetCells();
    ASSERT_GE(cells.size(), 2u);
    ASSERT_EQ(Plan().GetSelectedCell(), nullptr);
    const auto heard = [&] { return Plan().accessibleDescription().toStdString(); };
    // Before one is chosen, the page's line and the plan tell how to choose.
    EXPECT_NE(std::string(shown.GetInfoText()).find("Page Down and Page Up"), std::string::npos)
        << shown.GetInfoText();
    EXPECT_NE(heard().find("Page Down and Page Up"), std::string::npos) << heard();
    const auto spoken = [](const CSpeakerDistanceCell& cell) {
        return MFCUtil::ToQString(cell.GetCaption()).replace(QLatin1Char('\n'), QStringLiteral(", ")).toStdString();
    };
    Key(Qt::Key_PageDown);
    EXPECT_EQ(Plan().GetSelectedCell(), cells[0].cell);
    EXPECT_EQ(heard(), spoken(*cells[0].cell));
    Key(Qt::Key_PageDown);
    EXPECT_EQ(Plan().GetSelectedCell(), cells[1].cell);
    Key(Qt::Key_PageUp);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(Plan().GetSelectedCell(), cells.back().cell) << "round the plan";

    Key(Qt::Key_PageDown);
    CSpeakerDistanceCell& picked = *cells.front().cell;
    ASSERT_EQ(Plan().GetSelectedCell(), &picked);
    const std::vector<int> others = [&] {
        std::vector<int> distances;
        for (const auto& info : cells)
            distances.push_back(info.speaker->GetDistance());
        return distances;
    }();
    const QPoint before = Centre(picked);
    for (const Qt::Key away : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right}) {
        Key(away);
        if (Centre(picked) != before)
            break;
    }
    EXPECT_NE(Centre(picked), before) << "some arrow moves the loudspeaker picked";
    for (std::size_t at = 1; at < cells.size(); ++at)
        EXPECT_EQ(cells[at].speaker->GetDistance(), others[at]) << "only the one picked moves";
    EXPECT_EQ(heard(), spoken(picked));
}

// The label under a loudspeaker on the screen follows its distance at once:
// the cell as the screen shows it equals the cell drawn afresh after a drag
// and after each key, and its label is the distance the item holds.
TEST_F(SpeakerDistancesTest, ALabelShowsTheNewDistanceOnTheScreenAtOnce)
{
    Show();
    const auto onScreen = [&](const QWidget& cell) {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        return page->screen()
            ->grabWindow(page->winId())
            .toImage()
            .copy(QRect(cell.mapTo(page.get(), QPoint(0, 0)), cell.size()))
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto afresh = [](QWidget& cell) { return cell.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    CSpeakerDistanceCell& left = Cell(SP::FrontLeft);
    CSpeaker& speaker = left.GetSpeaker();
    // Every cell's face drawn once, at the distances they all start with.
    onScreen(left);
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(left.GetCaption(), "Front left\n" + SpeakerPlan::DistanceText(Value(speaker, "Distance"), false));
        EXPECT_TRUE(onScreen(left) == afresh(left));
        // Another cell that still stands at the old distance keeps its own label.
        CSpeakerDistanceCell& right = Cell(SP::FrontRight);
        EXPECT_TRUE(onScreen(right) == afresh(right));
    };
    const int before = Value(speaker, "Distance");
    Drag(left, {-30, -30});
    ASSERT_NE(Value(speaker, "Distance"), before);
    check("drag");
    const int dragged = Value(speaker, "Distance");
    Key(Qt::Key_Up, Qt::ControlModifier);
    ASSERT_NE(Value(speaker, "Distance"), dragged);
    check("Ctrl+Up");
    // Plain Up moves the cell 5 pixels, enough at this scale for a new
    // figure within a few presses.
    const int keyed = Value(speaker, "Distance");
    for (int press = 0; press < 8 && Value(speaker, "Distance") == keyed; ++press)
        Key(Qt::Key_Up);
    ASSERT_NE(Value(speaker, "Distance"), keyed);
    check("Up");
}

TEST_F(SpeakerDistancesTest, TheRearPairsSeparationAndTheStatusLine)
{
    CSpeaker* rearLeft = CSpeaker::GetSpeakerAt(SP::RearLeft);
    CSpeaker* rearRight = CSpeaker::GetSpeakerAt(SP::RearRight);
    // Both straight behind the listener, so the cells are the difference of
    // their distances apart.
    rearLeft->SetAngle(kPi / 2);
    rearRight->SetAngle(kPi / 2);
    struct Case {
        int left;
        int right;
        int separation;
    };
    for (const Case& c : {Case{20, 21, 2}, Case{20, 23, 1}, Case{20, 30, 0}}) {
        SCOPED_TRACE(c.right - c.left);
        rearLeft->SetDistance(c.left);
        rearRight->SetDistance(c.right);
        Show();
        Util::String status = "unchanged";
        EXPECT_EQ(MFCUtil::SendMessage(&Plan(), CSpeakerDistanceCtrl::WM_STATUS_QUERY,
                                       reinterpret_cast<MFCUtil::WPARAM>(&status), 0),
                  0);
        EXPECT_EQ(status, "Rear speaker separation=" + SpeakerPlan::DistanceText(c.right - c.left, false) +
                              " aspect ratio=" + Outputs("Aspect").GetText())
            << status;
        page->OnLeave(1);
        EXPECT_EQ(Outputs("Rear speaker separation").GetValue(), c.separation);
        EXPECT_EQ(Outputs("Rear speaker separation").GetRevertText(), Outputs("Rear speaker separation").GetText());
    }

    // Without both rear loudspeakers the status line is left alone.
    CProduct::Destroy(rearRight);
    Show();
    Util::String status = "unchanged";
    MFCUtil::SendMessage(&Plan(), CSpeakerDistanceCtrl::WM_STATUS_QUERY, reinterpret_cast<MFCUtil::WPARAM>(&status),
                         0);
    EXPECT_EQ(status, "unchanged");
}

TEST_F(SpeakerDistancesTest, PrintsThePlanAndTheTable)
{
    Show();
    auto table = Plan().MakeTable();
    ASSERT_EQ(table->GetRowCount(), 6);
    EXPECT_EQ(table->GetCellText(0, 0), "Front centre");
    EXPECT_EQ(table->GetCellText(0, 2), "12' 0\"");
    EXPECT_EQ(table->GetCellText(0, 3), "0");
    EXPECT_EQ(table->GetCellText(1, 3), "+45");
    EXPECT_EQ(table->GetCellText(4, 0), "Front left");
    EXPECT_EQ(table->GetCellText(4, 3), "-45");
    EXPECT_EQ(table->GetCellText(5, 1), CSpeaker::GetSubwooferAt(SP::FrontCentre)->GetDefaultName());

    EXPECT_EQ(PrintedPdfPages(*page, "distances"), 2);
}

// The plan's labels and the table's column give each angle the same whole
// number of degrees, also where the angle lies just short of a whole degree
// (as the example documents' do) or past a half.
TEST_F(SpeakerDistancesTest, ThePlanAndTheTableShowTheSameAngles)
{
    const double degree = kPi / 180;
    CSpeaker::GetSpeakerAt(SP::FrontLeft)->SetAngle(3.92699);  // -45 less a hair
    CSpeaker::GetSpeakerAt(SP::FrontCentre)->SetAngle(4.78319);
    CSpeaker::GetSpeakerAt(SP::FrontRight)->SetAngle(3 * kPi / 2 + 53.6 * degree);
    CSpeaker::GetSubwooferAt(SP::FrontCentre)->SetAngle(4.71239);  // ahead, less a hair
    Show();
    const std::vector<UiCheck::PdfPage> sheets = UiCheck::ReadPdfWords(PrintToPdf(*page, "angles"));
    ASSERT_EQ(sheets.size(), 2u);
    static const QRegularExpression angle(QStringLiteral("^([+-]\\d+|0)(o|°)?$"));
    std::vector<std::multiset<QString>> angles(2);
    for (std::size_t index = 0; index < 2; ++index)
        for (const UiCheck::PdfWord& word : sheets[index].words)
            if (const QRegularExpressionMatch match = angle.match(word.text); match.hasMatch())
                angles[index].insert(match.captured(1));
    EXPECT_EQ(angles[0], angles[1]);
    EXPECT_EQ(angles[1], (std::multiset<QString>{"-45", "0", "+4", "+54", "-135", "+135"}));
}
