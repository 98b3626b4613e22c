/*
 * Converts between loudspeaker places, given as an angle and a distance in half feet, and pixels
 * of a plan centred on the listening position, and decides which places are permitted. Geometry
 * carries the area and the scale, and its conversions in both directions start from the same
 * Centre, so they agree up to integer rounding. The free functions keep no state and work on plain
 * angles, rectangles and units. Screen y grows downwards, which is why angles grow clockwise.
 */
#include "ui/editors/SpeakerDistanceGeometry.h"

#include "model/system/SpeakerType.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace SpeakerPlan {

namespace {

constexpr double kPi = std::numbers::pi;
using SP = CSpeakerType;

}  // namespace

double Normalised(double angle)
{
    // Adds a single turn and takes none away, so 2pi passes through unchanged; the sectors that
    // end at 2pi rely on that.
    return angle < 0 ? angle + 2 * kPi : angle;
}

Geometry Geometry::OfClient(const QRect& client, double scale)
{
    return {client.adjusted(1, 1, -1, -1), scale};
}

QPoint Geometry::Centre() const
{
    // The area's edges as exclusive right and bottom coordinates.
    const int right = area.left() + area.width();
    const int bottom = area.top() + area.height();
    return {(area.left() + right) / 2, (area.top() + bottom) / 2};
}

QPoint Geometry::PointFromPolar(double angle, int distance) const
{
    const QPoint c = Centre();
    // The casts drop the fraction towards zero, so a point can land just under a pixel nearer the
    // centre on each axis. At scale 8, distance 10 and angle 3pi/2 the point is 80 pixels above
    // the centre.
    return {c.x() + static_cast<int>(std::cos(angle) * distance * scale),
            c.y() + static_cast<int>(std::sin(angle) * distance * scale)};
}

double Geometry::AngleFromPoint(QPoint point) const
{
    const QPoint c = Centre();
    const double dx = point.x() - c.x();
    const double dy = point.y() - c.y();
    const double r = std::hypot(dx, dy);
    // The centre has no direction; leaving here keeps the division below from being 0/0.
    if (r == 0)
        return point.x() < c.x() ? kPi : 0;
    // The arcsine covers only the right half, so points on the left are mirrored: one down and
    // left by equal amounts gives pi/4, then 3pi/4.
    double angle = std::asin(std::clamp(dy / r, -1.0, 1.0));
    if (point.x() < c.x())
        angle = kPi - angle;
    return Normalised(angle);
}

int Geometry::DistanceFromPoint(QPoint point) const
{
    const QPoint c = Centre();
    const double r = std::hypot(static_cast<double>(point.x() - c.x()), static_cast<double>(point.y() - c.y()));
    return static_cast<int>(r / scale + 0.5);
}

double Geometry::Stray(QPoint point, double angle) const
{
    // Angles either side of 0 differ by nearly a turn: 350 and 10 degrees give 340 here, and the
    // shorter way round, 20, is answered.
    const double turn = std::fmod(std::abs(AngleFromPoint(point) - Normalised(angle)), 2 * kPi);
    return std::min(turn, 2 * kPi - turn);
}

bool Geometry::CellFits(QSize cell, QPoint centre) const
{
    const int w2 = cell.width() / 2;
    const int h2 = cell.height() / 2;
    const int right = area.left() + area.width();
    const int bottom = area.top() + area.height();
    return centre.x() - w2 >= area.left() + 1 && centre.y() - h2 >= area.top() + 1 && centre.x() + w2 <= right - 1 &&
           centre.y() + h2 <= bottom - 2;
}

bool IsAngleAllowed(int position, bool subwoofer, double angle)
{
    const double t = Normalised(angle);
    switch (position) {
    case SP::FrontCentre:
        return subwoofer || (t >= 5 * kPi / 4 && t <= 7 * kPi / 4);
    case SP::FrontRight:
    case SP::RightHeight:
        return t >= 3 * kPi / 2 && t <= 2 * kPi;
    case SP::SideRight:
        // This sector straddles angle 0, so it takes a range at each end of the turn.
        return t < kPi / 4 || (t >= 7 * kPi / 4 && t <= 2 * kPi);
    case SP::RearRight:
        return t >= 0 && t <= kPi / 2;
    case SP::RearCentre:
        return t >= kPi / 4;
    case SP::RearLeft:
        return t >= kPi / 2 && t <= kPi;
    case SP::SideLeft:
        return t >= 3 * kPi / 4 && t <= 5 * kPi / 4;
    case SP::FrontLeft:
    case SP::LeftHeight:
        return t >= kPi && t <= 3 * kPi / 2;
    default:
        return false;
    }
}

QPoint AnchorPoint(int position, const QRect& cell)
{
    // Exclusive right and bottom edges, as the plan measures its cells.
    const int left = cell.left();
    const int top = cell.top();
    const int right = left + cell.width();
    const int bottom = top + cell.height();
    const int midX = (left + right) / 2;
    const int midY = (top + bottom) / 2;
    // The position alone picks the point, not where the cell currently stands.
    switch (position) {
    case SP::FrontRight:
        return {left, bottom};
    case SP::SideRight:
        return {left, midY};
    case SP::RearRight:
        return {left, top};
    case SP::RearCentre:
        return {midX, top};
    case SP::RearLeft:
        return {right, top};
    case SP::SideLeft:
        return {right, midY};
    case SP::FrontLeft:
        return {right, bottom};
    default:  // the front centre and the heights
        return {midX, bottom};
    }
}

Util::String DistanceText(int units, bool metric)
{
    if (metric) {
        // Ten-thousandths of a metre, 1524 to the half foot, plus half a tenth for rounding: 11
        // units give 17264, shown as 1.7m.
        const int a = units * 1524 + 500;
        return Util::String::Format("%d.%1dm", a / 10000, (a / 1000) % 10);
    }
    return Util::String::Format("%d' %d\"", units / 2, (units % 2) * 6);
}

int DegreesFromAhead(double angle)
{
    const double degrees = Normalised(angle) * 180 / kPi;
    // Straight ahead is 270, which becomes 360 and wraps to 0; straight behind is 90 and stays
    // 180.
    int value = static_cast<int>(std::lround(degrees)) + 90;
    if (value > 180)
        value -= 360;
    return value;
}

std::vector<QRect> SeparatedCells(std::vector<QRect> cells, QPoint listener, const QRect& plan)
{
    constexpr double kStep = 5.0;
    for (auto cell = cells.begin(); cell != cells.end(); ++cell) {
        const auto covers = [&cells, &cell](const QRect& box) {
            // Looks only at the boxes before this one, which are already settled, so the first
            // never moves.
            return std::any_of(cells.begin(), cell, [&box](const QRect& other) { return other.intersects(box); });
        };
        if (!covers(*cell))
            continue;
        const QPointF along = QPointF(cell->center() - listener);
        const double length = std::hypot(along.x(), along.y());
        const QPointF across = length > 0 ? QPointF(-along.y(), along.x()) / length : QPointF(1, 0);
        const QRect start = *cell;
        // Offsets count from the starting box, so the nearest free step wins, the positive side
        // first.
        for (int steps = 1; covers(*cell) && steps <= 1000; ++steps)
            for (const double offset : {kStep * steps, -kStep * steps}) {
                const QRect candidate = start.translated((across * offset).toPoint());
                if (plan.contains(candidate) && !covers(candidate)) {
                    *cell = candidate;
                    break;
                }
            }
    }
    return cells;
}

Util::String SignedDegrees(int degrees)
{
    return Util::String::Format(degrees == 0 ? "%d" : "%+d", degrees);
}

int RearSeparationChoice(int units)
{
    if (units < 2)
        return 2;
    return units <= 8 ? 1 : 0;
}

int DistanceStep(double scale)
{
    return std::max(1, static_cast<int>(30 / scale));
}

int RulerStep(int width, double scale, bool metric)
{
    if (metric) {
        // A unit is 15.24 cm: 800 pixels at scale 8 give 381, cut to 350. Rounding down keeps four
        // steps within the width.
        int u = static_cast<int>(width * 15.24 / (scale * 4));
        if (u > 50)
            u -= u % 50;
        else if (u >= 11)
            u -= u % 10;
        return u;
    }
    int u = static_cast<int>(width / (scale * 4));
    if (u > 10)
        u -= u % 10;
    else if (u >= 3)
        u -= u % 2;
    return u;
}

}  // namespace SpeakerPlan
