/*
 * Starts the program inside the benchmark's own process and builds the document its timings run
 * on. The constructor stops at the first step that fails and leaves Started() false, so a caller
 * tests that before using App() or Frame(). SaveLargestSystem then replaces whatever the running
 * program's document holds.
 */
#include "LargestSystemDocument.h"

#include "ProgramSandbox.h"
#include "support/FullSystem.h"

#include "Timing.h"

#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Bench {

ProgramForLargestSystem::ProgramForLargestSystem(char* programName, const char* benchmark)
{
    // Qt reads this when the application object is made, so it must be set before the program
    // below.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    sandbox = MakeProgramSandbox(benchmark);
    if (sandbox.empty())
        return;
    PrintLoadBefore();
    program = std::make_unique<SysloomProgram>(programName, true);
    if (!App().InitInstance()) {
        std::fprintf(stderr, "%s: the program did not start\n", benchmark);
        return;
    }
    Frame().resize(1280, 860);
    prompt = std::make_unique<TellingPrompt>(benchmark);
    SetModelPrompt(prompt.get());
    quiet.emplace(Util::GetNullStream());
    Idle(Frame());
    started = true;
}

ProgramForLargestSystem::~ProgramForLargestSystem()
{
    // A start that failed skips the shutdown, but its sandbox is still removed.
    if (started) {
        SetModelPrompt(nullptr);
        App().ExitInstance();
    }
    if (!sandbox.empty()) {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(sandbox, ignored);
    }
}

CMainFrame& ProgramForLargestSystem::Frame()
{
    return *App().GetMainFrame();
}

int TellingPrompt::Ask(const Util::String& text, const Util::String& caption, unsigned style)
{
    std::fprintf(stderr, "%s: %s\n", program, text.c_str());
    return CHeadlessPrompt::Ask(text, caption, style);
}

SavedSystem SaveLargestSystem(CConfigApp& app, const std::filesystem::path& folder, int size, const char* program)
{
    CAppDocument& document = *app.GetDocument();
    document.OnNewDocument();
    {
        // Lives only while the products are built; it ends before speakers are placed and outputs
        // linked.
        CProduct::CMakingMany many;
        BuildFullSystemProducts(program, size);
    }
    PlaceAllSpeakers();
    SavedSystem saved;
    saved.links = LinkAllOutputs();
    Idle(*app.GetMainFrame());
    // Size 16 gives "Largest-16x.ovl"; the page-switch timing reopens "Largest-1x.ovl" by this
    // name.
    const std::filesystem::path file = folder / ("Largest-" + std::to_string(size) + "x.ovl");
    if (!document.OnSaveDocument(Util::String(file.string()))) {
        std::fprintf(stderr, "%s: the document could not be saved\n", program);
        // Links are already counted here, so only the empty file tells of the failure.
        return saved;
    }
    saved.file = file;
    saved.products = SystemProducts().size();
    return saved;
}

}  // namespace Bench
