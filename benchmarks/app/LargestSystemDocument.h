#pragma once

// The largest system the benchmarks build (support/FullSystem.h), n times over,
// made in the running program's document as a user makes it (its product
// windows placed in the diagram) and saved as a document file.

#include "foundation/String.h"
#include "model/products/ModelPrompt.h"

#include <cstddef>
#include <filesystem>

class CConfigApp;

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

struct SavedSystem {
    std::filesystem::path file;  // empty when it could not be saved
    std::size_t products = 0;
    int links = 0;
};

// Empties the document, builds the system `size` times over, lets the main
// window settle and saves it in `folder` as "Largest-<size>x.ovl".
SavedSystem SaveLargestSystem(CConfigApp& app, const std::filesystem::path& folder, int size, const char* program);

}  // namespace Bench
