// From the start of the process to the main window shown and idle: Sysloom
// (with the program's data folder: its definitions and catalogues) side by side
// with a Qt Widgets program that shows one empty window. The benchmark starts
// itself as each program several times and prints the medians and their ratio.
//
//   bench_startup [runs]            the comparison (warm: one run of each first)
//   bench_startup --sysloom|--empty one start, timed by the caller

#include "ProgramSandbox.h"

#include "app/ConfigApp.h"
#include "app/MainFrame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace StartupBenchmark {

namespace {

// Once the window is shown and the event loop has nothing more to do, tells
// the caller (which stops its clock) and ends the loop.
void QuitWhenIdle(QWidget& window)
{
    QTimer::singleShot(0, &window, [&window] {
        if (!window.isVisible()) {
            QuitWhenIdle(window);
            return;
        }
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
}

int RunEmpty(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1024, 720);
    window.show();
    QuitWhenIdle(window);
    return app.exec();
}

int RunSysloom(char** argv)
{
    Bench::SysloomProgram program(argv[0], true);
    CConfigApp& app = program.App();
    if (!app.InitInstance())
        return 1;
    QuitWhenIdle(*app.GetMainFrame());
    app.exec();
    return app.ExitInstance();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double TimeRun(const char* program, const char* mode)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QString::fromLocal8Bit(program), {QString::fromLatin1(mode)});
    while (!process.canReadLine() && process.waitForReadyRead(60000)) {
    }
    const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    process.waitForFinished(60000);
    if (process.exitCode() != 0)
        std::fprintf(stderr, "%s ended with %d\n", mode, process.exitCode());
    return elapsed;
}

}  // namespace

int Main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc > 1 && std::strcmp(argv[1], "--empty") == 0)
        return RunEmpty(1, argv);
    if (argc > 1 && std::strcmp(argv[1], "--sysloom") == 0)
        return RunSysloom(argv);

    const std::filesystem::path sandbox = Bench::MakeProgramSandbox("bench_startup");
    if (sandbox.empty())
        return 2;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    TimeRun(argv[0], "--empty");
    TimeRun(argv[0], "--sysloom");
    std::vector<double> empty, sysloom;
    for (int run = 0; run < runs; ++run) {
        empty.push_back(TimeRun(argv[0], "--empty"));
        sysloom.push_back(TimeRun(argv[0], "--sysloom"));
    }
    std::error_code ignored;
    std::filesystem::remove_all(sandbox, ignored);
    const double emptyMs = Median(empty);
    const double sysloomMs = Median(sysloom);
    std::printf("empty Qt window: %.1f ms\nSysloom main window: %.1f ms\nratio: %.2f (goal at most 3, and under "
                "300 ms warm on 8 cores)\n",
                emptyMs, sysloomMs, sysloomMs / emptyMs);
    return sysloomMs / emptyMs <= 3.0 ? 0 : 1;
}

}  // namespace StartupBenchmark
