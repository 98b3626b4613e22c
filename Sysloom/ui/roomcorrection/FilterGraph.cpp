/*
 * Translates between filters and pixels in both directions: it lays out and paints the graph,
 * finds which part of a filter a point touches, and turns a dragged position back into filter
 * values. The constructor derives the scales from the client size, and the same mapping serves
 * drawing, hit testing and dragging. PlotRect gives the box that HitTest tests and Paint draws.
 * The drag methods report whether the filter changed, and those for gain and width store through
 * TakeWhenValid.
 */
#include "ui/roomcorrection/FilterGraph.h"

#include "roomcorrection/Biquad.h"
#include "ui/roomcorrection/FilterLimits.h"
#include "ui/roomcorrection/GraphDrawing.h"

#include <QPainter>
#include <QPoint>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace Tulme {

const QColor CFilterGraph::gridColour(187, 187, 187);
const QColor CFilterGraph::selectedColour(255, 0, 0);
const QColor CFilterGraph::handleColour(128, 0, 0);
const QColor CFilterGraph::responseColour(0, 0, 255);
const QColor CFilterGraph::cornerColour(153, 153, 153);

// The height covers 24 dB, from +4 at the top to -20 at the bottom, so the 0 dB row y0 lies a
// sixth of the way down. With H = 240, ys is 10 and y0 is margin + 40. W and H must be initialised
// before the members computed from them.
CFilterGraph::CFilterGraph(QSize client)
    : client(client), W(client.width() - 2 * margin), H(client.height() - 2 * margin),
      y0(margin + Trunc(H / 6.0)), xs(double(W) / highestHertz), ys(H / 24.0)
{
}

int CFilterGraph::ColumnOf(double hertz) const
{
    return margin + Trunc(hertz * xs);
}

int CFilterGraph::RowOf(double dB) const
{
    return Trunc(y0 - dB * ys);
}

CFilterGraph::HandleRect CFilterGraph::PlotRect(const CBiquad& filter) const
{
    HandleRect rect;
    const double Fc = filter.Fc;
    const double Fp = filter.Fp;
    // k places the edges at Fc / k and Fc * k, so that they lie Fp apart with Fc as their
    // geometric mean. For Fc = 20 and Fp = 9 the root is 41, k is 1.25 and the edges are 16 and 25
    // Hz. A zero Fc would divide by zero and takes the branch below.
    const double k = Fc != 0.0 ? (std::sqrt(Fp * Fp + 4.0 * Fc * Fc) + Fp) / (2.0 * Fc) : 0.0;
    if (Fc == 0.0 || std::fabs(k) < 0.001) {
        // A band centred on its frequency.
        const double xc = margin + Fc * xs;
        rect.left = Round(xc - Fp * 0.5 * xs);
        rect.right = Round(xc + Fp * 0.5 * xs);
    } else {
        rect.left = Round(xs * Fc / k + margin);
        rect.right = Round(margin + k * Fc * xs);
    }
    rect.top = y0;
    rect.bottom = y0 + Round(std::fabs(filter.G * ys));
    rect.left = std::max(rect.left, margin);
    rect.right = std::min(rect.right, client.width() - margin);
    rect.bottom = std::min(rect.bottom, client.height() - margin);
    return rect;
}

int CFilterGraph::FrequencyAtX(int x) const
{
    const double perHertz = (client.width() - 2.0 * margin) / highestHertz;
    // A graph with no width yields the lowest frequency instead of a division by zero.
    if (!(perHertz > 0.0))
        return FilterLimits::lowestFrequency;
    return std::clamp(Trunc((x - margin) / perHertz + 0.5), FilterLimits::lowestFrequency,
                      FilterLimits::highestFrequency);
}

CFilterGraph::Hit CFilterGraph::HitTest(const QPoint& point, const std::vector<CBiquad*>& shown) const
{
    const int x = point.x();
    const int y = point.y();
    // The first filter that matches wins, and its edges are tried before its bottom and inside,
    // since those areas overlap. An edge can be grabbed over four pixels: for left = 100, x from
    // 98 to 101.
    for (CBiquad* filter : shown) {
        const HandleRect r = PlotRect(*filter);
        const bool rows = y >= r.top - 2 && y < r.bottom + 2;
        if (x >= r.left - 2 && x < r.left + 2 && rows)
            return {LeftEdge, filter};
        if (x >= r.right - 2 && x < r.right + 2 && rows)
            return {RightEdge, filter};
        if (x >= r.left - 2 && x < r.right + 2 && y >= r.bottom - 2 && y < r.bottom + 2)
            return {Bottom, filter};
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return {Inside, filter};
    }
    const double perHertz = (client.width() - 2.0 * margin) / highestHertz;
    if (perHertz > 0.0) {
        const int f = Trunc((x - margin) / perHertz + 0.5);
        // Reached only when no box was hit: the centre line answers at any height, within 2 Hz of
        // Fc.
        for (CBiquad* filter : shown)
            if (std::abs(f - filter->Fc) < 3)
                return {CentreLine, filter};
    }
    return {};
}

bool CFilterGraph::DragCentre(CBiquad& filter, int hertz)
{
    hertz = std::clamp(hertz, FilterLimits::lowestFrequency, FilterLimits::highestFrequency);
    if (hertz == filter.Fc)
        return false;
    filter.Fc = hertz;
    return true;
}

bool CFilterGraph::TakeWhenValid(CBiquad& filter, double G, double Fp)
{
    // Fr and Fe are Fp narrowed and widened by half the gain each, and both must come to 1 to 255
    // tenths of a hertz. G = -20 with Fp = 8 gives 25 and 252 and is taken; Fp = 10 gives 316 for
    // Fe and is refused. Written as !(Fe >= Fr), the test also turns away a NaN.
    const double Fr = Fp * std::pow(10.0, G / 40.0);
    const double Fe = Fp * std::pow(10.0, -G / 40.0);
    const auto tenths = [](double hertz) { return Trunc(10.0 * hertz); };
    if (!(Fe >= Fr) || tenths(Fr) < 1 || tenths(Fr) > 255 || tenths(Fe) < 1 || tenths(Fe) > 255)
        return false;
    if (G == filter.G && Fp == filter.Fp)
        return false;
    FilterLimits::Store(filter, G, Fp);
    return true;
}

bool CFilterGraph::DragBottom(CBiquad& filter, int y) const
{
    if (!(ys > 0.0))
        return false;
    double G = (y0 - y) / ys;
    // Rounded up to a tenth, towards zero, so the gain stays inside the limit: -12.34 becomes
    // -12.3.
    const double lowest = std::ceil(10.0 * FilterLimits::LowestGain(filter.Fp)) / 10.0;
    G = std::min(std::max(G, lowest), 0.0);
    return TakeWhenValid(filter, G, filter.Fp);
}

bool CFilterGraph::DragEdge(CBiquad& filter, int x) const
{
    if (!(xs > 0.0))
        return false;
    const double f = (x - margin) / xs;
    const double Fc = filter.Fc;
    double B = std::fabs(2.0 * (f - Fc));
    // Inverts PlotRect: the other edge lies at Fc * Fc / f, so with Fc = 20 a drag to 25 or to 16
    // gives 9 Hz either way. At the margin f is zero, and the symmetric width set above is kept.
    if (std::fabs(double(x - margin)) > 1e-8 && std::fabs(Fc / f) > 0.001)
        B = std::fabs(Fc * Fc / f - f);
    B = std::min(B, std::floor(10.0 * FilterLimits::HighestWidth(filter.G)) / 10.0);
    B = std::max(B, std::ceil(10.0 * FilterLimits::LowestWidth(filter.G)) / 10.0);
    return TakeWhenValid(filter, filter.G, B);
}

void CFilterGraph::Paint(QPainter& painter, const std::vector<CBiquad*>& shown, const CBiquad* selected,
                         const QString& title, const std::vector<double>* response) const
{
    const int CW = client.width();
    const int CH = client.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(0, 0, CW, CH), Qt::white);
    if (W <= 0 || H <= 0) {
        painter.restore();
        return;
    }
    painter.setPen(QPen(gridColour, 1));
    for (int f = 0; f <= 250; f += 10) {
        for (int g = 4; g >= -20; g -= 2) {
            const int x = ColumnOf(f);
            const int y = RowOf(g);
            painter.drawLine(x - 2, y, x + 2, y);
            painter.drawLine(x, y - 2, x, y + 2);
        }
    }
    DrawHLine(painter, margin, margin + W, CH - margin);
    painter.setPen(Qt::black);
    const int height = std::clamp(H / 15, 2, 14);
    const int width = std::clamp(W / 20, 2, 8);
    const QFont font = MakeGraphFont(height, width);
    QFont small;
    CreateGraphFont(small, "Arial", std::max(height - 1, 1), std::max(width - 2, 1), 400, false);
    DrawGraphText(painter, font, TextAlign::CentreTop, CW / 2, CH - 20, QStringLiteral("Frequency (Hz)"));
    for (int f = 0; f <= 240; f += 20)
        DrawGraphText(painter, small, TextAlign::CentreTop, ColumnOf(f), CH - 35, QString::asprintf("%.f", double(f)));
    DrawVLine(painter, margin, margin, CH - margin);
    DrawGraphText(painter, font, TextAlign::LeftTop, 5, 20, QStringLiteral("dB"));
    for (int g = 4; g >= -20; g -= 2)
        DrawGraphText(painter, small, TextAlign::RightTop, 32, RowOf(g) - 6, QString::asprintf("%.f", double(g)));

    painter.setPen(QPen(cornerColour, 1));
    const QPolygon corner({QPoint(CW - 5, 15), QPoint(CW - 5, 5), QPoint(CW - 10, 15), QPoint(CW - 10, 5),
                           QPoint(CW - 17, 20)});
    painter.drawPolyline(corner);

    QFont bold;
    CreateGraphFont(bold, "Arial", height + 1, width, 700, false);
    painter.setPen(Qt::black);
    DrawGraphText(painter, bold, TextAlign::CentreTop, CW / 2, 12, title);

    painter.setBrush(Qt::NoBrush);
    for (const CBiquad* filter : shown) {
        painter.setPen(QPen(filter == selected ? selectedColour : handleColour, 1));
        const HandleRect r = PlotRect(*filter);
        const int x = ColumnOf(filter->Fc);
        painter.drawLine(x, margin, x, r.top);
        painter.drawLine(x, r.bottom, x, CH - margin);
        painter.drawRect(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
    }

    if (response && !response->empty()) {
        painter.setPen(QPen(responseColour, 1));
        QPolygon curve;
        curve << QPoint(margin, y0);
        const int count = std::min(W, int(response->size()));
        for (int i = 0; i < count; ++i) {
            // The response is a linear factor per pixel column; the floor keeps log10 away from
            // zero. A value of 0.5 is about -6 dB, so with ys = 10 the point lies 60 pixels below
            // y0.
            const double value = std::max((*response)[std::size_t(i)], 1e-12);
            curve << QPoint(margin + i, std::min(y0 - Trunc(std::log10(value) * ys * 20.0), CH - margin));
        }
        painter.drawPolyline(curve);
    }
    painter.restore();
}

}  // namespace Tulme
