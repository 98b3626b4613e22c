#include "LargestSystemDocument.h"

#include "ProgramSandbox.h"
#include "support/FullSystem.h"

#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"

#include <cstdio>
#include <string>

namespace Bench {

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
        CProduct::CMakingMany many;
        BuildFullSystemProducts(program, size);
    }
    PlaceAllSpeakers();
    SavedSystem saved;
    saved.links = LinkAllOutputs();
    Idle(*app.GetMainFrame());
    const std::filesystem::path file = folder / ("Largest-" + std::to_string(size) + "x.ovl");
    if (!document.OnSaveDocument(Util::String(file.string()))) {
        std::fprintf(stderr, "%s: the document could not be saved\n", program);
        return saved;
    }
    saved.file = file;
    saved.products = SystemProducts().size();
    return saved;
}

}  // namespace Bench
