// How long Sysloom stays alive after its last window closes: the program started
// as a user starts it, without a document and with its start-up port scan on,
// its main window closed once it is shown, and the time from the close to the
// end of its process. Two machines: one whose only ports are simulated products
// that never answer (the scan is then waiting on one of them when the window
// closes) and one without serial ports. Each run is a process of its own in a
// sandbox of the benchmark's; the bound is 100 ms for the fastest run of each
// (of at least 5). The
// first run ends the program for the first time in its sandbox: it saves
// every setting for the first time.
//
//   bench_exit [runs]
//   bench_exit --sysloom     one start, closed when a line arrives on its input

#include "ProgramSandbox.h"

#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "foundation/Settings.h"
#include "platform/SerialPortNames.h"
#include "platform/SimulatedProduct.h"
#include "Timing.h"

#include <QProcess>
#include <QSocketNotifier>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace ExitBenchmark {

namespace {

namespace fs = std::filesystem;

constexpr double kBoundMs = 100.0;
constexpr int kSilentPorts = 2;

long long MonotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The child: Sysloom on the sandbox's ports; a line on its input closes the
// main window as the user closes it, and the time of the close is printed.
int RunSysloom(char** argv)
{
    const fs::path sandbox = std::getenv("ORVANE_SANDBOX");
    Platform::SetSerialRoots({(sandbox / "dev").string(), (sandbox / "sys").string()});
    Bench::SysloomProgram program(argv[0], false);
    CConfigApp& app = program.App();
    QSocketNotifier told(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&told, &QSocketNotifier::activated, &app, [&app, &told] {
        told.setEnabled(false);
        CMainFrame* frame = app.GetMainFrame();
        if (!frame)
            return;
        std::printf("closed %lld\n", MonotonicNanoseconds());
        std::fflush(stdout);
        frame->close();
    });
    return app.Run();
}

struct Machine {
    const char* what;
    int silentPorts;
};

// One start: the window closed once shown (and, with silent ports, once the
// scan is talking to the first); the time from the close to the process's end.
double TimeExit(const char* program, const Machine& machine, std::vector<std::unique_ptr<Platform::SimulatedProduct>>& products)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QString::fromLocal8Bit(program), {QStringLiteral("--sysloom")});
    if (!process.waitForStarted(60000))
        return -1.0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto scanTalks = [&] {
        return machine.silentPorts == 0 || !products.front()->Received().empty();
    };
    // The main window is up when the scan talks; without ports, a moment after the start.
    if (machine.silentPorts == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    while (!scanTalks() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    process.write("close\n");
    process.waitForBytesWritten(1000);
    process.waitForFinished(60000);
    const long long ended = MonotonicNanoseconds();
    const QByteArray output = process.readAllStandardOutput();
    const int at = output.lastIndexOf("closed ");
    if (at < 0 || process.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "bench_exit: the program ended without closing its window (%s)\n", output.constData());
        return -1.0;
    }
    const long long closed = std::atoll(output.constData() + at + 7);
    return static_cast<double>(ended - closed) / 1e6;
}

// The runs on one machine, judged; false when a run did not end as it should.
bool Measure(const char* program, const fs::path& sandbox, const Machine& machine, int runs)
{
    std::error_code ignored;
    fs::create_directories(sandbox / "sys");
    std::vector<std::unique_ptr<Platform::SimulatedProduct>> products;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        // Fresh products each run: the first's input tells when the scan talks.
        products.clear();
        fs::remove_all(sandbox / "dev", ignored);
        fs::create_directories(sandbox / "dev");
        for (int port = 0; port < machine.silentPorts; ++port) {
            auto& product = products.emplace_back(std::make_unique<Platform::SimulatedProduct>());
            product->RunInRealTime();
            product->InjectFault(Platform::SimulatedProduct::Fault::Silence, 0);
            fs::create_symlink(product->SlavePath(), sandbox / "dev" / ("ttyUSB" + std::to_string(port)));
        }
        const double ms = TimeExit(program, machine, products);
        if (ms < 0)
            return false;
        times.push_back(ms);
    }
    const Bench::Spread spread = Bench::Summarise(times);
    std::string each;
    for (double ms : times)
        each += (each.empty() ? "" : ", ") + std::to_string(static_cast<int>(ms + 0.5));
    std::printf("%s: from the window's close to the end of the process %s ms: %s (bound %.0f); each run in turn: "
                "%s ms\n",
                machine.what, Bench::MinMedianMax(spread).c_str(),
                Bench::Judge(std::string(machine.what) + ", from the close to the end", times, kBoundMs).text.c_str(),
                kBoundMs, each.c_str());
    return true;
}

}  // namespace

int Main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc > 1 && std::strcmp(argv[1], "--sysloom") == 0)
        return RunSysloom(argv);

    const fs::path sandbox = Bench::MakeProgramSandbox("bench_exit");
    if (sandbox.empty())
        return 2;
    Bench::PrintLoadBefore();
    // The scan runs at start-up, as the user has it.
    WinUtil::_CStatic<bool>::Get("Options", "Check Port", true) = true;
    WinUtil::CStaticObject::SaveAll();
    const int runs = std::max(static_cast<int>(Bench::kVerdictRounds), argc > 1 ? std::atoi(argv[1]) : 7);
    bool ok = Measure(argv[0], sandbox, {"the scan waiting on a silent port", kSilentPorts}, runs);
    ok = ok && Measure(argv[0], sandbox, {"no serial ports", 0}, runs);
    std::printf("(fastest / median / slowest of %d)\n", runs);
    Bench::PrintMachine();
    std::error_code ignored;
    fs::remove_all(sandbox, ignored);
    return ok ? 0 : 2;
}

}  // namespace ExitBenchmark
