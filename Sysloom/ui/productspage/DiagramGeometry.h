#pragma once

// The diagram's geometry without any window: the equipment and room areas on
// either side of the divider, the listening position, the loudspeaker drop
// zones and window places, the free-place search and the proportional layout.
// Rectangles here have exclusive right and bottom edges (left + width), the
// way the diagram's figures are given; integer division truncates.

#include <QPoint>
#include <QRect>

#include <functional>
#include <vector>

namespace Diagram {

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(QPoint p) const { return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom; }
    // Overlap of two boxes; empty boxes never overlap.
    bool Intersects(const Box& other) const;
    Box Inflated(int by) const { return {left - by, top - by, right + by, bottom + by}; }
    Box Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    QRect ToRect() const { return QRect(left, top, right - left, bottom - top); }
    static Box FromRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    bool operator==(const Box&) const = default;
};

inline constexpr int kNoPosition = 10;
inline constexpr int kPositionCount = 10;

// The stored divider when it is within its limits (a percentage of the
// width), else its default.
int CheckedDivider(int stored);
// The divider after a drag to x, or -1 when the move is not taken (the room
// keeps at least 100 pixels).
int DividerForDrag(int x, int clientWidth);

Box EquipmentBox(const Box& client, int divider);
Box RoomBox(const Box& client, int divider);
Box SofaBox(const Box& room, int occupants);
Box SpeakerZone(int position, const Box& room, int occupants);
// The first position whose zone holds the point, else kNoPosition.
int SpeakerPositionFromPoint(QPoint point, const Box& room, int occupants);

// The top-left corner of a loudspeaker window of the size at the position.
// mainHeight is the height of the main loudspeaker's window at the same
// position when the window is a subwoofer's and that window exists, else -1.
QPoint SpeakerWindowPlace(int position, bool subwoofer, QSize size, int mainHeight, const Box& room,
                          int occupants);

// Where a product's window starts its search for a free place.
enum class Column { Controller, Source, Other };
// The top-left corner for a window of the size among the placed windows: from
// its column's start the window moves down to 2 pixels below the last placed
// window in its way (in their order) while it fits above the bottom, else to
// the top of the column 10 pixels right, until nothing is in its way or a full
// column stands past the right edge (a million steps at most).
QPoint FindFreePlace(QSize size, Column column, const Box& equipment, const std::vector<Box>& placed);

// A window's place as fractions of the equipment area, and back. An area of
// no width or height keeps the fractions as they are.
struct Fractions {
    double left = 0, top = 0;
};
bool ToFractions(QPoint topLeft, const Box& equipment, Fractions& fractions);
QPoint FromFractions(const Fractions& fractions, QSize size, const Box& equipment);
// A place read from a file (whole percentages as fractions) in pixels: the
// first pixel at or past each fraction, so that the place taken back to whole
// percentages (truncated) gives the figures it was read from.
QPoint FromStoredFractions(const Fractions& fractions, const Box& equipment);
// The whole percentages (as fractions, within 0 to 100) whose first pixels,
// as FromStoredFractions finds them, stand nearest the point: at or past it
// along an axis marked onward, else at or before it.
Fractions WholePercentsNear(QPoint point, const Box& equipment, bool onwardX, bool onwardY);
// The place of a window of the size centred on the point, moved inside the
// area (its left and top edges first when it is larger) and back to the whole
// percentages at or before it: a place the file keeps to the pixel. The area
// must not be empty.
Fractions CentredWholePercents(QPoint point, QSize size, const Box& equipment);

}  // namespace Diagram
