#pragma once

// The diagram's lines of one drawing, gathered before they are stroked: layer
// by layer, the lowest first, each layer's lines in the order they came. A
// line is found from both of its ends, so most come twice; a line that comes
// again with the same pen and the same pixels is stroked once, at its last
// place in the order, which leaves every pixel as stroking both would: the
// later stroke covers the same pixels in the same colour.

#include <QColor>
#include <QPoint>

#include <vector>

class QPainter;

class LineStrokes {
public:
    void Add(const QColor& colour, int width, std::vector<QPoint> points, int layer = 0);
    void Draw(QPainter& painter) const;

private:
    struct Stroke {
        QColor colour;
        int width;
        std::vector<QPoint> points;
        int layer;
    };
    std::vector<Stroke> strokes;
};
