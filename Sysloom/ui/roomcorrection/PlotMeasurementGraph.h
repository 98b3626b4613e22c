#pragma once

// The child window in which a measurement's plot window shows one channel: it
// keeps the sample buffers the plot window fills, draws them (CPlotGraph),
// lets the user drag the cursor along the x axis and carries its own profile
// selector ("Bypassed" and the profiles of the measurement's layout), so that
// two graphs can compare the room under two correction profiles.

#include "ui/roomcorrection/PlotGraph.h"
#include "uiframework/core/WndHelper.h"

#include <vector>

class QComboBox;

namespace Tulme {

class CProfile;

class CPlotMeasurementGraph : public MFCUtil::CWndBase {
    Q_OBJECT
public:
    enum : int { IDC_PROFILE = 3130 };
    static constexpr int selectorWidth = 130;
    static constexpr int minimumFontHeight = 10;

    explicit CPlotMeasurementGraph(QWidget* parent = nullptr);

    // The graph shows values (one of its own buffers, or null) from now on.
    void SetData(const double* values, int points, int traces, int fftSize, const CPlotGraph::Range& view,
                 const CPlotGraph::Range& data, int kind, double sampleRate, int channel);
    // Refills the selector with "Bypassed" and the profiles of the layout,
    // keeping the chosen profile when it still exists.
    void FillProfiles(int layout);
    // The chosen profile; null for "Bypassed".
    CProfile* GetProfile() const;
    // Moves the cursor to the column and repaints at once.
    void PlotMeasurementGraph(int x, int y);

    std::vector<double>& TimeSamples() { return timeSamples; }
    std::vector<double>& Spectrum() { return spectrum; }
    std::vector<double>& WaterfallLevels() { return waterfall; }
    const CPlotGraph& Graph() const { return graph; }
    QComboBox* GetSelector() const { return selector; }

signals:
    // The user chose another profile.
    void ProfileChosen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void UpdatePointer(int x);

    CPlotGraph graph;
    std::vector<double> timeSamples;
    std::vector<double> spectrum;
    std::vector<double> waterfall;
    QComboBox* selector;
    bool dragging = false;
};

}  // namespace Tulme
