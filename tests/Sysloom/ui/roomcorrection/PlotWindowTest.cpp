/*
 * Drives the measurement plot window with clicks and keys on a simulated room and checks the
 * curves, ranges and layout it shows. Open creates the window for a measurement and keeps a
 * pointer to it, and the helpers that click tabs and buttons work on that window, so Open has to
 * come first. Most checks compare the window's two graphs, or one graph before and after a change,
 * instead of relying on absolute levels. Profile edits reach the window through a static
 * notification, while creating or deleting a profile updates it without a call from the test.
 */
#include "RoomWindowsFixture.h"

#include "roomcorrection/Biquad.h"
#include "roomcorrection/Layout.h"
#include "roomcorrection/Measurement.h"
#include "roomcorrection/Profile.h"
#include "ui/roomcorrection/PlotMeasurementGraph.h"
#include "ui/roomcorrection/PlotMeasurementWindow.h"
#include "ui/roomcorrection/PlotResponses.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/controls/BitmapButton.h"
#include "uiframework/controls/DoubleEdit.h"
#include "uiframework/core/WindowUtil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QSplitter>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace Tulme;

namespace {

class PlotWindowTest : public RoomWindowsTest {
protected:
    CPlotMeasurementWindow& Open(CMeasurement& measurement)
    {
        // Open gives null for a measurement without any measured channel. EXPECT is used because
        // an ASSERT cannot stand in a function that returns a value.
        window = CPlotMeasurementWindow::Open(&measurement, 0);
        EXPECT_NE(window, nullptr);
        // Lets the pending show and layout events run, so that later clicks are aimed at final
        // positions.
        QApplication::processEvents();
        return *window;
    }
    // Chooses the kind's tab with a click on it.
    void ClickTab(int kind)
    {
        auto* tabs = qobject_cast<QTabBar*>(MFCUtil::GetDlgItem(window, CPlotMeasurementWindow::IDC_TABS));
        ASSERT_NE(tabs, nullptr);
        // The tab is found by the kind stored in its data, so the tests do not depend on the order
        // of the tabs.
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabData(i).toInt() == kind)
                ClickAt(*tabs, tabs->tabRect(i).center());
        // A failure here leaves only this helper; the test that called it goes on.
        ASSERT_EQ(window->GetKind(), kind);
    }
    // Chooses the profile entry of a graph's selector from the keyboard.
    static void ChooseProfile(CPlotMeasurementGraph& graph, int entry)
    {
        // Key presses take the path of a real choice, which setCurrentIndex would not. The entry
        // must exist, since the loops run until it is reached. Entry 0 stands for no profile, and
        // the profiles follow from 1.
        QComboBox& selector = *graph.GetSelector();
        selector.setFocus();
        while (selector.currentIndex() < entry)
            QTest::keyClick(&selector, Qt::Key_Down);
        while (selector.currentIndex() > entry)
            QTest::keyClick(&selector, Qt::Key_Up);
    }
    void ClickButton(int id)
    {
        auto* button = qobject_cast<QAbstractButton*>(MFCUtil::GetDlgItem(window, id));
        ASSERT_NE(button, nullptr);
        ClickAt(*button, button->rect().center());
    }

    // QPointer becomes null by itself when the window is destroyed, which the last test relies on.
    QPointer<CPlotMeasurementWindow> window;
};

// The spectrum level (dB) nearest the frequency.
double LevelAt(const std::vector<double>& spectrum, int fftSize, double hertz)
{
    // Turns a frequency into the index of its nearest bin at the fixture's 3000 Hz sample rate.
    // With 2048 points, 100 Hz is 100 * 2048 / 3000 = 68.3, so bin 68. The size must be the one
    // the spectrum was computed with.
    return spectrum[std::size_t(std::lround(hertz * fftSize / 3000.0))];
}

TEST_F(PlotWindowTest, OpensOnTheWaterfallOfTheFirstMeasuredChannel)
{
    CMeasurement& room = MeasureRoom();
    // A measurement without samples opens no window at all, so callers have to expect null.
    EXPECT_EQ(CPlotMeasurementWindow::Open(CMeasurement::Create("Empty"), 0), nullptr);
    CPlotMeasurementWindow& plot = Open(room);
    EXPECT_EQ(plot.GetKind(), CPlotGraph::Waterfall);
    EXPECT_EQ(plot.GetChannel(), FirstChannel());
    EXPECT_EQ(plot.GetFftSize(), 2048);
    // The graph ends at 250 Hz, and 250 * 2048 / 3000 = 170.7, which is counted as 171 bins.
    EXPECT_EQ(plot.GetBins(), 171);
    EXPECT_TRUE(plot.GetGraph(0)->isVisible());
    EXPECT_FALSE(plot.GetGraph(1)->isVisible());
    EXPECT_FALSE(plot.IsPanelShown());
    auto* channels = qobject_cast<QComboBox*>(MFCUtil::GetDlgItem(&plot, CPlotMeasurementWindow::IDC_CHANNEL));
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels->count(), 3);
    const CPlotGraph& graph = plot.GetGraph(0)->Graph();
    EXPECT_EQ(graph.GetTraces(), 60);
    EXPECT_EQ(graph.GetPoints(), 171);
    EXPECT_EQ(graph.GetDataRange()[CPlotGraph::XMax], 250.0);
    EXPECT_EQ(graph.GetDataRange()[CPlotGraph::ZMax], 1.5);
    // The floor of the view lies 5 to 10 dB above the late noise.
    EXPECT_GT(graph.GetViewRange()[CPlotGraph::YMin], graph.GetDataRange()[CPlotGraph::YMin]);
    // The title is compared after an idle pass, which is run by hand here.
    plot.OnKickIdle();
    EXPECT_EQ(plot.windowTitle().toStdString(),
              "Plot Measurement - Room - " + std::string(CLayout::At(0).GetName()) + " - " +
                  std::string(CLayout::At(0).GetChannelName(FirstChannel())));
    EXPECT_TRUE(UiCheck::LooksRight(plot));
}

TEST_F(PlotWindowTest, FftSizeAndBinsFollowTheChannel)
{
    const struct {
        int n;
        double Fs;
        int fftSize;
        int bins;
    } cases[] = {{16384, 3000.0, 2048, 171}, {10000, 3000.0, 2048, 171}, {16384, 2756.25, 2048, 186}, {4, 3000.0, 7, 0}};
    for (const auto& c : cases) {
        const int N = PlotResponses::FftSize(c.n, 7);
        EXPECT_EQ(N, c.fftSize) << c.n;
        EXPECT_EQ(PlotResponses::Bins(N, c.Fs), c.bins) << c.n;
    }
}

TEST_F(PlotWindowTest, EveryViewShowsTheCorrectedRoomLowerAtItsModes)
{
    CMeasurement& room = MeasureRoom();
    CorrectionProfile();
    CPlotMeasurementWindow& plot = Open(room);
    ClickButton(CPlotMeasurementWindow::IDC_SIDE_BY_SIDE);
    ASSERT_TRUE(plot.GetGraph(1)->isVisible());
    // Only the second graph gets the correction. The first keeps showing the bare room and is the
    // reference for every comparison below.
    ChooseProfile(*plot.GetGraph(1), 1);
    ASSERT_NE(plot.GetGraph(1)->GetProfile(), nullptr);
    EXPECT_EQ(plot.GetGraph(0)->GetProfile(), nullptr);

    ClickTab(CPlotGraph::FrequencyResponse);
    const int N = plot.GetFftSize();
    for (int mode : {fixtureModeLow, fixtureModeHigh})
        EXPECT_LT(LevelAt(plot.GetGraph(1)->Spectrum(), N, mode), LevelAt(plot.GetGraph(0)->Spectrum(), N, mode) - 3.0)
            << mode;

    ClickTab(CPlotGraph::Waterfall);
    // Half a second on, the corrected mode has died away further.
    const int bins = plot.GetBins();
    // The levels are stored trace after trace, each with one value per bin. 60 traces cover 1.5 s,
    // so one trace is 25 ms and trace 20 starts at 0.5 s; with 171 bins it begins at index 3420.
    const std::size_t late = std::size_t(20 * bins + std::lround(fixtureModeLow * N / 3000.0));
    EXPECT_LT(plot.GetGraph(1)->WaterfallLevels()[late], plot.GetGraph(0)->WaterfallLevels()[late] - 6.0);

    ClickTab(CPlotGraph::TimePlot);
    // From 0.15 s to 0.5 s the modes ring far above the noise.
    const auto tail = [](const std::vector<double>& samples) {
        // At 3000 samples a second, 0.15 s is sample 450 and 0.5 s is sample 1500.
        double energy = 0;
        for (std::size_t i = 450; i < 1500; ++i)
            energy += samples[i] * samples[i];
        return energy;
    };
    EXPECT_LT(tail(plot.GetGraph(1)->TimeSamples()), tail(plot.GetGraph(0)->TimeSamples()) / 2.0);
    EXPECT_EQ(plot.GetGraph(0)->Graph().GetPoints(), 16384);
}

TEST_F(PlotWindowTest, RangePanelShowsTheDataLimitsAndSetsTheView)
{
    CMeasurement& room = MeasureRoom();
    CPlotMeasurementWindow& plot = Open(room);
    ClickButton(CPlotMeasurementWindow::IDC_AXES);
    ASSERT_TRUE(plot.IsPanelShown());
    EXPECT_TRUE(plot.GetViewEdit(CPlotGraph::ZMin)->isVisible());
    auto* dataZMax = qobject_cast<QLabel*>(MFCUtil::GetDlgItem(&plot, 3315));
    ASSERT_NE(dataZMax, nullptr);
    EXPECT_EQ(dataZMax->text(), "1.5000");

    ClickTab(CPlotGraph::TimePlot);
    EXPECT_FALSE(plot.GetViewEdit(CPlotGraph::ZMin)->isVisible());
    auto* xLabel = qobject_cast<QLabel*>(MFCUtil::GetDlgItem(&plot, 2553));
    ASSERT_NE(xLabel, nullptr);
    EXPECT_EQ(xLabel->text(), "Time:");
    MFCUtil::CDoubleEdit& xMax = *plot.GetViewEdit(CPlotGraph::XMax);
    // The edit keeps its limits in ten-thousandths. 16384 samples last 5.46133 s, or 54613.3
    // units; subtracting 0.5 before rounding gives 54613, so the limit does not go past the end of
    // the data.
    EXPECT_EQ(xMax.GetMaximum(), std::lround(16384 / 3000.0 * 1e4 - 0.5));
    // Typing a new end of the view narrows the view and the start's range.
    xMax.setFocus();
    xMax.selectAll();
    // The keys arrive one at a time and the view follows while typing, without Enter or a change
    // of focus.
    QTest::keyClicks(&xMax, "2.5");
    EXPECT_EQ(plot.GetViewRange(CPlotGraph::TimePlot)[CPlotGraph::XMax], 2.5);
    EXPECT_EQ(plot.GetGraph(0)->Graph().GetViewRange()[CPlotGraph::XMax], 2.5);
    // The start may not pass the new end: 2.5 s is 25000 ten-thousandths.
    EXPECT_EQ(plot.GetViewEdit(CPlotGraph::XMin)->GetMaximum(), 25000);
    // Text beyond the data is ignored until it is valid.
    xMax.selectAll();
    // 9 s lies beyond the 5.46 s of data, so the view keeps its last valid end of 2.5.
    QTest::keyClicks(&xMax, "9");
    EXPECT_EQ(plot.GetViewRange(CPlotGraph::TimePlot)[CPlotGraph::XMax], 2.5);

    ClickButton(CPlotMeasurementWindow::IDC_AXES);
    EXPECT_FALSE(plot.IsPanelShown());
    EXPECT_FALSE(plot.GetViewEdit(CPlotGraph::XMax)->isVisible());
}

TEST_F(PlotWindowTest, ProfileChangesRecomputeAndFilterEditsKeepTheView)
{
    CMeasurement& room = MeasureRoom();
    CProfile& cuts = CorrectionProfile();
    CPlotMeasurementWindow& plot = Open(room);
    ClickTab(CPlotGraph::FrequencyResponse);
    CPlotMeasurementGraph& graph = *plot.GetGraph(0);
    ChooseProfile(graph, 1);
    ASSERT_EQ(graph.GetProfile(), &cuts);
    // Kept as the reference for the rise expected once the filters no longer correct.
    const double corrected = LevelAt(graph.Spectrum(), plot.GetFftSize(), fixtureModeLow);

    // The user's view limit survives a filter edit; the curve follows the filter.
    plot.GetViewRange(CPlotGraph::FrequencyResponse);
    ClickButton(CPlotMeasurementWindow::IDC_AXES);
    MFCUtil::CDoubleEdit& yMax = *plot.GetViewEdit(CPlotGraph::YMax);
    yMax.setFocus();
    yMax.selectAll();
    // The data's limit is read before typing. The view is then set 1 dB below it, so a view that
    // was reset to the data would be noticed.
    const double dataYMax = plot.GetDataRange(CPlotGraph::FrequencyResponse)[CPlotGraph::YMax];
    QTest::keyClicks(&yMax, QString::number(dataYMax - 1.0));
    ASSERT_EQ(plot.GetViewRange(CPlotGraph::FrequencyResponse)[CPlotGraph::YMax], dataYMax - 1.0);
    for (int i = 0; i < cuts.GetBiquadCount(); ++i)
        cuts.GetBiquad(i)->G = 0.0, cuts.GetBiquad(i)->TRT60 = cuts.GetBiquad(i)->RT60;
    // The biquads were changed directly, which the window cannot notice, so it has to be told. The
    // kind FilterEdited makes it recompute the curve but keep the user's ranges.
    CPlotMeasurementForm::NotifyProfileChange(FilterEdited);
    EXPECT_GT(LevelAt(graph.Spectrum(), plot.GetFftSize(), fixtureModeLow), corrected + 3.0);
    EXPECT_EQ(plot.GetViewRange(CPlotGraph::FrequencyResponse)[CPlotGraph::YMax], dataYMax - 1.0);

    // A new profile appears in the selectors; the deleted one leaves them and its graph shows the room.
    CProfile::Create(0, "Other");
    // One entry for no profile and one for each of the two profiles.
    EXPECT_EQ(graph.GetSelector()->count(), 3);
    // The profile is deleted while the graph still shows it. The graph must drop its pointer, and
    // the reference cuts must not be used from here on.
    delete &cuts;
    EXPECT_EQ(graph.GetSelector()->count(), 2);
    EXPECT_EQ(graph.GetProfile(), nullptr);

    // Choosing a profile takes the ranges from the new data.
    ChooseProfile(graph, 1);
    // Holds only if the limit is a multiple of 5: 35 leaves no remainder, whereas 34 would be
    // compared with 30. The limit the user typed must be gone.
    EXPECT_EQ(plot.GetViewRange(CPlotGraph::FrequencyResponse)[CPlotGraph::YMax] -
                  std::fmod(plot.GetViewRange(CPlotGraph::FrequencyResponse)[CPlotGraph::YMax], 5.0),
              plot.GetViewRange(CPlotGraph::FrequencyResponse)[CPlotGraph::YMax]);
}

TEST_F(PlotWindowTest, ArrangementButtonsActAsOneGroup)
{
    CMeasurement& room = MeasureRoom();
    CPlotMeasurementWindow& plot = Open(room);
    // The buttons are read by their check state, so a group that left two of them pressed would
    // fail.
    const auto pressed = [&](int id) {
        return dynamic_cast<MFCUtil::CSimpleBitmapButton*>(MFCUtil::GetDlgItem(&plot, id))->GetCheck() == 1;
    };
    ClickButton(CPlotMeasurementWindow::IDC_STACKED);
    EXPECT_EQ(plot.GetSplitter()->orientation(), Qt::Vertical);
    EXPECT_TRUE(plot.GetGraph(1)->isVisible());
    EXPECT_TRUE(pressed(CPlotMeasurementWindow::IDC_STACKED));
    EXPECT_FALSE(pressed(CPlotMeasurementWindow::IDC_ONE_GRAPH));

    ClickButton(CPlotMeasurementWindow::IDC_SIDE_BY_SIDE);
    EXPECT_EQ(plot.GetSplitter()->orientation(), Qt::Horizontal);
    plot.GetSplitter()->setSizes({300, 200});
    // The sizes are read back because QSplitter fits the requested ones to the space it has.
    // Clicking the arrangement already in use must not move the divider.
    const QList<int> sizes = plot.GetSplitter()->sizes();
    ClickButton(CPlotMeasurementWindow::IDC_SIDE_BY_SIDE);
    EXPECT_EQ(plot.GetSplitter()->sizes(), sizes);
    EXPECT_TRUE(pressed(CPlotMeasurementWindow::IDC_SIDE_BY_SIDE));
    EXPECT_TRUE(UiCheck::LooksRight(plot));

    ClickButton(CPlotMeasurementWindow::IDC_ONE_GRAPH);
    EXPECT_FALSE(plot.GetGraph(1)->isVisible());
    EXPECT_FALSE(pressed(CPlotMeasurementWindow::IDC_SIDE_BY_SIDE));
}

TEST_F(PlotWindowTest, CursorFollowsADragAlongTheGraph)
{
    CMeasurement& room = MeasureRoom();
    CPlotMeasurementWindow& plot = Open(room);
    ClickTab(CPlotGraph::FrequencyResponse);
    CPlotMeasurementGraph& graph = *plot.GetGraph(0);
    // The plot area starts 70 pixels from the left and ends 70 before the right edge. It spans 250
    // Hz, so the drag starts at a tenth, 25 Hz, and ends at two fifths, 100 Hz. The tolerance of 1
    // Hz allows for whole pixels.
    const int W = graph.width() - 140;
    const int y = graph.height() / 2;
    Drag(graph, QPoint(70 + W / 10, y), {QPoint(70 + W / 5, y), QPoint(70 + 2 * W / 5, y)});
    EXPECT_TRUE(graph.Graph().IsCursorShown());
    EXPECT_NEAR(graph.Graph().GetCursor(), 100.0, 1.0);
    EXPECT_EQ(graph.Graph().GetReadout().xUnit, "(Hz)");
    EXPECT_EQ(graph.cursor().shape(), Qt::ArrowCursor);
    // Hovering near the cursor shows the sizing arrow.
    QTest::mouseMove(&graph, QPoint(graph.Graph().GetCursorX(graph.size()) + 2, y));
    EXPECT_EQ(graph.cursor().shape(), Qt::SizeHorCursor);
}

TEST_F(PlotWindowTest, DeletingTheMeasurementClosesItsWindows)
{
    CMeasurement* room = &MeasureRoom();
    Open(*room);
    ASSERT_TRUE(window);
    // The window is hidden at once but destroyed later, so it can still be asked for its
    // visibility here.
    delete room;
    EXPECT_FALSE(window->isVisible());
    // Deferred deletions wait for an event loop, which this test does not run, so they are carried
    // out explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    // The window hears nothing more.
    CPlotMeasurementForm::NotifyProfileChange(ProfileAdded);
}

}  // namespace
