// How long setup takes from its start to its first painted page, against a
// program that shows an empty dialog, each a process of its own from start to
// end. Start-up may take at most three times as long: it once waited three
// seconds for its own single-instance mark to answer a probe before the event
// loop ran.

#include "setup/app/SetupApp.h"
#include "setup/wizard/SetupSheet.h"
#include "uiframework/dialogs/DialogBase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace SetupStartupBenchmark {

namespace {

constexpr double kMaxRatio = 3.0;

// Records the first paint of a widget.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
    bool painted = false;
};

// Shows the widget and runs the event loop until it has been painted; answers
// the milliseconds from start to the paint.
double UntilPainted(QWidget& widget, QWidget& watched, const QElapsedTimer& start)
{
    FirstPaint paint;
    watched.installEventFilter(&paint);
    widget.show();
    while (!paint.painted)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    watched.removeEventFilter(&paint);
    return static_cast<double>(start.nsecsElapsed()) / 1e6;
}

double Milliseconds(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Runs this program with the argument and answers the milliseconds until it
// ended; a negative number when it failed.
double TimeRun(const char* self, const char* what)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execl(self, self, what, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return Milliseconds(start);
}

// The empty dialog: a program that shows one and ends once it is painted.
int ShowEmptyDialog(int argc, char** argv)
{
    QApplication application(argc, argv);
    MFCUtil::CDialogBase empty(0);
    QElapsedTimer start;
    start.start();
    UntilPainted(empty, empty, start);
    return 0;
}

// setup's start-up steps up to its first painted page (install mode, nothing
// installed, no manifest), then the end.
int StartSetup(int argc, char** argv)
{
    CSetupApp app(argc, argv);
    app.InitResources();
    app.SetOwnProgram();
    if (app.ActivateRunningInstance())
        return 2;
    app.FindInstallation();
    app.ReadCommandLine();
    app.ChooseManifest();
    app.FindCompanyAndUser();
    app.LoadLocalManifest();
    CSetupSheet sheet("");
    sheet.SetWizardMode();
    CSetupApp::AddPages(sheet, app.PagesForMode());
    QElapsedTimer start;
    start.start();
    QWidget* page = sheet.GetActivePage();
    UntilPainted(sheet, page ? *page : static_cast<QWidget&>(sheet), start);
    return 0;
}

}  // namespace

int Main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc == 2 && std::strcmp(argv[1], "empty") == 0)
        return ShowEmptyDialog(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "setup") == 0)
        return StartSetup(argc, argv);

    std::string folder = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    setenv("ORVANE_SANDBOX", folder.c_str(), 1);
    // The best of a few runs each, so that a busy machine does not decide.
    double emptyMs = -1, setupMs = -1;
    for (int run = 0; run < 3; ++run) {
        const double empty = TimeRun(argv[0], "empty");
        const double setup = TimeRun(argv[0], "setup");
        if (empty < 0 || setup < 0) {
            std::fprintf(stderr, "a run failed\n");
            std::filesystem::remove_all(folder);
            return 2;
        }
        emptyMs = emptyMs < 0 ? empty : std::min(emptyMs, empty);
        setupMs = setupMs < 0 ? setup : std::min(setupMs, setup);
    }
    std::filesystem::remove_all(folder);
    const double ratio = setupMs / emptyMs;
    std::printf("empty dialog, start to painted and ended: %.1f ms\n", emptyMs);
    std::printf("setup, start to first painted page and ended: %.1f ms\n", setupMs);
    std::printf("ratio: %.2f (at most %.1f)\n", ratio, kMaxRatio);
    return ratio <= kMaxRatio ? 0 : 1;
}

}  // namespace SetupStartupBenchmark
