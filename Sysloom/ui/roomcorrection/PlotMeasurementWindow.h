#pragma once

// The modeless window in which the user looks at one measurement of one
// measurement layout, one output channel at a time: its impulse response,
// low-frequency response (0 to 250 Hz) or a waterfall of 60 spectra over the
// first 1.5 s, in one or two graphs that each apply a chosen correction
// profile, with a panel of the data's limits and the view's. It hears every
// profile change and closes when its measurement goes.

#include "roomcorrection/Windows.h"
#include "ui/roomcorrection/PlotGraph.h"
#include "uiframework/dialogs/DialogBase.h"

#include <array>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTabBar;

namespace MFCUtil {
class CDoubleEdit;
class CSimpleBitmapButton;
}  // namespace MFCUtil

namespace Tulme {

class CMeasurement;
class CPlotMeasurementGraph;

class CPlotMeasurementWindow : public MFCUtil::CDialogBase, public CPlotMeasurementForm {
    Q_OBJECT
public:
    enum : int {
        IDD = 3169,
        IDC_CHANNEL = 3132,
        IDC_STACKED = 2593,
        IDC_SIDE_BY_SIDE = 2594,
        IDC_ONE_GRAPH = 2596,
        IDC_AXES = 2599,
        IDC_TABS = 1109,
        IDC_DATA_RANGE = 2597,
        IDC_VIEW_RANGE = 2598,
        IDC_GRAPHS = 3133,
        IDC_GRAPH1 = 2,
        IDC_GRAPH2 = 3,
    };
    // Update codes beyond the profile changes.
    enum : int { KindChanged = 5, ProfileChosen = 6, ChannelChanged = 7 };
    enum Arrangement { Stacked, SideBySide, OneGraph };

    CPlotMeasurementWindow(CMeasurement* measurement, int layout);
    ~CPlotMeasurementWindow() override;

    // Opens a plot of the measurement for the layout when it holds samples
    // for a channel of it: modeless, on top, known to the measurement.
    static CPlotMeasurementWindow* Open(CMeasurement* measurement, int layout);

    bool OnInitDialog() override;
    void OnKickIdle() override;
    bool OnCommand(int id) override;

    void SelectChannel(int channel);
    void Update(int code);
    void SetKind(int kind);
    void Arrange(Arrangement arrangement);
    void ShowAxesPanel(bool show);

    // IClosableWindow, IProfileListener
    void Close() override;
    void OnProfileChange(int code) override { Update(code); }

    int GetChannel() const { return channel; }
    int GetKind() const { return kind; }
    int GetFftSize() const { return fftSize; }
    int GetBins() const { return bins; }
    bool IsPanelShown() const { return panelShown; }
    CPlotMeasurementGraph* GetGraph(int index) const { return graphs[index]; }
    QSplitter* GetSplitter() const { return splitter; }
    const CPlotGraph::Range& GetDataRange(int forKind) const { return dataRanges[forKind]; }
    const CPlotGraph::Range& GetViewRange(int forKind) const { return viewRanges[forKind]; }
    CMeasurement* GetMeasurement() const { return measurement; }
    // The view edit of an axis limit (CPlotGraph::XMin .. ZMax).
    MFCUtil::CDoubleEdit* GetViewEdit(int limit) const { return viewEdits[limit]; }

protected:
    void PostNcDestroy() override;

private:
    // Leaves the measurement and the listeners.
    void Detach();
    void BuildControls();
    QWidget* BuildRangePanel();
    void ComputeResponses();
    void ShowData();
    void ShowRangeControls();
    void ShowZRow();
    void OnViewEdit(int limit);

    CMeasurement* measurement;
    int layout;
    int channel = -1;
    int kind = CPlotGraph::Waterfall;
    const double* raw = nullptr;
    int n = 0;
    double sampleRate = 0.0;
    int fftSize = 0;
    int bins = 0;
    std::array<std::vector<double>, 2> filtered;
    std::array<CPlotGraph::Range, 3> dataRanges{};
    std::array<CPlotGraph::Range, 3> viewRanges{};
    std::array<bool, 3> rangesReady{};
    bool panelShown = false;
    bool showingRanges = false;

    QComboBox* channels = nullptr;
    std::array<MFCUtil::CSimpleBitmapButton*, 3> arrangeButtons{};
    QPushButton* axesButton = nullptr;
    QTabBar* tabs = nullptr;
    QWidget* panel = nullptr;
    QSplitter* splitter = nullptr;
    std::array<CPlotMeasurementGraph*, 2> graphs{};
    std::array<MFCUtil::CDoubleEdit*, 6> viewEdits{};
    std::array<QLabel*, 6> dataValues{};
    // Per row x, y, z: data label, data unit, view label, view unit.
    std::array<std::array<QLabel*, 4>, 3> rowTexts{};
    std::array<std::array<QLabel*, 2>, 3> toTexts{};
};

}  // namespace Tulme
