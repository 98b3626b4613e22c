#pragma once

// The filter graph of a profile's channel as it is drawn and hit: a frequency
// axis from 0 to 255 Hz and a gain axis from +4 to -20 dB, each filter a
// handle (its centre line and a box spanning its bandwidth and, downwards from
// 0 dB, its cut), the product of the filters' responses as a curve, and the
// handle part under a point with what dragging it does to the filter. The
// geometry follows the client size it is made with.

#include <QColor>
#include <QSize>
#include <QString>

#include <vector>

class QPainter;
class QPoint;

namespace Tulme {

class CBiquad;

class CFilterGraph {
public:
    // What lies under a point.
    enum HitCode : int { Nothing = 0, LeftEdge = 1, RightEdge = 2, Bottom = 3, CentreLine = 4, Inside = 5 };
    static constexpr int margin = 40;
    static constexpr int highestHertz = 255;

    explicit CFilterGraph(QSize client);

    struct HandleRect {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    HandleRect PlotRect(const CBiquad& filter) const;
    int ColumnOf(double hertz) const;
    int RowOf(double dB) const;
    // The whole hertz under a column, 15..250.
    int FrequencyAtX(int x) const;

    struct Hit {
        int code = Nothing;
        CBiquad* filter = nullptr;
    };
    // The first shown filter, in list order, whose handle lies under the point.
    Hit HitTest(const QPoint& point, const std::vector<CBiquad*>& shown) const;

    // Drags of a handle part to the pointer; true when the filter changed.
    // Values beyond the axes and the bandwidth limits are clamped or refused.
    static bool DragCentre(CBiquad& filter, int hertz);
    bool DragBottom(CBiquad& filter, int y) const;
    bool DragEdge(CBiquad& filter, int x) const;

    // The whole graph. The response holds the curve's values (one per column
    // from the left margin); null draws no curve.
    void Paint(QPainter& painter, const std::vector<CBiquad*>& shown, const CBiquad* selected, const QString& title,
               const std::vector<double>* response) const;

    int PlotWidth() const { return W; }
    int PlotHeight() const { return H; }
    int ZeroRow() const { return y0; }

    static const QColor gridColour;
    static const QColor selectedColour;
    static const QColor handleColour;
    static const QColor responseColour;
    static const QColor cornerColour;

private:
    // Takes the new gain or bandwidth when both bandwidths stay within limits.
    static bool TakeWhenValid(CBiquad& filter, double G, double Fp);

    QSize client;
    int W;
    int H;
    int y0;
    double xs;
    double ys;
};

}  // namespace Tulme
