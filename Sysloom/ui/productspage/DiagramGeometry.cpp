/*
 * Computes the layout of a diagram that a divider splits into equipment on the left and a room on
 * the right. The divider is a percentage of the client width; EquipmentBox and RoomBox apply it,
 * and the room box is then the basis for the sofa, the drop zones and the speaker windows. Places
 * in the equipment area are converted to fractions of its size and back, so they can follow a
 * resize. No function here keeps state between calls.
 */
#include "ui/productspage/DiagramGeometry.h"
#include "model/products/ProgramSettings.h"
#include "ui/productspage/PlacedBoxes.h"

#include <algorithm>
#include <cmath>

namespace Diagram {

// Boxes that only touch do not intersect: one ending at x 10 and one starting at x 10 are apart.
// An empty box intersects nothing.
bool Box::Intersects(const Box& other) const
{
    if (Width() <= 0 || Height() <= 0 || other.Width() <= 0 || other.Height() <= 0)
        return false;
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
}

// Accepts 5 to 95 inclusive; a value outside gives the default, not the nearest limit.
int CheckedDivider(int stored)
{
    return stored < 5 || stored > 95 ? ProgramSettings::ConnectionDivider.Default() : stored;
}

// Gives -1 for the last 100 pixels on the right or an empty client. With a width of 800, x 400
// gives 50, x 20 gives 2 and is raised to 5, and x 700 gives -1.
int DividerForDrag(int x, int clientWidth)
{
    if (clientWidth <= 0 || x >= clientWidth - 100)
        return -1;
    return std::max(x * 100 / clientWidth, 5);
}

Box EquipmentBox(const Box& client, int divider)
{
    Box box = client;
    // The same quotient is the room's left edge in RoomBox, so both must round alike. It is a
    // width used as a coordinate, which fits a client that starts at x 0.
    box.right = client.Width() * divider / 100;
    return box.Inflated(-1);
}

Box RoomBox(const Box& client, int divider)
{
    Box box = client;
    box.left = client.Width() * divider / 100;
    return box.Inflated(-1);
}

// Each occupant takes 32 pixels of width, and none counts as one: three give a sofa 96 wide and 32
// high, centred in the room.
Box SofaBox(const Box& room, int occupants)
{
    const int occ = std::max(occupants, 1);
    const int cx = (room.left + room.right) / 2;
    const int cy = (room.top + room.bottom) / 2;
    return {cx - 16 * occ, cy - 16, cx + 16 * occ, cy + 16};
}

Box SpeakerZone(int position, const Box& room, int occupants)
{
    const int zw = std::min(room.Width() / 3, 70);
    const int zh = std::min(room.Height() / 3, 70);
    const int cx = (room.left + room.right) / 2;
    const int cy = (room.top + room.bottom) / 2;
    auto zone = [&](int left, int top) { return Box{left, top, left + zw, top + zh}; };
    // Positions 0 to 7 run clockwise from the top centre, and 8 and 9 flank the sofa. A zone is a
    // third of the room, at most 70 pixels, each way.
    switch (position) {
    case 0: return zone(cx - zw / 2, room.top);
    case 1: return zone(room.right - zw, room.top + 20);
    case 2: return zone(room.right - zw, cy - zh / 2);
    case 3: return zone(room.right - zw, room.bottom - zh - 20);
    case 4: return zone(cx - zw / 2, room.bottom - zh);
    case 5: return zone(room.left, room.bottom - zh - 20);
    case 6: return zone(room.left, cy - zh / 2);
    case 7: return zone(room.left, room.top + 20);
    case 8:
    case 9: {
        const Box sofa = SofaBox(room, occupants);
        // The side zones shrink as the sofa grows: in a room 300 wide, three occupants leave (100
        // - 96) / 2 = 2 pixels, and one leaves 34, cut to 25.
        const int a = std::min((room.Width() / 3 - sofa.Width()) / 2, 25);
        const int b = std::min((room.Height() / 3 - sofa.Height()) / 2, 25);
        if (position == 8)
            return {sofa.left - a, sofa.top - b, sofa.left, sofa.top};
        return {sofa.right, sofa.top - b, sofa.right + a, sofa.top};
    }
    default: return room;
    }
}

// Where zones overlap, the lowest position wins.
int SpeakerPositionFromPoint(QPoint point, const Box& room, int occupants)
{
    for (int position = 0; position < kPositionCount; ++position)
        if (SpeakerZone(position, room, occupants).Contains(point))
            return position;
    return kNoPosition;
}

QPoint SpeakerWindowPlace(int position, bool subwoofer, QSize size, int mainHeight, const Box& room,
                          int occupants)
{
    const int w = size.width();
    const int h = size.height();
    const int cx = (room.left + room.right) / 2;
    const int defaultTop = (room.top + room.bottom) / 2 - h / 2;
    const Box sofa = SofaBox(room, occupants);
    // Only positions 0 and 4 stack the subwoofer clear of the main window: with mainHeight 40 it
    // is moved 44 pixels towards the middle. Elsewhere, or with a negative mainHeight, it gets the
    // same place as a main speaker of its size.
    const bool below = subwoofer && mainHeight >= 0;
    switch (position) {
    case 0: return {cx - w / 2, below ? room.top + mainHeight + 4 : room.top};
    case 1: return {room.right - w - 25, room.top + 20};
    case 2: return {room.right - w - 25, defaultTop};
    case 3: return {room.right - w - 55, room.bottom - h - 20};
    case 4: return {cx - w / 2, below ? room.bottom - h - (mainHeight + 4) : room.bottom - h};
    case 5: return {room.left + 55, room.bottom - h - 20};
    case 6: return {room.left + 25, defaultTop};
    case 7: return {room.left + 25, room.top + 20};
    // Subtracting half the sofa's height centres the window on the sofa's top edge.
    case 8: return {sofa.left - w, defaultTop - sofa.Height() / 2};
    case 9: return {sofa.right, defaultTop - sofa.Height() / 2};
    default: return {0, 0};
    }
}

QPoint FindFreePlace(QSize size, Column column, const Box& equipment, const std::vector<Box>& placed)
{
    return PlacedBoxes(placed).FindFreePlace(size, column, equipment);
}

bool ToFractions(QPoint topLeft, const Box& equipment, Fractions& fractions)
{
    // On false the caller's fractions stay untouched.
    if (equipment.Width() <= 0 || equipment.Height() <= 0)
        return false;
    fractions.left = static_cast<double>(topLeft.x() - equipment.left) / equipment.Width();
    fractions.top = static_cast<double>(topLeft.y() - equipment.top) / equipment.Height();
    return true;
}

QPoint FromFractions(const Fractions& fractions, QSize size, const Box& equipment)
{
    int x = equipment.left + static_cast<int>(equipment.Width() * fractions.left + 0.5);
    int y = equipment.top + static_cast<int>(equipment.Height() * fractions.top + 0.5);
    x = std::max(x, equipment.left);
    y = std::max(y, equipment.top);
    // The far edges are applied last and win: in a box from 0 to 100, a window 30 wide at 0.9
    // moves from 90 to 70, and one 120 wide starts at -20.
    x = std::min(x, equipment.right - size.width());
    y = std::min(y, equipment.bottom - size.height());
    return {x, y};
}

QPoint FromStoredFractions(const Fractions& fractions, const Box& equipment)
{
    // The margin keeps a pixel that the fraction meets exactly (29 percent of
    // 100 pixels) from moving on by the double's rounding error.
    const auto firstAtOrPast = [](double fraction, int extent) {
        // Rounds up to the first pixel not before the fraction: 0.29 of 150 is 43.5 and gives 44.
        return static_cast<int>(std::ceil(extent * fraction - 1e-6));
    };
    return {equipment.left + firstAtOrPast(fractions.left, equipment.Width()),
            equipment.top + firstAtOrPast(fractions.top, equipment.Height())};
}

Fractions WholePercentsNear(QPoint point, const Box& equipment, bool onwardX, bool onwardY)
{
    // The first pixel of p percent is ceil(p * extent / 100): at or past the
    // offset once p * extent / 100 passes offset - 1, at or before it while
    // p * extent / 100 stays within the offset.
    const auto percent = [](int offset, int extent, bool onward) {
        // With an extent of 300, offset 100 gives 9900 / 300 + 1 = 34 percent onward (pixel 102)
        // and 33 percent otherwise (pixel 99). A positive offset needs a positive extent, as it is
        // divided by it.
        const long long whole = offset <= 0 ? 0
                                : onward    ? 100LL * (offset - 1) / extent + 1
                                            : 100LL * offset / extent;
        return static_cast<double>(std::min(whole, 100LL)) / 100.0;
    };
    return {percent(point.x() - equipment.left, equipment.Width(), onwardX),
            percent(point.y() - equipment.top, equipment.Height(), onwardY)};
}

Fractions CentredWholePercents(QPoint point, QSize size, const Box& equipment)
{
    // Here the near edge wins, so an oversized window starts at the equipment's left or top.
    const int x = std::max(equipment.left, std::min(point.x() - size.width() / 2, equipment.right - size.width()));
    const int y = std::max(equipment.top, std::min(point.y() - size.height() / 2, equipment.bottom - size.height()));
    // Rounding back in both directions keeps the stored place from passing the far edge that was
    // just applied.
    return WholePercentsNear({x, y}, equipment, false, false);
}

}  // namespace Diagram
