/*
 * Filters one channel's samples through each graph's chosen profile and shows the result as one of
 * three kinds of plot. SelectChannel loads the raw samples and sizes the buffers; Update is the
 * hub that refills the selectors, computes, sets the range controls and repaints, in that order.
 * Data limits, view limits and the rangesReady flags are held per kind and shared by both graphs,
 * so the two plots use the same axes. The raw samples are only borrowed from the measurement, and
 * once Detach has cleared that pointer no further computing takes place.
 */
#include "ui/roomcorrection/PlotMeasurementWindow.h"

#include "roomcorrection/Layout.h"
#include "roomcorrection/Measurement.h"
#include "ui/roomcorrection/PlotMeasurementGraph.h"
#include "ui/roomcorrection/PlotResponses.h"
#include "ui/roomcorrection/RoomCorrectionImages.h"
#include "uiframework/controls/BitmapButton.h"
#include "uiframework/controls/DoubleEdit.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Tulme {

using namespace MFCUtil;

namespace {

struct RowTexts {
    const char* label;
    const char* unit;
};

// The x, y and z rows' label and unit by kind.
constexpr RowTexts kindRows[3][3] = {
    {{"Time:", "sec"}, {"Amplitude:", ""}, {"", ""}},
    {{"Frequency:", "Hz"}, {"Level:", "dB"}, {"", ""}},
    {{"Frequency:", "Hz"}, {"Level:", "dB"}, {"Time:", "sec"}},
};

// The edit takes the limits as they are shown, to its decimals: a limit such as
// 1.0995 must not be cut to 1.0994 by its binary fraction and refuse itself.
void SetEditRange(CDoubleEdit& edit, double low, double high)
{
    const double scale = edit.GetScale();
    const auto exact = [scale](double value) {
        // With a scale of 10000, 1.0995 becomes 10995 units and then 10995.25, so cutting to whole
        // units gives 10995 again. Negative values move away from zero for the same reason: -2.5
        // gives -25000.25.
        const double units = std::round(value * scale);
        return (units + (units < 0 ? -0.25 : 0.25)) / scale;
    };
    edit.SetRange(exact(low), exact(high));
}

// View edits: minimum and maximum per axis.
constexpr int viewEditIds[6] = {3247, 3246, 3249, 3248, 3251, 3250};
constexpr int dataValueIds[6] = {3312, 3310, 3314, 3313, 3316, 3315};

}  // namespace

CPlotMeasurementWindow::CPlotMeasurementWindow(CMeasurement* measurement, int layout)
    : CDialogBase(IDD, nullptr), measurement(measurement), layout(layout)
{
    RegisterRoomCorrectionImages();
    SetResizable(true);
    setWindowIcon(GraphIcon());
    setAttribute(Qt::WA_DeleteOnClose, false);
    BuildControls();
    // Comes after BuildControls, because a profile change calls Update, which uses the graphs and
    // edits at once. Detach undoes it.
    CPlotMeasurementForm::AddListener(this);
}

CPlotMeasurementWindow::~CPlotMeasurementWindow()
{
    Detach();
}

// Runs from Close, PostNcDestroy and the destructor, so it can run several times for one window.
// The null measurement makes later runs skip the measurement, and makes Update, SelectChannel and
// OnKickIdle return at once.
void CPlotMeasurementWindow::Detach()
{
    CPlotMeasurementForm::RemoveListener(this);
    if (measurement)
        measurement->RemovePlotWindow(this);
    measurement = nullptr;
}

CPlotMeasurementWindow* CPlotMeasurementWindow::Open(CMeasurement* measurement, int layout)
{
    if (!measurement || measurement->GetMeasuredCount(layout) <= 0)
        return nullptr;
    auto* window = new CPlotMeasurementWindow(measurement, layout);
    measurement->AddPlotWindow(window);
    window->CreateModeless<CPlotMeasurementWindow>(nullptr);
    window->raise();
    window->activateWindow();
    return window;
}

void CPlotMeasurementWindow::Close()
{
    Detach();
    DestroyWindow();
}

void CPlotMeasurementWindow::PostNcDestroy()
{
    // The window is deleted later; from now on it hears and shows nothing.
    Detach();
    CDialogBase::PostNcDestroy();
}

void CPlotMeasurementWindow::BuildControls()
{
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    auto* channelLabel = new QLabel(QStringLiteral("&Channel:"), this);
    channels = new QComboBox(this);
    SetControlId(channels, IDC_CHANNEL);
    channelLabel->setBuddy(channels);
    channels->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    top->addWidget(channelLabel);
    top->addWidget(channels);
    top->addStretch(1);
    const int arrangeIds[3] = {IDC_STACKED, IDC_SIDE_BY_SIDE, IDC_ONE_GRAPH};
    const char* const arrangeTips[3] = {"Both graphs, one above the other", "Both graphs, side by side",
                                        "One graph"};
    // The index is also the Arrangement value (0 stacked, 1 side by side, 2 one graph), and
    // Arrange relies on it to press the right button.
    for (int i = 0; i < 3; ++i) {
        auto* button = new CSimpleBitmapButton(arrangeIds[i], this);
        button->SetToggleMode(true);
        button->setToolTip(QString::fromLatin1(arrangeTips[i]));
        button->setFixedSize(28, 26);
        SetControlId(button, arrangeIds[i]);
        arrangeButtons[i] = button;
        top->addWidget(button);
    }
    top->addSpacing(12);
    axesButton = new QPushButton(QStringLiteral("A&xes..."), this);
    axesButton->setCheckable(true);
    SetControlId(axesButton, IDC_AXES);
    top->addWidget(axesButton);

    tabs = new QTabBar(this);
    SetControlId(tabs, IDC_TABS);
    tabs->setExpanding(false);
    tabs->setDrawBase(false);
    const struct {
        const char* name;
        int kind;
    } tabKinds[] = {{"Waterfall Plot", CPlotGraph::Waterfall},
                    {"Low Frequency Response", CPlotGraph::FrequencyResponse},
                    {"Impulse Response", CPlotGraph::TimePlot}};
    for (const auto& [name, tabKind] : tabKinds)
        tabs->setTabData(tabs->addTab(QString::fromLatin1(name)), tabKind);

    auto* page = new QFrame(this);
    page->setFrameShape(QFrame::StyledPanel);
    auto* pageLayout = new QVBoxLayout(page);
    panel = BuildRangePanel();
    panel->setParent(page);
    pageLayout->addWidget(panel);
    splitter = new QSplitter(Qt::Horizontal, page);
    SetControlId(splitter, IDC_GRAPHS);
    splitter->setChildrenCollapsible(false);
    for (int i = 0; i < 2; ++i) {
        graphs[i] = new CPlotMeasurementGraph(splitter);
        SetControlId(graphs[i], i == 0 ? IDC_GRAPH1 : IDC_GRAPH2);
        splitter->addWidget(graphs[i]);
        connect(graphs[i], &CPlotMeasurementGraph::ProfileChosen, this, [this] { Update(ProfileChosen); });
    }
    pageLayout->addWidget(splitter, 1);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addSpacing(4);
    main->addWidget(tabs);
    main->addWidget(page, 1);
    main->setSpacing(0);

    // Connected only now: adding the first tab makes it current and emits this signal, and SetKind
    // would then run Update on graphs and edits that were not built yet.
    connect(tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            SetKind(tabs->tabData(index).toInt());
    });
    connect(channels, &QComboBox::activated, this, [this](int index) {
        SelectChannel(channels->itemData(index).toInt());
        Update(ChannelChanged);
    });
    setMinimumSize(605, 500);
    resize(760, 600);
}

QWidget* CPlotMeasurementWindow::BuildRangePanel()
{
    auto* area = new QWidget(this);
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    auto* dataGroup = new QGroupBox(QStringLiteral("Data Range"), area);
    auto* viewGroup = new QGroupBox(QStringLiteral("View Range"), area);
    SetControlId(dataGroup, IDC_DATA_RANGE);
    SetControlId(viewGroup, IDC_VIEW_RANGE);
    auto* dataGrid = new QGridLayout(dataGroup);
    auto* viewGrid = new QGridLayout(viewGroup);
    for (int axis = 0; axis < 3; ++axis) {
        auto text = [&](QWidget* parent, int id) {
            auto* label = new QLabel(parent);
            SetControlId(label, id);
            return label;
        };
        // Four ids per row: x takes 2553 to 2556, y 2557 to 2560 and z 2561 to 2564.
        const int firstId = 2553 + 4 * axis;
        rowTexts[axis] = {text(dataGroup, firstId), text(dataGroup, firstId + 1), text(viewGroup, firstId + 2),
                          text(viewGroup, firstId + 3)};
        toTexts[axis] = {new QLabel(QStringLiteral("to"), dataGroup), new QLabel(QStringLiteral("to"), viewGroup)};
        for (int end = 0; end < 2; ++end) {
            // Limits run x min, x max, y min, y max, z min, z max, matching the order in a Range;
            // y max is 2 * 1 + 1 = 3.
            const int limit = 2 * axis + end;
            auto* value = new QLabel(dataGroup);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value->setMinimumWidth(70);
            SetControlId(value, dataValueIds[limit]);
            dataValues[limit] = value;
            auto* edit = new CDoubleEdit(4, -1e6, 1e6, "view limit", viewGroup);
            edit->setMinimumWidth(90);
            SetControlId(edit, viewEditIds[limit]);
            viewEdits[limit] = edit;
            connect(edit, &QLineEdit::textChanged, this, [this, limit] { OnViewEdit(limit); });
        }
        dataGrid->addWidget(rowTexts[axis][0], axis, 0);
        dataGrid->addWidget(dataValues[2 * axis], axis, 1);
        dataGrid->addWidget(toTexts[axis][0], axis, 2);
        dataGrid->addWidget(dataValues[2 * axis + 1], axis, 3);
        dataGrid->addWidget(rowTexts[axis][1], axis, 4);
        viewGrid->addWidget(rowTexts[axis][2], axis, 0);
        viewGrid->addWidget(viewEdits[2 * axis], axis, 1);
        viewGrid->addWidget(toTexts[axis][1], axis, 2);
        viewGrid->addWidget(viewEdits[2 * axis + 1], axis, 3);
        viewGrid->addWidget(rowTexts[axis][3], axis, 4);
    }
    for (QGridLayout* grid : {dataGrid, viewGrid})
        grid->setColumnMinimumWidth(4, 24);
    row->addWidget(dataGroup);
    row->addWidget(viewGroup);
    row->addStretch(1);
    return area;
}

bool CPlotMeasurementWindow::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    setWindowTitle(ToQString(Util::String::Format("%s Measurement", measurement->GetName().c_str())));
    graphs[1]->hide();
    arrangeButtons[OneGraph]->SetCheck(1);
    {
        // SetKind would run a full Update before a channel is selected, so the signal is held back
        // and kind is read from the tab's data.
        const QSignalBlocker quiet(tabs);
        tabs->setCurrentIndex(0);
    }
    kind = tabs->tabData(0).toInt();
    const CLayout& record = CLayout::At(layout);
    for (int k = 0; k < CLayout::channelCount; ++k) {
        // Only channels that hold samples are listed. If there are none, channel stays -1 and raw
        // stays null, and the graphs are given no values.
        if (record.HasChannel(k) && measurement->GetSamples(layout, k))
            channels->addItem(ToQString(record.GetChannelName(k)), k);
    }
    if (channels->count() > 0) {
        SelectChannel(channels->itemData(0).toInt());
        channels->setCurrentIndex(0);
    }
    Update(ChannelChanged);
    ShowAxesPanel(false);
    Update(ProfileChosen);
    return true;
}

void CPlotMeasurementWindow::OnKickIdle()
{
    if (!measurement)
        return;
    // Built anew at each call, so a renamed measurement shows up, but set only when it differs.
    // With no channel the last part is empty.
    const QString title = ToQString(Util::String::Format(
        "Plot Measurement - %s - %s - %s", measurement->GetName().c_str(), CLayout::At(layout).GetName().c_str(),
        channel >= 0 ? CLayout::At(layout).GetChannelName(channel).c_str() : ""));
    if (windowTitle() != title)
        setWindowTitle(title);
}

bool CPlotMeasurementWindow::OnCommand(int id)
{
    switch (id) {
    case IDC_STACKED: Arrange(Stacked); return true;
    case IDC_SIDE_BY_SIDE: Arrange(SideBySide); return true;
    case IDC_ONE_GRAPH: Arrange(OneGraph); return true;
    case IDC_AXES: ShowAxesPanel(axesButton->isChecked()); return true;
    default: return CDialogBase::OnCommand(id);
    }
}

// --- the data ---

void CPlotMeasurementWindow::SelectChannel(int newChannel)
{
    if (!measurement)
        return;
    channel = newChannel;
    rangesReady = {};
    raw = measurement->GetSamples(layout, channel);
    n = raw ? measurement->GetSampleCount(layout, channel) : 0;
    sampleRate = measurement->GetChannelRecord(layout, channel).Fs;
    CPlotGraph::Range range{};
    if (n > 0) {
        const auto [low, high] = std::minmax_element(raw, raw + n);
        // x runs over the samples' duration: 24000 samples at 48000 Hz give 0 to 0.5 s. A rate of
        // 0 gives an empty x range instead of a division by zero.
        range = {0.0, sampleRate > 0.0 ? n / sampleRate : 0.0, *low, *high, 0.0, 0.0};
    }
    // The sample limits are final only for the time plot. The other two kinds get theirs, data and
    // view, in ComputeResponses when their rangesReady flag is clear.
    dataRanges = {range, range, range};
    viewRanges[CPlotGraph::TimePlot] = range;
    fftSize = PlotResponses::FftSize(n, fftSize);
    bins = PlotResponses::Bins(fftSize, sampleRate);
    for (CPlotMeasurementGraph* graph : graphs) {
        // Resizing may move a buffer's memory, so pointers given to SetData earlier can be out of
        // date until ShowData runs; a call to SelectChannel has to be followed by Update.
        graph->TimeSamples().assign(std::size_t(n), 0.0);
        graph->Spectrum().assign(std::size_t(fftSize), 0.0);
        graph->WaterfallLevels().assign(std::size_t(PlotResponses::spectra) * std::size_t(bins), 0.0);
    }
    for (std::vector<double>& response : filtered)
        response.assign(std::size_t(n), 0.0);
    ComputeResponses();
}

// Computes only the current kind's buffer, starting from the raw samples each time, so profiles do
// not stack up. The other kinds' buffers keep their old contents until SetKind makes them current
// and computes again.
void CPlotMeasurementWindow::ComputeResponses()
{
    if (!raw)
        return;
    for (int g = 0; g < 2; ++g) {
        CPlotMeasurementGraph& graph = *graphs[g];
        PlotResponses::Filter(filtered[g], raw, n, sampleRate, graph.GetProfile(), channel);
        switch (kind) {
        // The time plot's data limits stay those of the unfiltered samples, whatever the profile.
        case CPlotGraph::TimePlot: graph.TimeSamples() = filtered[g]; break;
        case CPlotGraph::FrequencyResponse:
            PlotResponses::LowFrequencyResponse(graph.Spectrum(), filtered[g], fftSize);
            // Only the first graph can find the flag clear, so its response sets the limits for
            // both and a comparison uses one scale. Later computations keep the limits, including
            // edited view limits, until the flag is cleared.
            if (!rangesReady[kind]) {
                PlotResponses::LowFrequencyRanges(graph.Spectrum(), bins, dataRanges[kind], viewRanges[kind]);
                rangesReady[kind] = true;
            }
            break;
        default:
            PlotResponses::Waterfall(graph.WaterfallLevels(), filtered[g], fftSize, sampleRate, bins);
            if (!rangesReady[kind]) {
                PlotResponses::WaterfallRanges(graph.WaterfallLevels(), bins, dataRanges[kind], viewRanges[kind]);
                rangesReady[kind] = true;
            }
            break;
        }
    }
}

// Hands each graph the buffer and ranges of the current kind. Without raw samples the values are
// null, though counts and ranges are still passed. It computes no responses, so a changed view
// limit costs only a redraw.
void CPlotMeasurementWindow::ShowData()
{
    for (CPlotMeasurementGraph* graph : graphs) {
        switch (kind) {
        case CPlotGraph::TimePlot:
            graph->SetData(raw ? graph->TimeSamples().data() : nullptr, n, 1, 0, viewRanges[kind], dataRanges[kind],
                           kind, sampleRate, channel);
            break;
        case CPlotGraph::FrequencyResponse:
            graph->SetData(raw ? graph->Spectrum().data() : nullptr, bins, 1, fftSize, viewRanges[kind],
                           dataRanges[kind], kind, sampleRate, channel);
            break;
        default:
            graph->SetData(raw ? graph->WaterfallLevels().data() : nullptr, bins, PlotResponses::spectra, fftSize,
                           viewRanges[kind], dataRanges[kind], kind, sampleRate, channel);
            break;
        }
    }
}

void CPlotMeasurementWindow::Update(int code)
{
    if (!measurement)
        return;
    if (code == ProfileAdded || code == ProfileDeleting || code == ChannelChanged) {
        // Before computing: a profile being deleted is no longer applied.
        for (CPlotMeasurementGraph* graph : graphs)
            graph->FillProfiles(layout);
    }
    // A new profile can shift the levels, so the ranges are measured afresh; view limits typed for
    // the frequency and waterfall plots are lost, while the time plot's stay.
    if (code == ProfileChosen)
        rangesReady = {};
    ComputeResponses();
    // After any other code the ranges are unchanged, so the edits are not touched and keep what
    // the user typed.
    if (code == KindChanged || code == ChannelChanged || code == ProfileChosen)
        ShowRangeControls();
    ShowData();
    for (CPlotMeasurementGraph* graph : graphs)
        graph->repaint();
}

void CPlotMeasurementWindow::SetKind(int newKind)
{
    // kind indexes arrays of three, so a value out of range must not get through.
    kind = std::clamp(newKind, 0, 2);
    Update(KindChanged);
}

// --- the range panel ---

void CPlotMeasurementWindow::ShowRangeControls()
{
    // Setting an edit's text fires textChanged, which leads to OnViewEdit. The flag keeps that
    // from writing rounded or clipped values back into viewRanges.
    showingRanges = true;
    for (int axis = 0; axis < 3; ++axis) {
        const RowTexts& texts = kindRows[kind][axis];
        for (int view = 0; view < 2; ++view) {
            rowTexts[axis][2 * view]->setText(QString::fromLatin1(texts.label));
            rowTexts[axis][2 * view + 1]->setText(QString::fromLatin1(texts.unit));
        }
    }
    ShowZRow();
    const CPlotGraph::Range& data = dataRanges[kind];
    const CPlotGraph::Range& view = viewRanges[kind];
    for (int limit = 0; limit < 6; ++limit) {
        // Clearing the lowest bit gives the axis's minimum: limits 4 and 5 both give 4. The ranges
        // go in before the values, so that the values meet the new kind's limits and not the old
        // ones.
        const int axisMin = limit & ~1;
        SetEditRange(*viewEdits[limit], data[axisMin], data[axisMin + 1]);
    }
    viewEdits[CPlotGraph::XMin]->SetValue(view[CPlotGraph::XMin]);
    viewEdits[CPlotGraph::XMax]->SetValue(view[CPlotGraph::XMax]);
    // Only the y view is clipped to the data here: a view of -80 to 20 over data of -60 to 10
    // shows as -60 to 10, while viewRanges keeps -80 to 20.
    viewEdits[CPlotGraph::YMin]->SetValue(std::max(data[CPlotGraph::YMin], view[CPlotGraph::YMin]));
    viewEdits[CPlotGraph::YMax]->SetValue(std::min(data[CPlotGraph::YMax], view[CPlotGraph::YMax]));
    if (kind == CPlotGraph::Waterfall) {
        viewEdits[CPlotGraph::ZMin]->SetValue(view[CPlotGraph::ZMin]);
        viewEdits[CPlotGraph::ZMax]->SetValue(view[CPlotGraph::ZMax]);
    }
    for (int axis = 0; axis < 3; ++axis) {
        const double r = data[2 * axis + 1] - data[2 * axis];
        // The step is a power of ten near a hundredth of the range: 250 gives 2.5, whose logarithm
        // 0.4 is cut to 0, so G is 1. trunc goes towards zero, so a range of 2 gives 0.02,
        // logarithm -1.7, cut to -1, and G is 0.1. An empty range has no usable logarithm and
        // takes 1.
        const double G = r > 0.0 ? std::pow(10.0, std::trunc(std::log10(r / 100.0))) : 1.0;
        viewEdits[2 * axis]->SetAccel({{0, G}, {1, axis == 0 ? 1.5 * G : 2.0 * G}, {2, 4.0 * G}});
        viewEdits[2 * axis + 1]->SetAccel({{0, G}, {1, 2.0 * G}, {2, 4.0 * G}});
    }
    for (int limit = 0; limit < 6; ++limit)
        dataValues[limit]->setText(QString::asprintf("%.4lf", data[limit]));
    showingRanges = false;
}

void CPlotMeasurementWindow::ShowZRow()
{
    const bool shown = kind == CPlotGraph::Waterfall && panelShown;
    for (QLabel* text : rowTexts[2])
        text->setVisible(shown);
    for (QLabel* text : toTexts[2])
        text->setVisible(shown);
    for (int limit : {int(CPlotGraph::ZMin), int(CPlotGraph::ZMax)}) {
        dataValues[limit]->setVisible(shown);
        viewEdits[limit]->setVisible(shown);
    }
}

void CPlotMeasurementWindow::OnViewEdit(int limit)
{
    if (showingRanges)
        return;
    CDoubleEdit& edit = *viewEdits[limit];
    int fixed = 0;
    // Text that does not parse leaves the last good limit in force.
    if (!edit.ParseFixed(ToLatin1(edit.text()), fixed))
        return;
    const double value = double(fixed) / edit.GetScale();
    viewRanges[kind][limit] = value;
    ShowData();
    const int axisMin = limit & ~1;
    const CPlotGraph::Range& data = dataRanges[kind];
    // The opposite edit's range now ends at this value, to keep minimum and maximum from crossing:
    // with data of 0 to 250, a minimum of 20 lets the maximum run from 20 to 250.
    if (limit == axisMin)
        SetEditRange(*viewEdits[axisMin + 1], value, data[axisMin + 1]);
    else
        SetEditRange(*viewEdits[axisMin], data[axisMin], value);
}

void CPlotMeasurementWindow::ShowAxesPanel(bool show)
{
    axesButton->setChecked(show);
    panelShown = show;
    panel->setVisible(show);
    ShowZRow();
}

// --- the arrangement ---

void CPlotMeasurementWindow::Arrange(Arrangement arrangement)
{
    // The buttons act as one group: the pressed one stays pressed.
    for (int i = 0; i < 3; ++i)
        arrangeButtons[i]->SetCheck(i == arrangement ? 1 : 0);
    if (arrangement == OneGraph) {
        // The hidden graph still gets its data in Update like the other one, so showing it again
        // needs no computing.
        graphs[1]->hide();
        return;
    }
    const Qt::Orientation orientation = arrangement == Stacked ? Qt::Vertical : Qt::Horizontal;
    // Pressing the same button again keeps the split the user has dragged. isHidden is tested
    // before show(), because a returning graph also needs a new share.
    const bool changed = splitter->orientation() != orientation || graphs[1]->isHidden();
    splitter->setOrientation(orientation);
    graphs[1]->show();
    if (changed) {
        const int whole = orientation == Qt::Vertical ? splitter->height() : splitter->width();
        splitter->setSizes({whole / 2, whole - whole / 2});
    }
}

}  // namespace Tulme

#include "moc_PlotMeasurementWindow.cpp"
