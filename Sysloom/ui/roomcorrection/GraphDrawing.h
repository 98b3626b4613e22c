#pragma once

// The small drawing routines room correction's graphs share: graph fonts made
// from a pixel height and width, black lines and texts aligned at a point, and
// the choice of tick steps for an axis. Coordinates are device-independent
// pixels; the painter may stand for a screen at any pixel ratio or for paper.

#include <QFont>
#include <QString>

#include <cmath>

class QPainter;

namespace Tulme {

// Whole pixels from a value: cut toward zero, and rounded as trunc(v + 0.5).
inline int Trunc(double v)
{
    return int(std::trunc(v));
}
inline int Round(double v)
{
    return Trunc(v + 0.5);
}

// Replaces the font by one of the face with the cell height and average
// character width in pixels.
void CreateGraphFont(QFont& font, const char* face, int height, int width, int weight, bool italic);
// "Arial", normal weight unless given, the height clamped to 2..14 and the
// width to 2..8 first.
QFont MakeGraphFont(int height, int width, int weight = 400);

// Black lines; the last point is not drawn.
void DrawHLine(QPainter& painter, int x1, int x2, int y);
void DrawVLine(QPainter& painter, int x, int y1, int y2);
void DrawLine(QPainter& painter, int x1, int y1, int x2, int y2);

enum class TextAlign { LeftTop, CentreTop, RightTop };
// The text's top edge at y, its left edge, centre or right edge at x.
void DrawGraphText(QPainter& painter, const QFont& font, TextAlign alignment, int x, int y, const QString& text);

// The tick step of an axis over a positive range: step = factor x 10^q /
// 10^(decimals - 1) with the factor 0.25, 0.5 or 1 by the range's mantissa.
struct TickStep {
    double step = 1.0;
    int decimals = 1;      // of the labels
    int subdivisions = 1;  // steps per decade unit: 4, 2 or 1
    double mantissa = 1.0; // the range scaled into [1, 10)
    // The whole steps within the range.
    int Count() const { return int(subdivisions * mantissa); }
};
TickStep ChooseTickStep(double range);

// "%-.*f" of the value.
QString FormatNumber(double value, int decimals);

}  // namespace Tulme
