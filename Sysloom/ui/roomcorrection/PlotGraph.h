#pragma once

// One graph of a measurement's channel as it is drawn: the impulse response
// (kind 0), the low-frequency response (kind 1) or the waterfall of decaying
// spectra (kind 2), with axes and automatically chosen ticks, the curve or the
// stack of curves in perspective, and a cursor on the x axis with a two-line
// readout. It draws through any painter into a client rectangle of the given
// size, so a window, a picture and a printout look the same. The values are
// the caller's (not copied); trace e starts at value e x points.

#include <QColor>
#include <QSize>
#include <QString>

#include <array>

class QPainter;

namespace Tulme {

class CPlotGraph {
public:
    enum Kind : int { TimePlot = 0, FrequencyResponse = 1, Waterfall = 2 };
    // Indexes of a range: x, y and z minimum and maximum.
    enum : int { XMin = 0, XMax, YMin, YMax, ZMin, ZMax };
    using Range = std::array<double, 6>;

    // The margins of the plot area in a client rectangle.
    static constexpr int left = 70, top = 37, right = 70, bottom = 50;
    // A waterfall trace stands for this many seconds.
    static constexpr double traceTime = 0.025;

    // Stores the data and repairs empty ranges (a minimum not below its
    // maximum); a null values pointer shows the axes only.
    void SetData(const double* values, int points, int traces, int fftSize, const Range& view, const Range& data,
                 int kind, double sampleRate, int channel);
    // The repair of SetData on one range: an axis whose minimum is not below its
    // maximum gets the maximum minimum + 1 (for 0) or minimum + |minimum|.
    static void RepairRange(Range& range);

    // Background, axes, cursor and traces into the client rectangle at (0, 0).
    void Paint(QPainter& painter, QSize client);

    // The mouse column in the plot area moves the cursor (and shows it).
    void MoveCursor(int x, QSize client);
    // The columns the cursor can be dragged over: from the plot's left edge
    // (the back panel's for the waterfall) up to, not including, its right.
    bool HitPlotArea(int x, QSize client) const;
    // The cursor's column; -10000 when the x scale is degenerate.
    int GetCursorX(QSize client) const;
    bool IsCursorShown() const { return cursorShown[kind]; }
    double GetCursor() const { return cursor; }
    // The readout's two lines: the cursor's x value and unit, the value at
    // the cursor and the y unit. Empty while no cursor is shown.
    struct Readout {
        QString x, xUnit, y, yUnit;
    };
    Readout GetReadout() const;

    // The waterfall traces drawn and how far each moves left and down.
    struct TraceRange {
        int first = 0;
        int end = 0;     // one past the last trace drawn
        double px = 0.0; // per trace, to the left
        double py = 0.0; // per trace, downwards
        int zeroTrace = 0; // the trace that lies on the back panel
        int ShiftX(int trace) const;
        int ShiftY(int trace) const;
    };
    TraceRange GetTraceRange(QSize client) const;

    // The tick labels of an axis drawn on a rectangle of that extent, for tests
    // and printouts: the label texts in the order drawn.
    QStringList YAxisLabels(int height) const;
    QStringList XAxisLabels() const;
    QStringList ZAxisLabels() const;

    const double* GetValues() const { return values; }
    int GetPoints() const { return points; }
    int GetTraces() const { return traces; }
    int GetKind() const { return kind; }
    int GetChannel() const { return channel; }
    double GetSampleRate() const { return sampleRate; }
    const Range& GetViewRange() const { return view; }
    const Range& GetDataRange() const { return data; }
    // Samples per second (kind 0) or bins per hertz (kinds 1 and 2).
    double GetScale() const;
    QString GetXTitle() const;
    QString GetYTitle() const;
    QString GetZTitle() const;

    QColor curveColour = QColor(0, 0, 255);
    QColor cursorColour = QColor(238, 34, 34);
    QColor background = Qt::white;

private:
    struct Box {
        int left, top, right, bottom;
        int Width() const { return right - left; }
        int Height() const { return bottom - top; }
    };
    struct YTick {
        int y;
        QString label;
    };
    void DrawAxes(QPainter& painter, QSize client) const;
    void DrawYAxis(QPainter& painter, const Box& box, int dy, int dx) const;
    void DrawXAxis(QPainter& painter, const Box& box, int dy, int dx) const;
    void DrawZAxis(QPainter& painter, QSize client) const;
    void DrawCursor(QPainter& painter, QSize client);
    void DrawTraces(QPainter& painter, QSize client) const;
    std::vector<YTick> YTicks(const Box& box) const;
    // The offset of the first visible waterfall trace in the values.
    int TraceOffset() const;
    int CursorIndex() const;

    const double* values = nullptr;
    int points = 0;
    int traces = 0;
    int fftSize = 0;
    Range view{};
    Range data{};
    int kind = TimePlot;
    double sampleRate = 2756.25;
    int channel = 0;
    double cursor = 0.0;
    std::array<bool, 3> cursorShown{};
};

}  // namespace Tulme
