/*
 * Helpers for drawing graphs: fonts fitted to a character width, thin black lines, text placed by
 * its top edge, and the step and number format of axis labels. The line and text helpers save and
 * restore the painter, so a caller's pen, font and hints survive them.
 */
#include "ui/roomcorrection/GraphDrawing.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Tulme {

void CreateGraphFont(QFont& font, const char* face, int height, int width, int weight, bool italic)
{
    QFont made{QString::fromLatin1(face)};
    // Qt accepts only pixel sizes above 0.
    made.setPixelSize(std::max(height, 1));
    made.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    made.setItalic(italic);
    made.setStyleStrategy(QFont::PreferQuality);
    // The width is met by stretching the face's own average character width.
    const double natural = QFontMetricsF(made).averageCharWidth();
    // Stretch is a percentage: a natural width of 8 and a wanted 6 give 75. Beyond 50..200 the
    // width is only approached, and a width of 0 or less leaves the face unstretched.
    if (natural > 0.0 && width > 0)
        made.setStretch(std::clamp(int(std::lround(100.0 * width / natural)), 50, 200));
    font = made;
}

QFont MakeGraphFont(int height, int width, int weight)
{
    QFont font;
    CreateGraphFont(font, "Arial", std::clamp(height, 2, 14), std::clamp(width, 2, 8), weight, false);
    return font;
}

namespace {

void BlackLine(QPainter& painter, int x1, int y1, int x2, int y2)
{
    // A line without length must draw nothing, while drawLine would still set one pixel.
    if (x1 == x2 && y1 == y2)
        return;
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The line stops one pixel short of its end point.
    const int stepX = (x2 > x1) - (x2 < x1);
    const int stepY = (y2 > y1) - (y2 < y1);
    // Qt draws both end points, so x 10 to 20 is passed as 10 to 19, and 20 to 10 as 20 to 11.
    // Slanted lines keep their end point.
    if (x1 == x2 || y1 == y2)
        painter.drawLine(x1, y1, x2 - stepX, y2 - stepY);
    else
        painter.drawLine(x1, y1, x2, y2);
    painter.restore();
}

}  // namespace

void DrawHLine(QPainter& painter, int x1, int x2, int y)
{
    BlackLine(painter, x1, y, x2, y);
}

void DrawVLine(QPainter& painter, int x, int y1, int y2)
{
    BlackLine(painter, x, y1, x, y2);
}

void DrawLine(QPainter& painter, int x1, int y1, int x2, int y2)
{
    BlackLine(painter, x1, y1, x2, y2);
}

void DrawGraphText(QPainter& painter, const QFont& font, TextAlign alignment, int x, int y, const QString& text)
{
    painter.save();
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);
    double left = x;
    if (alignment == TextAlign::CentreTop)
        left -= width / 2.0;
    else if (alignment == TextAlign::RightTop)
        left -= width;
    // Qt places text by its baseline; adding the ascent makes y the top.
    painter.drawText(QPointF(left, y + metrics.ascent()), text);
    painter.restore();
}

TickStep ChooseTickStep(double range)
{
    TickStep tick;
    int q = 0;
    double m = range;
    // Scales the range towards 1..10 by 8, 4, 2 and 1 powers of ten, counted in decimals or q:
    // 5000 becomes 50, then 5, with q 3. A range of 0 stays 0 but still yields a positive step.
    if (m < 1.0) {
        if (m < 1e-7) {
            m *= 1e8;
            tick.decimals += 8;
        }
        if (m < 0.001) {
            m *= 1e4;
            tick.decimals += 4;
        }
        if (m < 0.1) {
            m *= 100.0;
            tick.decimals += 2;
        }
        if (m < 1.0) {
            m *= 10.0;
            tick.decimals += 1;
        }
    } else {
        if (m >= 1e8) {
            m /= 1e8;
            q += 8;
        }
        if (m >= 1e4) {
            m /= 1e4;
            q += 4;
        }
        if (m >= 100.0) {
            m /= 100.0;
            q += 2;
        }
        if (m >= 10.0) {
            m /= 10.0;
            q += 1;
        }
    }
    double factor = 1.0;
    // Small mantissas get finer steps so that enough of them fit: 1.5 holds six quarters, 3 holds
    // six halves, 5 holds five whole units.
    if (m < 2.0) {
        factor = 0.25;
        tick.subdivisions = 4;
    } else if (m < 4.0) {
        factor = 0.5;
        tick.subdivisions = 2;
    }
    tick.mantissa = m;
    tick.step = factor * std::pow(10.0, q) / std::pow(10.0, tick.decimals - 1);
    return tick;
}

QString FormatNumber(double value, int decimals)
{
    // The C library's rounding (half to even on exact halves), as the labels have always shown.
    char text[64];
    // A negative precision would count as omitted and print six decimals, hence the lower bound.
    // Text beyond 63 characters is cut.
    std::snprintf(text, sizeof text, "%-.*f", std::clamp(decimals, 0, 20), value);
    return QString::fromLatin1(text);
}

}  // namespace Tulme
