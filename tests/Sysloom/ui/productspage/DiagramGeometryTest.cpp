#include "PlainFreePlace.h"

#include "ui/productspage/DiagramGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using Diagram::Box;

namespace {

const Box kClient{0, 0, 1000, 600};

}  // namespace

TEST(DiagramGeometryTest, AreasSplitAtTheDividerAndShrinkByOnePixel)
{
    EXPECT_EQ(Diagram::EquipmentBox(kClient, 60), (Box{1, 1, 599, 599}));
    EXPECT_EQ(Diagram::RoomBox(kClient, 60), (Box{601, 1, 999, 599}));
    // The room's centre is (800, 300); one person or none is one seat wide.
    const Box room = Diagram::RoomBox(kClient, 60);
    EXPECT_EQ(Diagram::SofaBox(room, 1), (Box{784, 284, 816, 316}));
    EXPECT_EQ(Diagram::SofaBox(room, 0), Diagram::SofaBox(room, 1));
    EXPECT_EQ(Diagram::SofaBox(room, 3), (Box{752, 284, 848, 316}));
}

TEST(DiagramGeometryTest, DividerLimits)
{
    struct Case {
        int stored, checked;
    } stored[] = {{4, 60}, {5, 5}, {60, 60}, {95, 95}, {96, 60}, {-3, 60}};
    for (const Case& c : stored)
        EXPECT_EQ(Diagram::CheckedDivider(c.stored), c.checked) << c.stored;
    // The room keeps 100 pixels; the far left stops at 5 percent.
    EXPECT_EQ(Diagram::DividerForDrag(899, 1000), 89);
    EXPECT_EQ(Diagram::DividerForDrag(900, 1000), -1);
    EXPECT_EQ(Diagram::DividerForDrag(10, 1000), 5);
    EXPECT_EQ(Diagram::DividerForDrag(0, 0), -1);
}

TEST(DiagramGeometryTest, SpeakerZonesAndTheirEdges)
{
    const Box room = Diagram::RoomBox(kClient, 60);  // 398 x 598, centre (800, 300)
    struct Case {
        int position;
        Box zone;
    } cases[] = {
        {0, {765, 1, 835, 71}},     {1, {929, 21, 999, 91}},     {2, {929, 265, 999, 335}},
        {3, {929, 509, 999, 579}},  {4, {765, 529, 835, 599}},   {5, {601, 509, 671, 579}},
        {6, {601, 265, 671, 335}},  {7, {601, 21, 671, 91}},
        // a = min((132 - 32) / 2, 25) = 25, b = min((199 - 32) / 2, 25) = 25
        {8, {759, 259, 784, 284}},  {9, {816, 259, 841, 284}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Diagram::SpeakerZone(c.position, room, 1), c.zone) << c.position;
        EXPECT_EQ(Diagram::SpeakerPositionFromPoint({c.zone.left, c.zone.top}, room, 1), c.position);
        EXPECT_EQ(Diagram::SpeakerPositionFromPoint({c.zone.right - 1, c.zone.bottom - 1}, room, 1), c.position);
    }
    EXPECT_EQ(Diagram::SpeakerPositionFromPoint({800, 300}, room, 1), Diagram::kNoPosition);
    EXPECT_EQ(Diagram::SpeakerPositionFromPoint({765, 71}, room, 1), Diagram::kNoPosition) << "bottom edge is outside";
    EXPECT_EQ(Diagram::SpeakerZone(10, room, 1), room);
}

TEST(DiagramGeometryTest, HeightZonesCollapseInASmallRoom)
{
    const Box small{0, 0, 60, 60};
    const Box left = Diagram::SpeakerZone(8, small, 1);
    EXPECT_LE(left.Width(), 0);
    EXPECT_LE(left.Height(), 0);
    // Eight zones of a third of the room each.
    EXPECT_EQ(Diagram::SpeakerZone(0, small, 1).Width(), 20);
}

TEST(DiagramGeometryTest, LoudspeakerWindowPlaces)
{
    const Box room = Diagram::RoomBox(kClient, 60);
    const QSize size(40, 30);
    struct Case {
        int position;
        bool subwoofer;
        int mainHeight;
        QPoint place;
    } cases[] = {
        {0, false, -1, {780, 1}},   {0, true, 30, {780, 35}},  {0, true, -1, {780, 1}},
        {1, false, -1, {934, 21}},  {2, false, -1, {934, 285}}, {3, false, -1, {904, 549}},
        {4, false, -1, {780, 569}}, {4, true, 30, {780, 535}}, {5, false, -1, {656, 549}},
        {6, false, -1, {626, 285}}, {7, false, -1, {626, 21}}, {8, false, -1, {744, 269}},
        {9, false, -1, {816, 269}}, {10, false, -1, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Diagram::SpeakerWindowPlace(c.position, c.subwoofer, size, c.mainHeight, room, 1), c.place)
            << c.position << (c.subwoofer ? " subwoofer" : "");
}

TEST(DiagramGeometryTest, FreePlaceSearch)
{
    const Box equipment{1, 1, 599, 399};
    const QSize size(100, 100);
    // The controller starts at the middle, sources at the left, the rest at the right.
    EXPECT_EQ(Diagram::FindFreePlace(size, Diagram::Column::Controller, equipment, {}), QPoint(300, 6));
    EXPECT_EQ(Diagram::FindFreePlace(size, Diagram::Column::Source, equipment, {}), QPoint(6, 6));
    EXPECT_EQ(Diagram::FindFreePlace(size, Diagram::Column::Other, equipment, {}), QPoint(469, 6));

    // Below a window in the way, 2 pixels apart.
    std::vector<Box> placed{{6, 6, 106, 106}};
    EXPECT_EQ(Diagram::FindFreePlace(size, Diagram::Column::Source, equipment, placed), QPoint(6, 108));

    // A full column: the candidate steps right by 10 until it fits.
    placed = {{6, 6, 106, 106}, {6, 108, 106, 208}, {6, 210, 106, 310}};
    EXPECT_EQ(Diagram::FindFreePlace(size, Diagram::Column::Source, equipment, placed), QPoint(106, 6));

    // Nothing fits anywhere: it stays where it stands once past the right edge.
    placed = {{0, 0, 700, 400}};
    const QPoint full = Diagram::FindFreePlace(size, Diagram::Column::Other, equipment, placed);
    EXPECT_EQ(full.y(), 6);
    EXPECT_GT(full.x() + 100, equipment.right);
}

TEST(DiagramGeometryTest, WindowsPlacedOneAfterAnotherNeverOverlap)
{
    // Windows of three sizes, each column in turn, each placed clear of
    // those before it; the source and controller columns overflow, so later
    // windows step right beside the earlier ones.
    const Box equipment{1, 1, 999, 399};
    const QSize sizes[] = {{100, 60}, {80, 90}, {120, 50}};
    const Diagram::Column columns[] = {Diagram::Column::Source, Diagram::Column::Controller, Diagram::Column::Source,
                                       Diagram::Column::Other};
    std::vector<Box> placed;
    int besideTheFirst = 0;
    for (int i = 0; i < 21; ++i) {
        const QSize size = sizes[i % 3];
        const Diagram::Column column = columns[(i / 3) % 4];
        const QPoint at = Diagram::FindFreePlace(size, column, equipment, placed);
        const Box box{at.x(), at.y(), at.x() + size.width(), at.y() + size.height()};
        for (const Box& other : placed)
            ASSERT_FALSE(box.Intersects(other)) << "window " << i << " at " << at.x() << "," << at.y();
        EXPECT_GE(box.top, equipment.top + 5) << "window " << i;
        EXPECT_LE(box.bottom, equipment.bottom) << "window " << i;
        EXPECT_LE(box.right, equipment.right) << "window " << i;
        placed.push_back(box);
        besideTheFirst += column == Diagram::Column::Source && box.left >= placed.front().right;
    }
    EXPECT_GE(besideTheFirst, 2) << "source windows stand beside the first one's column";
}

TEST(DiagramGeometryTest, TheFreePlaceIsWhereThePlainSearchFindsIt)
{
    std::mt19937 random(84);
    const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const Diagram::Column columns[] = {Diagram::Column::Source, Diagram::Column::Controller, Diagram::Column::Other};
    int compared = 0;
    // Diagrams filled one window after another, as a document's windows take
    // their places: windows of the program's sizes (in every other diagram
    // a few sizes over and over, so that the windows the search finds no room
    // for pile up exactly on one another), in areas from cramped to wide.
    const QSize fewSizes[] = {{50, 56}, {50, 92}, {62, 32}, {75, 104}};
    for (int diagram = 0; diagram < 60; ++diagram) {
        const Box equipment{1, 1, between(150, 1200), between(100, 900)};
        std::vector<Box> placed;
        const int count = between(1, 140);
        for (int i = 0; i < count; ++i) {
            const QSize size =
                diagram % 2 ? QSize(between(50, 160), between(20, 140)) : fewSizes[between(0, 3)];
            const Diagram::Column column = columns[between(0, 2) ? 0 : between(1, 2)];
            const QPoint expected = PlainFreePlace(size, column, equipment, placed);
            ASSERT_EQ(Diagram::FindFreePlace(size, column, equipment, placed), expected)
                << "diagram " << diagram << ", window " << i;
            ++compared;
            placed.push_back(Box::FromRect(QRect(expected, size)));
        }
    }
    // Scattered boxes: overlapping, empty, partly or wholly outside the area
    // (a window waiting far off), with sizes down to nothing.
    for (int layout = 0; layout < 400; ++layout) {
        const Box equipment{between(-5, 5), between(-5, 5), between(20, 700), between(20, 500)};
        std::vector<Box> placed(between(0, 40));
        for (Box& box : placed) {
            const int left = between(-1100, 700), top = between(-1100, 500);
            box = between(0, 9) ? Box{left, top, left + between(-5, 300), top + between(-5, 200)}
                                : Box{-1000, -1000, -1000 + between(50, 150), -1000 + between(20, 1200)};
        }
        const QSize size(between(-2, 250), between(-2, 200));
        for (const Diagram::Column column : columns) {
            ASSERT_EQ(Diagram::FindFreePlace(size, column, equipment, placed),
                      PlainFreePlace(size, column, equipment, placed))
                << "layout " << layout;
            ++compared;
        }
    }
    EXPECT_GT(compared, 3000);
}

TEST(DiagramGeometryTest, ASearchThatNeverFindsRoomEndsAfterAMillionRounds)
{
    // One box covers every column of a very wide area: each column takes one
    // round, so the search ends a million columns right of where it began.
    const Box equipment{1, 1, 20'000'000, 399};
    std::vector<Box> placed{{0, 0, 20'000'001, 400}};
    const QPoint expected = PlainFreePlace({100, 50}, Diagram::Column::Source, equipment, placed);
    ASSERT_EQ(expected, QPoint(6 + 10 * 1'000'000, 6));
    EXPECT_EQ(Diagram::FindFreePlace({100, 50}, Diagram::Column::Source, equipment, placed), expected);
    // Small boxes over it cost each column beside them a round more, from the
    // column each first reaches into to the one it leaves.
    for (int x = 1'003; x < 30'000; x += 1'517)
        placed.push_back({x, 0, x + 7, 10});
    const QPoint later = PlainFreePlace({100, 50}, Diagram::Column::Source, equipment, placed);
    ASSERT_LT(later.x(), expected.x());
    EXPECT_EQ(Diagram::FindFreePlace({100, 50}, Diagram::Column::Source, equipment, placed), later);
}

TEST(DiagramGeometryTest, APlaceReadInWholePercentsReadsBackAsTheSameFigures)
{
    // Equipment areas of several widths and heights, odd offsets included;
    // the file holds truncated whole percentages.
    const std::vector<Box> areas{{1, 1, 101, 101}, {6, 3, 579, 416}, {0, 0, 333, 777}, {5, 5, 1925, 1085}};
    for (const Box& equipment : areas)
        for (int percent = 0; percent <= 100; ++percent) {
            const QPoint at = Diagram::FromStoredFractions({percent / 100.0, percent / 100.0}, equipment);
            Diagram::Fractions back;
            ASSERT_TRUE(Diagram::ToFractions(at, equipment, back));
            EXPECT_EQ(static_cast<int>(back.left * 100 + 1e-9), percent) << equipment.Width() << " wide";
            EXPECT_EQ(static_cast<int>(back.top * 100 + 1e-9), percent) << equipment.Height() << " high";
        }
}

TEST(DiagramGeometryTest, WholePercentsNearAPointAreTheNearestOnEitherSide)
{
    const std::vector<Box> areas{{1, 1, 101, 101}, {6, 3, 579, 416}, {0, 0, 333, 777}, {5, 5, 1925, 1085}};
    const auto first = [](double fraction, int extent) {
        return Diagram::FromStoredFractions({fraction, fraction}, {0, 0, extent, extent}).x();
    };
    for (const Box& equipment : areas)
        for (int offset = 0; offset <= equipment.Width(); ++offset) {
            const QPoint point(equipment.left + offset, equipment.top + std::min(offset, equipment.Height()));
            const Diagram::Fractions onward = Diagram::WholePercentsNear(point, equipment, true, true);
            const Diagram::Fractions back = Diagram::WholePercentsNear(point, equipment, false, false);
            const QPoint past = Diagram::FromStoredFractions(onward, equipment);
            const QPoint before = Diagram::FromStoredFractions(back, equipment);
            const std::string where = std::to_string(equipment.Width()) + " wide, at " + std::to_string(offset);
            ASSERT_GE(past.x(), point.x()) << where;
            ASSERT_GE(past.y(), point.y()) << where;
            ASSERT_LE(before.x(), point.x()) << where;
            ASSERT_LE(before.y(), point.y()) << where;
            // Nothing nearer on whole percentages: the next ones lie beyond the point.
            ASSERT_LT(equipment.left + first(onward.left - 0.01, equipment.Width()), point.x()) << where;
            ASSERT_GT(equipment.left + first(back.left + 0.01, equipment.Width()), point.x()) << where;
        }
    // Before the area the first percent, past it the last.
    EXPECT_EQ(Diagram::WholePercentsNear({-20, -3}, {0, 0, 300, 200}, true, false).left, 0.0);
    EXPECT_EQ(Diagram::WholePercentsNear({400, 900}, {0, 0, 300, 200}, true, true).top, 1.0);
}

TEST(DiagramGeometryTest, ProportionalPlaces)
{
    const Box equipment{1, 1, 601, 401};
    Diagram::Fractions fractions;
    ASSERT_TRUE(Diagram::ToFractions({301, 101}, equipment, fractions));
    EXPECT_DOUBLE_EQ(fractions.left, 0.5);
    EXPECT_DOUBLE_EQ(fractions.top, 0.25);
    const Box wider{1, 1, 1201, 801};
    EXPECT_EQ(Diagram::FromFractions(fractions, {50, 50}, wider), QPoint(601, 201));
    // Kept inside the area.
    EXPECT_EQ(Diagram::FromFractions({0.99, -0.5}, {50, 50}, wider), QPoint(1151, 1));
    // An area of no size keeps the fractions unchanged.
    Diagram::Fractions kept{0.3, 0.4};
    EXPECT_FALSE(Diagram::ToFractions({10, 10}, Box{5, 5, 5, 100}, kept));
    EXPECT_DOUBLE_EQ(kept.left, 0.3);
    EXPECT_FALSE(Diagram::ToFractions({10, 10}, Box{5, 5, 100, 5}, kept));
}
