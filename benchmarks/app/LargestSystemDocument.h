#pragma once

// The largest system the benchmarks build (support/FullSystem.h), n times over,
// made in the running program's document as a user makes it (its product
// windows placed in the diagram) and saved as a document file.

#include "ProgramSandbox.h"

#include "foundation/Stream.h"
#include "foundation/String.h"
#include "model/products/ModelPrompt.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>

class CConfigApp;
class CMainFrame;

namespace Bench {

// Tells on standard error what the program would have asked, and answers as
// an unattended run does.
class TellingPrompt : public CHeadlessPrompt {
public:
    explicit TellingPrompt(const char* program) : program(program) {}
    int Ask(const Util::String& text, const Util::String& caption, unsigned style) override;

private:
    const char* program;
};

// Sysloom started in this process for the largest system, as the benchmarks
// of the whole program start it: offscreen unless a platform is set, in a
// program sandbox of the benchmark's own (its documents are kept there too),
// its main window 1280 x 860 and idle, what it would ask told on standard
// error, its report stream quiet. Gone, it ends the program and removes the
// sandbox.
class ProgramForLargestSystem {
public:
    ProgramForLargestSystem(char* programName, const char* benchmark);
    ~ProgramForLargestSystem();
    ProgramForLargestSystem(const ProgramForLargestSystem&) = delete;
    ProgramForLargestSystem& operator=(const ProgramForLargestSystem&) = delete;

    // False, after saying why, when the sandbox or the program could not be made.
    bool Started() const { return started; }
    CConfigApp& App() { return program->App(); }
    CMainFrame& Frame();
    const std::filesystem::path& Sandbox() const { return sandbox; }

private:
    std::filesystem::path sandbox;
    std::unique_ptr<SysloomProgram> program;
    std::unique_ptr<TellingPrompt> prompt;
    std::optional<Util::PushCurrentStream> quiet;
    bool started = false;
};

struct SavedSystem {
    std::filesystem::path file;  // empty when it could not be saved
    std::size_t products = 0;
    int links = 0;
};

// Empties the document, builds the system `size` times over, lets the main
// window settle and saves it in `folder` as "Largest-<size>x.ovl".
SavedSystem SaveLargestSystem(CConfigApp& app, const std::filesystem::path& folder, int size, const char* program);

}  // namespace Bench
