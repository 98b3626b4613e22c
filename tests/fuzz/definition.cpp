// The definition loader: a definition file loads into items, or fails with a
// Util::Exception and leaves nothing behind. The file lies in a data folder
// beside copies of the shipped files, so its includes find them.

#include "FuzzInput.h"
#include "FuzzProduct.h"
#include "foundation/Exception.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace DefinitionFuzz {

namespace fs = std::filesystem;

namespace {

fs::path fuzzedFile;

}  // namespace

int Initialize(int*, char***)
{
    const char* sandbox = std::getenv("ORVANE_SANDBOX");
    const fs::path folder = fs::path(sandbox ? sandbox : fs::temp_directory_path().c_str()) / "fuzz-definitions";
    fs::create_directories(folder);
    for (const auto& shipped : fs::directory_iterator(ORVANE_OVL_FOLDER))
        fs::copy_file(shipped.path(), folder / shipped.path().filename(), fs::copy_options::overwrite_existing);
    DefinitionFiles::SetDataFolder(folder);
    fuzzedFile = folder / "Fuzzed.ovl";
    return 0;
}

int TestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (std::FILE* file = std::fopen(fuzzedFile.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    const FuzzInput::QuietReports quiet;
    CItemType::RegisterBuiltInTypes();
    CItem::CreateRoot("Products");
    FuzzInput::Product product;
    Util::Buffer image(2048);
    try {
        CItem::LoadDefinitionFile(&product, "ovl\\Fuzzed.ovl", CItem::GetRoot(), &image);
        CItem::GetRoot()->Visit([](CItem* item, void*) {
            (void)item->CheckReferences();
            (void)item->GetPath();
            return true;
        });
    } catch (const Util::Exception&) {
        if (CItem::GetRoot()->GetFirstChild() || product.root)
            std::abort();  // a failed load must leave nothing behind
    }
    CItem::DeleteRoot();
    CItem::GetIncludedFiles().clear();
    CItemType::ClearRegistry();
    return 0;
}

}  // namespace DefinitionFuzz
