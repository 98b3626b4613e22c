// Sysloom started as a user starts it (build/Sysloom/Sysloom, its data folders
// beside it, the port scan on) with no document, and with the largest system
// the benchmarks build as its document (as a double-click on the file starts
// it), against a Qt-only program that shows an empty window, each start a
// process of its own, timed to the window shown and idle. For comparison it
// also starts a Qt-only program with a window like Sysloom's main window. The
// documents are made beforehand in this process by the program itself,
// offscreen.
//
//   bench_startup [runs] [sizes...]   (the largest system once over unless
//                                      sizes are given)

#include "LargestSystemDocument.h"
#include "ProgramSandbox.h"
#include "startup/StartupRuns.h"

#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "foundation/Stream.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace StartupBenchmark {

namespace {

// A start with a document may take at most this many times the empty window's.
constexpr double kMaxDocumentStartRatio = 2.0;

// Runs `work` with Qt's platform set to offscreen, and sets it back after.
template <typename Work>
auto Offscreen(Work work)
{
    const char* given = std::getenv("QT_QPA_PLATFORM");
    const std::optional<std::string> platform = given ? std::optional<std::string>(given) : std::nullopt;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    auto result = work();
    if (platform)
        setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
    else
        unsetenv("QT_QPA_PLATFORM");
    return result;
}

// The largest system's document at each size, saved in `folder` by Sysloom
// made in this process; the starts that open them.
std::optional<std::vector<Bench::ProgramStart>> DocumentStarts(char* name, const std::filesystem::path& folder,
                                                                const std::vector<int>& sizes)
{
    return Offscreen([&]() -> std::optional<std::vector<Bench::ProgramStart>> {
        Bench::SysloomProgram program(name, true);
        CConfigApp& app = program.App();
        if (!app.InitInstance())
            return std::nullopt;
        app.GetMainFrame()->resize(1280, 860);
        Bench::TellingPrompt prompt("bench_startup");
        SetModelPrompt(&prompt);
        Util::PushCurrentStream quiet(Util::GetNullStream());
        std::vector<Bench::ProgramStart> starts;
        for (const int size : sizes) {
            const Bench::SavedSystem saved = Bench::SaveLargestSystem(app, folder, size, "bench_startup");
            if (saved.file.empty())
                break;
            std::printf("%dx: %zu products, %d links, %ju bytes\n", size, saved.products, saved.links,
                        static_cast<std::uintmax_t>(std::filesystem::file_size(saved.file)));
            const std::string times = size == 1 ? "" : " " + std::to_string(size) + " times over";
            starts.push_back({"Sysloom with the largest system" + times, ORVANE_SYSLOOM_PROGRAM,
                              {saved.file.string()}, kMaxDocumentStartRatio});
        }
        SetModelPrompt(nullptr);
        app.ExitInstance();
        if (starts.size() != sizes.size())
            return std::nullopt;
        return starts;
    });
}

}  // namespace

int Main(int argc, char** argv)
{
    std::vector<int> sizes;
    for (int argument = 2; argument < argc; ++argument)
        sizes.push_back(std::max(1, std::atoi(argv[argument])));
    if (sizes.empty())
        sizes = {1};
    const std::filesystem::path documents = Bench::MakeProgramSandbox("bench_startup-documents");
    if (documents.empty())
        return 2;
    std::optional<std::vector<Bench::ProgramStart>> starts = DocumentStarts(argv[0], documents, sizes);
    int status = 2;
    if (starts) {
        starts->insert(starts->begin(), {"Sysloom main window", ORVANE_SYSLOOM_PROGRAM, {}});
        starts->insert(starts->begin(), Bench::ComparableQtWindow());
        status = Bench::CompareWithEmptyWindow("bench_startup", *starts, std::min(argc, 2), argv);
    }
    std::error_code ignored;
    std::filesystem::remove_all(documents, ignored);
    return status;
}

}  // namespace StartupBenchmark
