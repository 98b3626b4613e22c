/*
 * Draws a channel's curve, or a stack of curves in perspective, with axes, ticks and a cursor.
 * SetData comes first: it keeps the caller's pointer, so the values must outlive painting and
 * readouts, and it repairs the ranges that the drawing divides by. Axes, traces and cursor each
 * work out the plot rectangle anew from the client size, so a change to the perspective's sixths
 * and sevenths concerns all of them. MoveCursor stores a position in x units, which painting and
 * the readout turn back into an index through GetScale.
 */
#include "ui/roomcorrection/PlotGraph.h"

#include "ui/roomcorrection/GraphDrawing.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Tulme {

namespace {

// x and z labels and the readout are rounded to single precision first.
double Single(double v)
{
    return double(float(v));
}

// Trace counts from seconds, kept from falling a trace short by the binary
// fraction of 0.025.
int TraceAt(double seconds)
{
    return Trunc(seconds / CPlotGraph::traceTime + 1e-9);
}

}  // namespace

void CPlotGraph::RepairRange(Range& range)
{
    for (int axis = 0; axis < 6; axis += 2) {
        double& minimum = range[axis];
        double& maximum = range[axis + 1];
        // The negated comparison also catches a NaN maximum. A minimum of 0 gives 0 to 1, 20 gives
        // 20 to 40 and -5 gives -5 to 0.
        if (!(minimum < maximum))
            maximum = minimum == 0.0 ? minimum + 1.0 : minimum + std::fabs(minimum);
    }
}

void CPlotGraph::SetData(const double* newValues, int newPoints, int newTraces, int newFftSize, const Range& newView,
                         const Range& newData, int newKind, double newSampleRate, int newChannel)
{
    values = newValues;
    points = std::max(newPoints, 0);
    traces = std::max(newTraces, 0);
    fftSize = newFftSize;
    view = newView;
    data = newData;
    // kind indexes cursorShown, so it must stay within 0 to 2.
    kind = std::clamp(newKind, 0, 2);
    sampleRate = newSampleRate;
    channel = newChannel;
    for (int axis = 0; axis < 6; axis += 2) {
        if (data[axis] < data[axis + 1])
            continue;
        // An axis with empty data has its data range repaired and its view set to the same range,
        // whatever view was asked for: data of 3 to 3 gives 3 to 6 for both.
        Range one{};
        one[0] = data[axis];
        one[1] = data[axis + 1];
        RepairRange(one);
        data[axis + 1] = one[1];
        view[axis] = data[axis];
        view[axis + 1] = data[axis + 1];
    }
    // Axes with a good data range can still have an empty view.
    RepairRange(view);
}

double CPlotGraph::GetScale() const
{
    if (kind == TimePlot)
        return sampleRate;
    // An x value times this gives its index in a trace: a size of 4096 at 2048 samples per second
    // puts 100 Hz at bin 200. A rate of 0 gives 0, which the drawing and cursor code test for
    // before dividing.
    return sampleRate != 0.0 ? fftSize / sampleRate : 0.0;
}

QString CPlotGraph::GetXTitle() const
{
    return kind == TimePlot ? QStringLiteral("Time (sec)") : QStringLiteral("Frequency (Hz)");
}

QString CPlotGraph::GetYTitle() const
{
    return kind == TimePlot ? QStringLiteral("Amplitude ") : QStringLiteral("Level (dB)");
}

QString CPlotGraph::GetZTitle() const
{
    return QStringLiteral("Time (sec)");
}

// --- painting ---

void CPlotGraph::Paint(QPainter& painter, QSize client)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(QPoint(0, 0), client), background);
    const int W = client.width() - left - right;
    const int H = client.height() - top - bottom;
    if (W > 0 && H > 0) {
        DrawAxes(painter, client);
        if (values) {
            // The cursor goes beneath the traces, so filled waterfall curves cover it. DrawCursor
            // may also hide the cursor, which is why Paint is not const.
            DrawCursor(painter, client);
            DrawTraces(painter, client);
        }
    }
    painter.restore();
}

void CPlotGraph::DrawAxes(QPainter& painter, QSize client) const
{
    if (traces == 0)
        return;
    const int CW = client.width();
    const int CH = client.height();
    const int W = CW - left - right;
    const int H = CH - top - bottom;
    // A single trace gets a flat frame over the whole plot area, more than one the perspective
    // box.
    if (traces == 1) {
        const Box plot{left, top, CW - right, CH - bottom};
        DrawHLine(painter, plot.left, plot.right + 1, plot.top);
        DrawHLine(painter, plot.left, plot.right + 1, plot.bottom);
        DrawVLine(painter, plot.left, plot.top, plot.bottom + 1);
        DrawVLine(painter, plot.right, plot.top, plot.bottom + 1);
        DrawYAxis(painter, plot, 0, 0);
        DrawXAxis(painter, plot, 0, 0);
        return;
    }
    // The back panel takes the right 5/6 of the width and the upper 5/7 of the height, the rest
    // being depth. A plot area of 600 by 350 gives dx 100 and a panel 250 high.
    const int dx = Round(W / 6.0);
    const int r = Round(5.0 * H / 7.0);
    const Box panel{left + dx, top, CW - right, top + r};
    DrawHLine(painter, panel.left, panel.right + 1, panel.top);
    DrawHLine(painter, panel.left, panel.right + 1, panel.bottom);
    DrawVLine(painter, panel.left, panel.top, panel.bottom + 1);
    DrawVLine(painter, panel.right, panel.top, panel.bottom + 1);
    // The left wall and the floor.
    DrawLine(painter, left + dx, top, left, CH - bottom - r);
    DrawVLine(painter, left, CH - bottom - r, CH - bottom);
    DrawLine(painter, left, CH - bottom, left + dx, top + r);
    DrawLine(painter, CW - right, top + r, CW - right - dx, CH - bottom);
    DrawHLine(painter, CW - right - dx, left, CH - bottom);
    // Recovers the depth from the panel's size, 2/5 of its height and 1/5 of its width: a panel of
    // 500 by 250 gives 100 for both.
    const int depthY = Round(panel.Height() * (2.0 / 7.0) / (5.0 / 7.0));
    const int depthX = Round(panel.Width() * (1.0 / 6.0) / (5.0 / 6.0));
    DrawYAxis(painter, panel, depthY, depthX);
    DrawXAxis(painter, panel, depthY, depthX);
    DrawZAxis(painter, client);
}

std::vector<CPlotGraph::YTick> CPlotGraph::YTicks(const Box& box) const
{
    std::vector<YTick> ticks;
    const int h = box.Height();
    const double yMin = view[YMin];
    const double yMax = view[YMax];
    const double R = yMax - yMin;
    if (h <= 0 || !(R > 0.0))
        return ticks;
    const double k = h / R;
    // With zero inside the range the ticks count outward from it, so 0 itself gets a label. For
    // -20 to 10 on a height of 300, zero lies 100 pixels below the top and each unit takes 10
    // pixels.
    if (yMin < 0.0 && yMax > 0.0) {
        const int zero = box.top + Trunc(h * yMax / R);
        const TickStep tick = ChooseTickStep(std::max(std::fabs(yMin), std::fabs(yMax)));
        for (int i = 0; i <= Trunc(yMax / tick.step); ++i)
            ticks.push_back({zero - Trunc(i * tick.step * k), FormatNumber(i * tick.step, tick.decimals)});
        // Starts at 1 because the loop above has already placed zero.
        for (int j = 1; j <= std::abs(Trunc(yMin / tick.step)); ++j)
            ticks.push_back({zero + Trunc(j * tick.step * k), FormatNumber(-j * tick.step, tick.decimals)});
    } else {
        // Otherwise the ticks count up from the minimum, which is itself the first label.
        const TickStep tick = ChooseTickStep(R);
        for (int i = 0; i <= Trunc(R / tick.step); ++i)
            ticks.push_back({box.bottom - Trunc(i * tick.step * k), FormatNumber(yMin + i * tick.step, tick.decimals)});
    }
    return ticks;
}

QStringList CPlotGraph::YAxisLabels(int height) const
{
    QStringList labels;
    // YTicks uses only the height, so the width of 100 has no effect.
    for (const YTick& tick : YTicks(Box{0, 0, 100, height}))
        labels << tick.label;
    return labels;
}

void CPlotGraph::DrawYAxis(QPainter& painter, const Box& box, int dy, int dx) const
{
    const int h = box.Height();
    const QFont font = MakeGraphFont(h / 15, box.Width() / 20);
    const int half = Trunc(std::clamp(h / 15, 2, 14) * 0.5);
    const std::vector<YTick> ticks = YTicks(box);
    if (ticks.empty())
        return;
    const int labelX = 40;
    for (const YTick& tick : ticks) {
        DrawHLine(painter, box.left, box.right, tick.y);
        if (kind == Waterfall)
            DrawLine(painter, box.left - dx, tick.y + dy, box.left, tick.y);
        // Labels stand at the front end of the wall's line, dy below the tick on the panel; in a
        // flat graph dy is 0.
        DrawGraphText(painter, font, TextAlign::CentreTop, labelX, tick.y + dy - half - 2, tick.label);
    }
    // Must choose the step as YTicks does, or the two end labels could show other decimals than
    // the ticks between them.
    const int decimals = [&] {
        const double yMin = view[YMin], yMax = view[YMax];
        return yMin < 0.0 && yMax > 0.0 ? ChooseTickStep(std::max(std::fabs(yMin), std::fabs(yMax))).decimals
                                        : ChooseTickStep(yMax - yMin).decimals;
    }();
    // Both ends of the range are labelled even where no tick falls on them.
    DrawGraphText(painter, font, TextAlign::CentreTop, labelX, box.top + dy - half - 2,
                  FormatNumber(view[YMax], decimals));
    DrawGraphText(painter, font, TextAlign::CentreTop, labelX, box.bottom + dy - half - 2,
                  FormatNumber(view[YMin], decimals));
    const int titleY = kind == Waterfall ? box.top + dy - 40 : box.top - 30;
    DrawGraphText(painter, font, TextAlign::LeftTop, 25, titleY, GetYTitle());
}

QStringList CPlotGraph::XAxisLabels() const
{
    QStringList labels;
    const double R = view[XMax] - view[XMin];
    if (!(R > 0.0))
        return labels;
    const TickStep tick = ChooseTickStep(R);
    const int n = tick.Count() + 1;
    for (int i = 0; i < n; ++i)
        labels << FormatNumber(Single(view[XMin] + i * tick.step), tick.decimals);
    return labels;
}

void CPlotGraph::DrawXAxis(QPainter& painter, const Box& box, int dy, int dx) const
{
    const int w = box.Width();
    const QFont font = MakeGraphFont(box.Height() / 15, w / 20);
    const double R = view[XMax] - view[XMin];
    if (!(R > 0.0))
        return;
    const TickStep tick = ChooseTickStep(R);
    const QStringList labels = XAxisLabels();
    // The first label belongs to the box's own left edge, so it needs no grid line.
    DrawGraphText(painter, font, TextAlign::CentreTop, box.left - dx, box.bottom + dy + 7, labels.value(0));
    for (int i = 1; i < labels.size(); ++i) {
        // Computed afresh from i, so truncation does not add up from tick to tick.
        const int x = box.left + Trunc(i * w * tick.step / R);
        DrawVLine(painter, x, box.top, box.bottom);
        if (kind == Waterfall)
            DrawLine(painter, x, box.bottom, x - dx, box.bottom + dy);
        DrawGraphText(painter, font, TextAlign::CentreTop, x - dx, box.bottom + dy + 7, labels[i]);
    }
    // 70 is the left margin. The floor's front edge starts there too and is as wide as the panel,
    // so the title is centred in both layouts.
    DrawGraphText(painter, font, TextAlign::CentreTop, Trunc(w * 0.5 + 70), box.bottom + dy + 21, GetXTitle());
}

QStringList CPlotGraph::ZAxisLabels() const
{
    QStringList labels;
    const double R = view[ZMax] - view[ZMin];
    if (!(R > 0.0))
        return labels;
    const TickStep tick = ChooseTickStep(R);
    // DrawZAxis spreads the depth over this same product, so labels and lines agree only while
    // both compute it alike.
    const double l = tick.subdivisions * tick.mantissa;
    for (int i = 0; i <= Trunc(l); ++i)
        labels << FormatNumber(Single(view[ZMin] + i * tick.step), tick.decimals + 1);
    return labels;
}

void CPlotGraph::DrawZAxis(QPainter& painter, QSize client) const
{
    const int CW = client.width();
    const int CH = client.height();
    const int W = CW - left - right;
    const int H = CH - top - bottom;
    const int dx = Round(W / 6.0);
    const int dy = Round(H * 2.0 / 7.0);
    // The lower edge of the back panel, where the floor begins.
    const int y0 = CH - bottom - dy;
    const QFont font = MakeGraphFont((H - dy) / 15, (W - dx) / 20);
    const double R = view[ZMax] - view[ZMin];
    if (!(R > 0.0))
        return;
    const TickStep tick = ChooseTickStep(R);
    const double l = tick.subdivisions * tick.mantissa;
    const QStringList labels = ZAxisLabels();
    DrawGraphText(painter, font, TextAlign::LeftTop, CW - right + 12, y0 - 6, labels.value(0));
    for (int i = 1; i < labels.size(); ++i) {
        // Later times lie further left and down, towards the viewer: with dx 100, dy 100 and l 5,
        // label 2 moves 40 pixels each way.
        const int u = Trunc(i * dx / l);
        const int v = Trunc(i * dy / l);
        DrawVLine(painter, left + dx - u, top + v, y0 + v);
        DrawLine(painter, left + dx - u, y0 + v, CW - right - u, y0 + v);
        DrawGraphText(painter, font, TextAlign::LeftTop, CW - right - u + 12, y0 + v - 6, labels[i]);
    }
    DrawGraphText(painter, font, TextAlign::LeftTop, CW - right - dx + Trunc(0.6 * dx), y0 + Trunc(0.85 * dy),
                  GetZTitle());
}

// --- traces ---

int CPlotGraph::TraceRange::ShiftX(int trace) const
{
    // Each part is truncated by itself, so the shift can differ by a pixel from truncating the
    // difference: with px 5.5 and zeroTrace 3, trace 4 moves 22 - 16 = 6, not 5.
    return Trunc(trace * px) + Trunc(-zeroTrace * px);
}

int CPlotGraph::TraceRange::ShiftY(int trace) const
{
    return Trunc(trace * py) + Trunc(-zeroTrace * py);
}

CPlotGraph::TraceRange CPlotGraph::GetTraceRange(QSize client) const
{
    TraceRange range;
    if (kind != Waterfall) {
        range.end = traces;
        return range;
    }
    range.first = TraceAt(view[ZMin]);
    range.end = TraceAt(view[ZMax]);
    range.zeroTrace = range.first;
    if (range.end > range.first) {
        const int Dx = Round((client.width() - 140) / 6.0);
        const int Dy = Round((client.height() - 100) * 2.0 / 7.0);
        // A view of 0 to 0.5 s runs from trace 0 up to, not including, 20; a Dx of 100 then gives
        // 5 pixels per trace.
        range.px = double(Dx) / (range.end - range.first);
        range.py = double(Dy) / (range.end - range.first);
    } else {
        // A view shorter than one trace: that one trace, on the back panel.
        range.end = range.first + 1;
    }
    // Clamped only after the spacing and zeroTrace are set, so when the data ends early the
    // remaining traces keep their places and do not spread out.
    range.first = std::clamp(range.first, 0, traces);
    range.end = std::clamp(range.end, 0, traces);
    return range;
}

void CPlotGraph::DrawTraces(QPainter& painter, QSize client) const
{
    const int CW = client.width();
    const int CH = client.height();
    Box curve{left, top, CW - right, CH - bottom};
    // Waterfall curves are laid out on the back panel first, then shifted trace by trace.
    if (kind == Waterfall) {
        curve.left = left + Round((CW - 140) / 6.0);
        curve.bottom = CH - bottom - Round((CH - 100) * 2.0 / 7.0);
    }
    const int wc = curve.Width();
    const int hc = curve.Height();
    const double yRange = view[YMax] - view[YMin];
    if (wc <= 0 || hc <= 0 || !(yRange > 0.0) || points <= 0)
        return;
    const double g = GetScale();
    const double k = hc / yRange;
    // Values per pixel column, which picks the drawing method below: 1200 values over 600 columns
    // give 2.
    const double spp = (view[XMax] - view[XMin]) * g / wc;
    // Also catches a scale of 0, so E / g below cannot divide by zero.
    if (!(spp > 0.0))
        return;
    const auto pixel = [&](double v) { return curve.top + Trunc(k * view[YMax]) - Trunc(v * k); };
    const double dataLow = data[XMin];
    const double dataHigh = data[XMax];

    QPen pen(curveColour, 1);
    painter.save();
    painter.setPen(pen);
    // The white fill lets each waterfall curve hide those behind it, which works only because the
    // loop runs from the back to the front.
    painter.setBrush(Qt::white);
    const TraceRange range = GetTraceRange(client);
    QPolygon polygon;
    for (int e = range.first; e < range.end; ++e) {
        // Widened before multiplying, so a large offset does not overflow int.
        const double* trace = values + std::size_t(e) * std::size_t(points);
        const int shiftX = kind == Waterfall ? range.ShiftX(e) : 0;
        const int shiftY = kind == Waterfall ? range.ShiftY(e) : 0;
        polygon.clear();
        // With at least one value per column, each column spans its lowest to highest value, so a
        // narrow peak is not lost between columns.
        if (spp >= 1.0) {
            for (int t = 0; t < wc; ++t) {
                const double E = t * spp + g * view[XMin];
                if (!(E >= 0.0 && E < points))
                    continue;
                const double x = E / g;
                if (x < dataLow || x > dataHigh)
                    continue;
                const int from = Trunc(E);
                // Covers at least the value at from and stops at the trace's end: E 10.5 with spp
                // 2.5 takes values 10 to 12.
                const int to = std::clamp(Trunc(E + spp), from + 1, points);
                double low = trace[from];
                double high = trace[from];
                for (int i = from + 1; i < to; ++i) {
                    low = std::min(low, trace[i]);
                    high = std::max(high, trace[i]);
                }
                low = std::clamp(low, view[YMin], view[YMax]);
                high = std::clamp(high, view[YMin], view[YMax]);
                // Kept a pixel inside the box, so a clipped curve does not paint over the frame.
                const int highY = std::max(pixel(high), curve.top + 1);
                const int lowY = std::min(pixel(low), curve.bottom - 1);
                polygon << QPoint(curve.left + t - shiftX, highY + shiftY)
                        << QPoint(curve.left + t - shiftX, lowY + shiftY);
            }
        } else {
            // With fewer values than columns, each value is one vertex. f is how far past a value
            // the view begins: with a 10.5 and spp 0.25, value 11 lands (1 - 0.5) / 0.25 = 2
            // pixels from the left edge.
            const double a = g * view[XMin];
            const int n = Trunc(g * view[XMax]) - Trunc(a);
            const double f = a - Trunc(a);
            for (int j = 0; j <= n; ++j) {
                const int index = Trunc(a) + j;
                const int x = curve.left + Trunc((j - f) / spp);
                // Index 0 and values at or left of the left edge get no vertex, so the line starts
                // at the first value inside.
                if (x <= curve.left || x > curve.right || index < 1 || index >= points)
                    continue;
                const int y = std::clamp(pixel(trace[index]), curve.top + 1, curve.bottom - 1);
                polygon << QPoint(x - shiftX, y + shiftY);
            }
        }
        if (polygon.isEmpty())
            continue;
        if (kind == Waterfall) {
            // Closes the curve down to this trace's own floor line, so the fill covers the area
            // beneath it.
            const int baseY = curve.bottom + shiftY - 1;
            polygon.prepend(QPoint(polygon.first().x(), baseY));
            polygon.append(QPoint(polygon.last().x(), baseY));
            painter.drawPolygon(polygon);
        } else {
            painter.drawPolyline(polygon);
        }
    }
    painter.restore();
}

// --- the cursor ---

int CPlotGraph::TraceOffset() const
{
    // The cursor reads the view's first trace only when the data's time range covers the view: a
    // view starting 0.1 s into data of 1000 points per trace gives 4 x 1000 = 4000.
    if (kind == Waterfall && data[ZMin] <= view[ZMin] && data[ZMax] >= view[ZMax])
        return TraceAt(view[ZMin] - data[ZMin]) * points;
    return 0;
}

int CPlotGraph::CursorIndex() const
{
    return Trunc(TraceOffset() + GetScale() * cursor);
}

void CPlotGraph::MoveCursor(int x, QSize client)
{
    const int CW = client.width();
    const int W = CW - left - right;
    if (W < 1 || client.height() <= top + bottom)
        return;
    // Set before the column is checked, so a column outside the plot shows the cursor at its old
    // position.
    cursorShown[kind] = true;
    const int d = kind == Waterfall ? Round(W / 6.0) : 0;
    const double g = GetScale();
    if (W == d || std::fabs(g) < 1e-8) {
        cursorShown[kind] = false;
        return;
    }
    if (x < left + d || x > CW - right)
        return;
    const int o = TraceOffset();
    // Works in indexes so that the clamp can hold the position to one trace. In a flat plot 600
    // wide showing 0 to 2 s, column 370 gives 300 x 2 / 600 = 1 s.
    double p = o + g * (view[XMin] + (x - d - left) * (view[XMax] - view[XMin]) / (W - d));
    p = std::clamp(p, double(o), double(o + points - 1));
    cursor = (p - o) / g;
}

bool CPlotGraph::HitPlotArea(int x, QSize client) const
{
    const int W = client.width() - left - right;
    const int from = left + (kind == Waterfall ? Round(W / 6.0) : 0);
    return x >= from && x < client.width() - right;
}

int CPlotGraph::GetCursorX(QSize client) const
{
    const int W = client.width() - left - right;
    const int d = kind == Waterfall ? Round(W / 6.0) : 0;
    const double R = view[XMax] - view[XMin];
    if (std::fabs(GetScale() * R) < 1e-8)
        return -10000;
    // The reverse of MoveCursor: 1 s in that view gives column 70 + 300 = 370.
    return left + d + Trunc((cursor - view[XMin]) / R * (W - d));
}

CPlotGraph::Readout CPlotGraph::GetReadout() const
{
    Readout readout;
    if (!cursorShown[kind] || !values)
        return readout;
    const int m = CursorIndex();
    const int o = TraceOffset();
    // The bounds must hold before values[m] is read. Unlike DrawCursor, a failure here leaves
    // cursorShown unchanged.
    if (m < o || m >= o + points || std::fabs(GetScale() * (view[XMax] - view[XMin])) < 1e-8)
        return readout;
    readout.x = FormatNumber(Single(cursor), kind == TimePlot ? 3 : 1);
    readout.xUnit = kind == TimePlot ? QStringLiteral("(sec)") : QStringLiteral("(Hz)");
    readout.y = FormatNumber(Single(values[m]), kind == TimePlot ? 6 : 4);
    readout.yUnit = kind == TimePlot ? QString() : QStringLiteral("(dB)");
    return readout;
}

void CPlotGraph::DrawCursor(QPainter& painter, QSize client)
{
    if (!cursorShown[kind])
        return;
    const int CW = client.width();
    const int CH = client.height();
    const int W = CW - left - right;
    const int H = CH - top - bottom;
    const double R = view[XMax] - view[XMin];
    if (std::fabs(GetScale() * R) < 1e-8) {
        cursorShown[kind] = false;
        return;
    }
    const int m = CursorIndex();
    const int o = TraceOffset();
    // After new data the old position may lie outside the trace; the cursor then stays hidden for
    // this kind until MoveCursor shows it again.
    if (m < o || m >= o + points) {
        cursorShown[kind] = false;
        return;
    }
    const int d = kind == Waterfall ? Round(W / 6.0) : 0;
    const int X = left + d + Trunc((cursor - view[XMin]) / R * (W - d));
    painter.save();
    painter.setPen(QPen(cursorColour, 1));
    if (kind == Waterfall) {
        const int panelBottom = CH - bottom - Round(H * 2.0 / 7.0);
        painter.drawLine(X, top, X, panelBottom);
        // Across the floor the cursor follows the depth, d to the left by the front edge.
        painter.drawLine(X, panelBottom, X - d, CH - bottom);
    } else {
        painter.drawLine(X, top, X, CH - bottom);
    }
    painter.restore();

    QFont font;
    CreateGraphFont(font, "Arial", std::clamp(H / 36, 2, 14) + 3, std::clamp(W / 48, 2, 8) + 1, 400, false);
    const Readout readout = GetReadout();
    // Values end left of their units, both lines fitting in the top margin: a client 740 wide puts
    // the value's right edge at 740 - 40 - 25 = 675.
    const int valueX = CW - Trunc(W / 15.0) - 25;
    DrawGraphText(painter, font, TextAlign::RightTop, valueX, 1, readout.x);
    DrawGraphText(painter, font, TextAlign::RightTop, CW - 10, 1, readout.xUnit);
    DrawGraphText(painter, font, TextAlign::RightTop, valueX, 17, readout.y);
    DrawGraphText(painter, font, TextAlign::RightTop, CW - 10, 17, readout.yUnit);
}

}  // namespace Tulme
