#include "ui/productspage/LineStrokes.h"

#include <QPainter>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <tuple>
#include <utility>

namespace {

// A pen at most one device pixel wide is drawn by stepping along each
// segment, and where a segment passes between two pixels the pixel taken
// depends on the direction of the step; a wider pen fills the outline of the
// line, the same either way.
bool DrawnTheSameBothWays(const QPainter& painter, int width)
{
    const QTransform m = painter.deviceTransform();
    const qreal scale = std::sqrt(std::max(m.m11() * m.m11() + m.m21() * m.m21(), m.m12() * m.m12() + m.m22() * m.m22()));
    return width * scale > 1;
}

// A line's points; in the one of its two directions that sorts first when a
// line found from either end is drawn the same, so that both have one key.
std::vector<std::pair<int, int>> KeyPoints(const std::vector<QPoint>& points, bool eitherWay)
{
    std::vector<std::pair<int, int>> forward;
    forward.reserve(points.size());
    for (const QPoint& point : points)
        forward.emplace_back(point.x(), point.y());
    if (!eitherWay)
        return forward;
    std::vector<std::pair<int, int>> backward(forward.rbegin(), forward.rend());
    return std::min(forward, backward);
}

}  // namespace

void LineStrokes::Add(const QColor& colour, int width, std::vector<QPoint> points, int layer)
{
    strokes.push_back({colour, width, std::move(points), layer});
}

void LineStrokes::Draw(QPainter& painter) const
{
    std::vector<std::size_t> order(strokes.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return strokes[a].layer < strokes[b].layer; });
    using Key = std::tuple<QRgb, int, std::vector<std::pair<int, int>>>;
    std::map<Key, std::size_t> last;
    for (const std::size_t i : order)
        last[Key(strokes[i].colour.rgba(), strokes[i].width,
                 KeyPoints(strokes[i].points, DrawnTheSameBothWays(painter, strokes[i].width)))] = i;
    std::vector<bool> drawn(strokes.size(), false);
    for (const auto& [key, index] : last)
        drawn[index] = true;
    for (const std::size_t i : order) {
        if (!drawn[i])
            continue;
        const Stroke& stroke = strokes[i];
        painter.setPen(QPen(stroke.colour, stroke.width));
        painter.drawPolyline(stroke.points.data(), static_cast<int>(stroke.points.size()));
    }
}
