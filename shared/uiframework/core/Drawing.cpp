/*
 * Draws cached bitmap resources and arrows with a QPainter, and answers integer geometry questions
 * for hit testing and layout. The rectangle test is built on the segment test, which it runs
 * against the four edges. DrawImage keeps its pixmaps in a cache that lives as long as the
 * process; the other functions hold no state, though DrawArrowTo advances the position its caller
 * passes in, so that successive calls form a connected path.
 */
#include "uiframework/core/Drawing.h"

#include "uiframework/resources/BitmapResource.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <map>

namespace MFCUtil {

bool DrawImage(QPainter& painter, int bitmapId, int x, int y, const QColor& transparent)
{
    static std::map<int, QPixmap> cache;
    auto found = cache.find(bitmapId);
    // The key is the id alone, so the transparent colour of the first call decides the cached
    // pixmap. A null pixmap is cached too, so a failed load is not tried again.
    if (found == cache.end())
        found = cache.emplace(bitmapId, LoadBitmapResource(bitmapId, transparent)).first;
    if (found->second.isNull())
        return false;
    painter.drawPixmap(x, y, found->second);
    return true;
}

void DrawArrowTo(QPainter& painter, QPoint& position, QPoint tip, int size, float angle, bool filled)
{
    const QPoint start = position;
    const double dx = tip.x() - start.x();
    const double dy = tip.y() - start.y();
    const double length = std::sqrt(dx * dx + dy * dy);
    // A zero length would divide by zero below, so nothing is drawn for it.
    if (length == 0) {
        position = tip;
        return;
    }
    // The head reaches size / tan(angle) pixels back from the tip and is size wide at its base.
    // From (0, 0) to (100, 0) with size 10 and tan(angle) 1, back is 0.1 and half 0.05, giving
    // base (90, 0) and corners (90, 5) and (90, -5).
    const double back = size / (length * std::tan(angle));
    const QPoint base(static_cast<int>(tip.x() - back * dx), static_cast<int>(tip.y() - back * dy));
    const double half = size / (2 * length);
    const QPoint corner1(static_cast<int>(base.x() - half * dy), static_cast<int>(base.y() + half * dx));
    const QPoint corner2(static_cast<int>(base.x() + half * dy), static_cast<int>(base.y() - half * dx));
    if (filled) {
        painter.drawLine(start, tip);
        painter.drawPolygon(QPolygon({tip, corner1, corner2}));
    } else {
        // The line stops at the base so that it does not show inside the open head.
        painter.drawLine(start, base);
        painter.drawPolyline(QPolygon({base, corner1, tip, corner2, base}));
    }
    position = tip;
}

namespace {

bool Within(long double value, int end1, int end2)
{
    return value >= std::min(end1, end2) && value <= std::max(end1, end2);
}

}  // namespace

bool SegmentsIntersect(QPoint a1, QPoint a2, QPoint b1, QPoint b2)
{
    const long long dax = a2.x() - a1.x(), day = a2.y() - a1.y();
    const long long dbx = b2.x() - b1.x(), dby = b2.y() - b1.y();
    // Zero for parallel segments and also for a segment of no length, so a single point never
    // counts as crossing.
    const long long denominator = dbx * day - dby * dax;
    if (denominator == 0)
        return false;
    // Position of the crossing along a: a1 + t * da.
    const long long cross = (b1.x() - a1.x()) * dby - (b1.y() - a1.y()) * dbx;
    // For (0,0)-(10,10) against (0,10)-(10,0), denominator is 200 and cross is -100, so t is 0.5
    // and the crossing (5, 5). t itself is not limited to 0..1; the range checks below reject
    // crossings outside either segment.
    const long double t = static_cast<long double>(cross) / static_cast<long double>(-denominator);
    const long double x = a1.x() + t * dax;
    const long double y = a1.y() + t * day;
    // Snap to whole pixels so that end points shared by both segments count.
    const long double rx = std::round(x * 1e9L) / 1e9L, ry = std::round(y * 1e9L) / 1e9L;
    return Within(rx, a1.x(), a2.x()) && Within(ry, a1.y(), a2.y()) && Within(rx, b1.x(), b2.x())
           && Within(ry, b1.y(), b2.y());
}

bool LineIntersectsRect(QPoint p1, QPoint p2, const QRect& rectangle)
{
    const QPoint corners[4] = {rectangle.topLeft(), rectangle.topRight(), rectangle.bottomRight(),
                               rectangle.bottomLeft()};
    for (int edge = 0; edge < 4; ++edge) {
        if (SegmentsIntersect(p1, p2, corners[edge], corners[(edge + 1) % 4]))
            return true;
    }
    // Needed for a segment that touches no edge, and for one lying along an edge without reaching
    // a corner, which the parallel case above does not count.
    return rectangle.contains(p1) && rectangle.contains(p2);
}

bool RectsIntersect(const QRect& a, const QRect& b)
{
    return a.normalized().intersects(b.normalized());
}

double Distance(QPoint p, QPoint q)
{
    const double dx = p.x() - q.x();
    const double dy = p.y() - q.y();
    return std::sqrt(dx * dx + dy * dy);
}

QRect CenterRect(const QRect& rectangle, int width, int height)
{
    // Twice the centre is halved first, then half the width taken off: left 10, width 11 and a new
    // width of 4 give 31 / 2 - 2 = 13.
    const int left = (rectangle.left() + rectangle.left() + rectangle.width()) / 2 - width / 2;
    const int top = (rectangle.top() + rectangle.top() + rectangle.height()) / 2 - height / 2;
    return QRect(left, top, width, height);
}

}  // namespace MFCUtil
