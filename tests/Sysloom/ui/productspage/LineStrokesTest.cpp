// The diagram strokes a line that comes twice (once from each of its ends)
// only once: the picture is the one that stroking every line in its order
// gives, at every pixel ratio, where other lines cross between the two.

#include "ui/productspage/LineStrokes.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

namespace {

struct Line {
    QColor colour;
    int width;
    std::vector<QPoint> points;
};

QImage Blank(qreal ratio)
{
    QImage image(QSize(60, 40) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    return image;
}

QImage EachStroked(const std::vector<Line>& lines, qreal ratio)
{
    QImage image = Blank(ratio);
    QPainter painter(&image);
    for (const Line& line : lines) {
        painter.setPen(QPen(line.colour, line.width));
        painter.drawPolyline(line.points.data(), static_cast<int>(line.points.size()));
    }
    return image;
}

QImage Gathered(const std::vector<Line>& lines, qreal ratio)
{
    QImage image = Blank(ratio);
    QPainter painter(&image);
    LineStrokes strokes;
    for (const Line& line : lines)
        strokes.Add(line.colour, line.width, line.points);
    strokes.Draw(painter);
    return image;
}

std::vector<QPoint> Reversed(std::vector<QPoint> points)
{
    return {points.rbegin(), points.rend()};
}

}  // namespace

TEST(LineStrokesTest, ALineThatComesTwiceLeavesThePictureOfStrokingEachLine)
{
    // Anchor, stub, stub, anchor, as the diagram routes a line; the middle
    // segment is slanted and passes between pixels.
    const std::vector<QPoint> link{{2, 5}, {12, 5}, {45, 22}, {55, 22}};
    const std::vector<QPoint> backward{{10, 25}, {20, 25}, {0, 21}, {10, 21}};
    const std::vector<QPoint> across{{30, 2}, {30, 38}};
    const QColor blue(0, 0, 255), red(255, 0, 0);
    const struct Case {
        const char* what;
        std::vector<Line> lines;
    } cases[] = {
        {"from both ends, another line crossing between",
         {{blue, 1, link}, {red, 1, across}, {blue, 1, Reversed(link)}}},
        {"twice the same way, another line crossing between", {{blue, 1, link}, {red, 1, across}, {blue, 1, link}}},
        {"selected, from both ends", {{blue, 2, link}, {red, 1, across}, {blue, 2, Reversed(link)}}},
        // A thin pen takes other pixels where the line doubles back, drawn
        // the other way round.
        {"doubling back, from both ends",
         {{blue, 1, Reversed(backward)}, {red, 1, across}, {blue, 1, backward}}},
        {"selected, then unselected from its other end",
         {{blue, 2, link}, {red, 1, across}, {blue, 1, Reversed(link)}}},
    };
    for (const Case& test : cases)
        for (const qreal ratio : {1.0, 1.5, 2.0}) {
            const QImage expected = EachStroked(test.lines, ratio);
            EXPECT_TRUE(Gathered(test.lines, ratio) == expected) << test.what << " at pixel ratio " << ratio;
        }
}
