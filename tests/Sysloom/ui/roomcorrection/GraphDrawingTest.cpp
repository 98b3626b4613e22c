/*
 * Checks the plot drawing code from its number helpers up to finished images: tick steps, font
 * sizes, axis labels, the repair of ranges, waterfall traces, the cursor readout and the painted
 * pixels. GraphOf loads a CPlotGraph with values and ranges, after which tests query it for a
 * given client size or paint it into an image and count exact colours. The expected positions rest
 * on a plot area that starts at column 70 and is 140 narrower and, in the waterfall, 100 lower
 * than the client.
 */
#include "RoomWindowsFixture.h"

#include "ui/roomcorrection/GraphDrawing.h"
#include "ui/roomcorrection/PlotGraph.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Tulme;

namespace {

using Range = CPlotGraph::Range;

// Drawing and fonts need the application object.
class GraphDrawingTest : public testing::Test {
protected:
    void SetUp() override { EnsureRoomApplication(); }
};

TEST_F(GraphDrawingTest, TickStepsFollowTheRangesMantissa)
{
    // The step is 0.25, 0.5 or 1 times a power of ten, and the count is the number of whole steps
    // that fit. For 2.7 the step is 0.5 and 5 steps fit; for 0.375 it is 0.05 and 7 fit.
    const struct {
        double range;
        double step;
        int decimals;
        int steps;
    } cases[] = {
        {250.0, 50.0, 1, 5},  {2.7, 0.5, 1, 5},     {0.5, 0.1, 2, 5},      {60.0, 10.0, 1, 6},
        {1.5, 0.25, 1, 6},    {12345.0, 2500.0, 1, 4}, {0.375, 0.05, 2, 7}, {1.0, 0.25, 1, 4},
        {9.99, 1.0, 1, 9},    {std::ldexp(1.0, -25), 5e-9, 9, 5},
    };
    for (const auto& c : cases) {
        const TickStep tick = ChooseTickStep(c.range);
        // The tolerance is relative because the steps run from 5e-9 to 2500.
        EXPECT_NEAR(tick.step, c.step, c.step * 1e-9) << c.range;
        EXPECT_EQ(tick.decimals, c.decimals) << c.range;
        EXPECT_EQ(tick.Count(), c.steps) << c.range;
    }
}

TEST_F(RoomWindowsTest, GraphFontsTakeTheirWidthFromTheAskedWidth)
{
    const auto advance = [](int height, int width) {
        return QFontMetricsF(MakeGraphFont(height, width)).horizontalAdvance(QStringLiteral("-120.0"));
    };
    // Halving the asked width must narrow the text clearly, but fonts do not scale exactly, so
    // three quarters is enough.
    EXPECT_LT(advance(14, 4), advance(14, 8) * 0.75);
    // Sizes beyond the clamps draw as the clamps.
    EXPECT_EQ(advance(40, 40), advance(14, 8));
    EXPECT_EQ(MakeGraphFont(1, 1).pixelSize(), 2);
}

// Takes the view before the data range. The values hold one trace after another, so there must be
// points * traces of them.
CPlotGraph GraphOf(const std::vector<double>& values, int points, int traces, int kind, const Range& view,
                   const Range& data, double rate = 1000.0, int fftSize = 0)
{
    CPlotGraph graph;
    graph.SetData(values.data(), points, traces, fftSize, view, data, kind, rate, 0);
    return graph;
}

TEST_F(GraphDrawingTest, LevelAxesAreLabelledFromZeroOrFromTheBottom)
{
    const std::vector<double> values(10, 0.0);
    // If zero lies in the range, labels run from zero up and then from zero down, which keeps zero
    // on a tick; otherwise they start at the bottom. In the last case the step is 0.25 with one
    // decimal, so 0.25, 0.75 and 1.25 appear as 0.2, 0.8 and 1.2.
    const struct {
        double low, high;
        QStringList labels;
    } cases[] = {
        {-60, 20, {"0.0", "10.0", "20.0", "-10.0", "-20.0", "-30.0", "-40.0", "-50.0", "-60.0"}},
        {-60, -10, {"-60.0", "-50.0", "-40.0", "-30.0", "-20.0", "-10.0"}},
        {0, 1.5, {"0.0", "0.2", "0.5", "0.8", "1.0", "1.2", "1.5"}},
    };
    for (const auto& c : cases) {
        // A Range holds three pairs of low and high: the horizontal axis, the level, and the time
        // across the traces.
        const Range range{0, 1, c.low, c.high, 0, 1};
        EXPECT_EQ(GraphOf(values, 10, 1, CPlotGraph::TimePlot, range, range).YAxisLabels(300), c.labels) << c.low;
    }
}

TEST_F(GraphDrawingTest, EmptyRangesAreRepairedAndTheViewFollows)
{
    const std::vector<double> values(10, 0.0);
    const CPlotGraph graph =
        GraphOf(values, 10, 1, CPlotGraph::TimePlot, {0, 5, -3, 3, 0, 2}, {0, 0, -100, -100, 2, 1});
    // An empty or reversed pair keeps its low end and gets a new high one: 1 if low is 0, 0 if low
    // is negative, twice low if it is positive. So 2..1 becomes 2..4. Repairing the data range
    // also replaces the whole view, even its valid pairs.
    EXPECT_EQ(graph.GetDataRange(), (Range{0, 1, -100, 0, 2, 4}));
    EXPECT_EQ(graph.GetViewRange(), (Range{0, 1, -100, 0, 2, 4}));
    // A view range alone is repaired by itself.
    const CPlotGraph viewOnly =
        GraphOf(values, 10, 1, CPlotGraph::TimePlot, {3, 3, -5, -9, 0, 0}, {0, 10, -10, 10, 0, 1});
    EXPECT_EQ(viewOnly.GetViewRange(), (Range{3, 6, -5, 0, 0, 1}));
}

TEST_F(GraphDrawingTest, WaterfallDrawsTheTracesOfItsTimeViewBackToFront)
{
    const std::vector<double> values(60 * 50, -40.0);
    const QSize client(640, 480);
    // Traces are 1.5 s / 60 = 0.025 s apart, so 0.5 s is trace 20 and 1.0 s is trace 40. The end
    // is exclusive and stops at 60 even if the view runs on to 2.0 s.
    const struct {
        double from, to;
        int first, end;
    } cases[] = {{0.0, 1.5, 0, 60}, {0.5, 1.0, 20, 40}, {1.0, 2.0, 40, 60}};
    for (const auto& c : cases) {
        const CPlotGraph graph = GraphOf(values, 50, 60, CPlotGraph::Waterfall, {0, 250, -60, 0, c.from, c.to},
                                         {0, 250, -60, 0, 0, 1.5}, 3000.0, 2048);
        const CPlotGraph::TraceRange range = graph.GetTraceRange(client);
        EXPECT_EQ(range.first, c.first) << c.from;
        EXPECT_EQ(range.end, c.end) << c.from;
        // The first trace of the view lies on the back panel, the last nearly at the front.
        EXPECT_EQ(range.ShiftX(range.zeroTrace), 0);
        EXPECT_EQ(range.ShiftY(range.zeroTrace), 0);
        // The small addend keeps a quotient that falls just short of a whole number from losing a
        // trace when truncated. The count follows the view, not the data: 1.0 to 2.0 s gives 40
        // traces of depth though only 20 exist.
        const int traces = int(std::trunc(c.to / 0.025 + 1e-9)) - range.zeroTrace;
        // The full depth is a sixth of the plot width and two sevenths of its height: 500 / 6 is
        // about 83 and 380 * 2 / 7 about 109.
        EXPECT_NEAR(range.ShiftX(range.zeroTrace + traces), std::lround((640 - 140) / 6.0), 1);
        EXPECT_NEAR(range.ShiftY(range.zeroTrace + traces), std::lround((480 - 100) * 2.0 / 7.0), 1);
    }
}

TEST_F(GraphDrawingTest, WaterfallViewShorterThanOneTraceDrawsThatTraceWithoutShift)
{
    const std::vector<double> values(60 * 50, -40.0);
    CPlotGraph graph = GraphOf(values, 50, 60, CPlotGraph::Waterfall, {0, 250, -60, 0, 0.51, 0.52},
                               {0, 250, -60, 0, 0, 1.5}, 3000.0, 2048);
    const CPlotGraph::TraceRange range = graph.GetTraceRange(QSize(640, 480));
    // 0.51 / 0.025 is 20.4, so the view falls within trace 20. A single trace has no depth to
    // spread over, so both shifts are 0.
    EXPECT_EQ(range.first, 20);
    EXPECT_EQ(range.end, 21);
    EXPECT_EQ(range.px, 0.0);
    EXPECT_EQ(range.py, 0.0);
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter painter(&image);
    graph.Paint(painter, image.size());
    painter.end();
    EXPECT_GT(CountColour(image, qRgb(0, 0, 255)), 100);
}

// A ramp of 1000 samples at 1000 Hz: sample i is i / 1000.
std::vector<double> Ramp()
{
    std::vector<double> values(1000);
    for (int i = 0; i < 1000; ++i)
        values[std::size_t(i)] = i / 1000.0;
    return values;
}

TEST_F(GraphDrawingTest, CursorReadoutShowsThePositionAndTheValueThere)
{
    const std::vector<double> values = Ramp();
    const Range range{0, 1, 0, 1, 0, 0};
    CPlotGraph graph = GraphOf(values, 1000, 1, CPlotGraph::TimePlot, range, range);
    const QSize client(640, 400);  // plot width 500
    EXPECT_TRUE(graph.GetReadout().x.isEmpty());
    // Time is (x - 70) / 500 in this view, so column 320 gives 0.5. On the ramp the value equals
    // the time, so a wrong sample shows at once.
    const struct {
        int x;
        QString time, value;
    } cases[] = {
        {70, "0.000", "0.000000"},
        {320, "0.500", "0.500000"},
        {445, "0.750", "0.750000"},
        {570, "0.999", "0.999000"},  // past the data's end: the last sample
    };
    for (const auto& c : cases) {
        graph.MoveCursor(c.x, client);
        const CPlotGraph::Readout readout = graph.GetReadout();
        EXPECT_EQ(readout.x, c.time) << c.x;
        EXPECT_EQ(readout.xUnit, "(sec)");
        EXPECT_EQ(readout.y, c.value) << c.x;
        // The last sample, 999, lies at 70 + 499.5, so a cursor set at 570 is drawn at 569.
        EXPECT_EQ(graph.GetCursorX(client), c.x == 570 ? 569 : c.x);
    }
    // Outside the plot area the cursor stays where it was.
    graph.MoveCursor(20, client);
    EXPECT_EQ(graph.GetReadout().x, "0.999");
}

TEST_F(GraphDrawingTest, WaterfallReadoutShowsTheFirstVisibleTrace)
{
    // Trace e holds the level -e everywhere.
    std::vector<double> values(60 * 100);
    for (int e = 0; e < 60; ++e)
        std::fill_n(values.begin() + e * 100, 100, -double(e));
    CPlotGraph graph = GraphOf(values, 100, 60, CPlotGraph::Waterfall, {0, 250, -60, 0, 0.5, 1.5},
                               {0, 250, -60, 0, 0, 1.5}, 3000.0, 1200);
    const QSize client(640, 480);
    graph.MoveCursor(400, client);
    // The view starts at 0.5 s, which is trace 20, and that trace holds -20 throughout.
    EXPECT_EQ(graph.GetReadout().y, "-20.0000");
    EXPECT_EQ(graph.GetReadout().yUnit, "(dB)");
    // The back panel begins about 83 columns right of the plot's left edge, so 40 falls short of
    // it and 84 is just inside.
    EXPECT_FALSE(graph.HitPlotArea(70 + 40, client));  // left of the back panel
    EXPECT_TRUE(graph.HitPlotArea(70 + 84, client));
}

TEST_F(GraphDrawingTest, AxesAndCurveAreDrawnSharpAtOneAndTwoTimes)
{
    const std::vector<double> values = Ramp();
    const Range range{0, 1, 0, 1, 0, 0};
    for (qreal ratio : {1.0, 2.0}) {
        CPlotGraph graph = GraphOf(values, 1000, 1, CPlotGraph::TimePlot, range, range);
        // The image has 640 x 400 times ratio device pixels, while Paint is still given the
        // logical size.
        QImage image(QSize(640, 400) * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        graph.Paint(painter, QSize(640, 400));
        painter.end();
        // The frame and grid in black, the ramp in pure blue: no blend of colours at either ratio.
        EXPECT_GT(CountColour(image, qRgb(0, 0, 0)), int(2 * (500 + 313) * ratio)) << ratio;
        EXPECT_GT(CountColour(image, qRgb(0, 0, 255)), int(400 * ratio)) << ratio;
        // This is the even mix of blue and white that a smoothed line would leave behind.
        EXPECT_EQ(CountColour(image, qRgb(128, 128, 255)), 0) << ratio;
    }
}

TEST_F(GraphDrawingTest, ColumnsOutsideTheDataStayEmptyAndZoomingDrawsSamples)
{
    const std::vector<double> values = Ramp();
    const QSize client(640, 400);
    // Returns the blue pixels of the whole image and those in the left half of the plot, columns
    // 70 to 319.
    auto bluePixels = [&](const Range& view) {
        CPlotGraph graph = GraphOf(values, 1000, 1, CPlotGraph::TimePlot, view, Range{0, 1, 0, 1, 0, 0});
        QImage image(client, QImage::Format_RGB32);
        QPainter painter(&image);
        graph.Paint(painter, client);
        painter.end();
        int leftHalf = 0;
        for (int x = 70; x < 320; ++x)
            for (int y = 37; y < 350; ++y)
                leftHalf += image.pixel(x, y) == qRgb(0, 0, 255) ? 1 : 0;
        return std::pair{CountColour(image, qRgb(0, 0, 255)), leftHalf};
    };
    // A view twice as wide as the data: the right half of the plot stays empty.
    const auto [wide, wideLeft] = bluePixels({0, 2, 0, 1, 0, 0});
    // The data ends at the middle of the view, so two pixels are allowed for the line's end on the
    // border.
    EXPECT_LE(wide - wideLeft, 2);
    EXPECT_GT(wide, 100);
    // Ten samples over the whole width: a line from point to point.
    const auto [zoomed, zoomedLeft] = bluePixels({0.1, 0.11, 0, 1, 0, 0});
    EXPECT_GT(zoomed, 0);
    // About 50 columns separate neighbouring samples here. Some blue must lie in the right half,
    // so the line has to go on past the middle.
    EXPECT_LT(zoomedLeft, zoomed);
}

}  // namespace
