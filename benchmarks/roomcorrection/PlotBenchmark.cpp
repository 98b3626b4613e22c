// What room correction's windows cost on the user-interface thread: for one
// channel of 16,384 samples at 3000 Hz through a profile of seven cuts, the
// waterfall of 60 spectra and the low-frequency response the plot window
// computes (bound 50 ms, each); and one step of a handle drag in the filter
// graph of a channel with twenty filters (the drag, the response over the
// graph's columns and the whole picture redrawn, at 1x and 2x; bound 8 ms),
// each bound on the fastest run, in processor time.
//
//   bench_roomcorrection_plots [repetitions]

#include "SyntheticRoom.h"
#include "Timing.h"

#include "roomcorrection/Biquad.h"
#include "roomcorrection/ModeIdentification.h"
#include "roomcorrection/Profile.h"
#include "roomcorrection/RoomCorrection.h"
#include "ui/roomcorrection/FilterGraph.h"
#include "ui/roomcorrection/FilterLimits.h"
#include "ui/roomcorrection/PlotResponses.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace PlotBenchmark {

namespace {

constexpr double kFs = 3000.0;
constexpr double kComputeBoundMs = 50.0;
constexpr double kRedrawBoundMs = 8.0;

// Each call creates a new profile through CProfile::Create and hands it back by reference. Nothing
// here deletes it, so callers hold a borrowed object.
Tulme::CProfile& SevenCuts()
{
    Tulme::CProfile& profile = *Tulme::CProfile::Create(0, "Bench");
    for (int i = 0; i < 7; ++i) {
        Tulme::ModeFilter values;
        // The first argument runs from 0.8 to 1.4 over the seven filters while the second stays at
        // 0.3, so the cuts differ from one another.
        Tulme::DesignModeFilter(0.8 + 0.1 * i, 0.3, values);
        Tulme::CBiquad& filter = *profile.GetBiquad(profile.AddBiquad());
        // Gives 35, 60, 85, 110, 135, 160 and 185. Three of these, 85, 110 and 160, coincide with
        // modes of the synthetic response in Main.
        filter.Fc = 35 + 25 * i;
        filter.channels = 1;
        filter.RT60 = values.rt60;
        filter.TRT60 = values.trt60;
        filter.Fr = values.Fr;
        filter.Fe = values.Fe;
        filter.G = values.G;
        filter.Fp = values.Fp;
    }
    return profile;
}

}  // namespace

int Main(int argc, char** argv)
{
    // Has to come before the QApplication, which picks its platform plugin when constructed. A
    // platform already set in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // The argument can raise the count but not take it below kVerdictRounds. Text that is no
    // number reads as 0 and so gives that minimum.
    const int repetitions = std::max(static_cast<int>(Bench::kVerdictRounds), argc > 1 ? std::atoi(argv[1]) : 30);
    Bench::PrintMachine();

    const std::vector<double> raw = TestSupport::SyntheticResponse(
        {{42, 1.4}, {63, 0.9}, {85, 1.1}, {110, 0.7}, {160, 0.5}}, kFs, 16384, 60.0, 7);
    const Tulme::CProfile& profile = SevenCuts();
    const int n = int(raw.size());
    const int N = Tulme::PlotResponses::FftSize(n, 0);
    const int bins = Tulme::PlotResponses::Bins(N, kFs);
    // Declared outside the timed work so that storage grown in one run can serve the next.
    std::vector<double> filtered, spectrum, waterfall;

    // Timed alone and given no bound, to show how much of the two figures below is spent on the
    // cuts.
    const std::vector<double> filter = Bench::ProcessorTime(repetitions, [&] {
        Tulme::PlotResponses::Filter(filtered, raw.data(), n, kFs, &profile, 0);
    });
    const std::vector<double> lowFrequency = Bench::ProcessorTime(repetitions, [&] {
        // The cuts run again inside the timed work, so the bound covers the whole path from raw
        // samples to spectrum, not the transform alone.
        Tulme::PlotResponses::Filter(filtered, raw.data(), n, kFs, &profile, 0);
        Tulme::PlotResponses::LowFrequencyResponse(spectrum, filtered, N);
    });
    const std::vector<double> spectra = Bench::ProcessorTime(repetitions, [&] {
        Tulme::PlotResponses::Filter(filtered, raw.data(), n, kFs, &profile, 0);
        Tulme::PlotResponses::Waterfall(waterfall, filtered, N, kFs, bins);
    });
    // Leaves the line open so that the caller can end it or append a verdict. The width of 23 fits
    // the longest label, "waterfall of 60 spectra".
    const auto print = [](const char* what, const std::vector<double>& ms) {
        const Bench::Spread spread = Bench::Summarise(ms);
        std::printf("  %-23s fastest %7.2f ms, median %7.2f ms", what, spread.fastest, spread.median);
    };
    std::printf("plot of one channel (%d samples, %d-point spectra, %d bins, 7 cuts), processor time:\n", n, N, bins);
    print("the cuts alone", filter);
    std::printf("\n");
    print("low-frequency response", lowFrequency);
    std::printf(" (bound %.0f ms): %s\n", kComputeBoundMs,
                Bench::Judge("the low-frequency response", lowFrequency, kComputeBoundMs).text.c_str());
    print("waterfall of 60 spectra", spectra);
    std::printf(" (bound %.0f ms): %s\n", kComputeBoundMs,
                Bench::Judge("the waterfall of 60 spectra", spectra, kComputeBoundMs).text.c_str());

    // The filter graph of a channel with twenty filters, one drag step of a handle's edge.
    Tulme::CProfile& crowded = *Tulme::CProfile::Create(0, "Crowded");
    // Borrowed pointers into the profile, gathered while filters are still being added: they rely
    // on AddBiquad leaving the earlier ones in place.
    std::vector<Tulme::CBiquad*> shown;
    for (int i = 0; i < 20; ++i) {
        Tulme::CBiquad& filter = *crowded.GetBiquad(crowded.AddBiquad());
        filter.Fc = 25 + 11 * i;
        filter.channels = 1;
        Tulme::FilterLimits::Store(filter, -3.0 - 0.5 * i, 2.0 + 0.3 * i);
        shown.push_back(&filter);
    }
    for (qreal ratio : {1.0, 2.0}) {
        const QSize client(760, 480);
        // At 2x the image has 1520 by 960 pixels, but the device pixel ratio keeps the painter's
        // coordinates at 760 by 480, so the same drawing code serves both scales.
        QImage image(client * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        const Tulme::CFilterGraph graph(client);
        // 683 values at either scale, as the width is in logical pixels. The 2x pass therefore
        // adds work to the painting, not to the response.
        std::vector<double> response(std::size_t(client.width() - 77));
        int step = 0;
        const std::vector<double> redraws = Bench::ProcessorTime(repetitions, [&] {
            Tulme::CBiquad& dragged = *shown[10];
            const Tulme::CFilterGraph::HandleRect rect = graph.PlotRect(dragged);
            // Steps go +3, -3, +3 and so on, each from the edge as just read back, so every run
            // moves the handle without it drifting across the graph.
            graph.DragEdge(dragged, rect.right + (step++ % 2 ? -3 : 3));
            // All twenty filters work on this one array in turn. Without the refill, a run would
            // start from the curve the previous one left.
            std::fill(response.begin(), response.end(), 1.0);
            for (const Tulme::CBiquad* filter : shown)
                filter->GetResponse(response.data(), int(response.size()), kFs);
            // Lives only for one run, so setting up and ending the painting are part of the
            // measured time.
            QPainter painter(&image);
            graph.Paint(painter, shown, &dragged, QStringLiteral("Filter response - Front left"), &response);
        });
        const Bench::Spread redraw = Bench::Summarise(redraws);
        std::printf("filter graph drag step at %.0fx (20 filters): fastest %6.2f ms, median %6.2f ms (bound %.0f ms): "
                    "%s\n",
                    ratio, redraw.fastest, redraw.median, kRedrawBoundMs,
                    Bench::Judge(ratio > 1.0 ? "a drag step of the filter graph at 2x" : "a drag step of the filter graph at 1x",
                                 redraws, kRedrawBoundMs)
                        .text.c_str());
    }
    // Comes after the last use of both profiles and of the pointers in shown.
    Tulme::ResetRoomCorrection();
    // Returned whatever the verdicts were; they appear in the printed lines.
    return 0;
}

}  // namespace PlotBenchmark
