// The document reader: any ".ovl" file opens into a system or is refused with
// the reader's own error, and closing the document leaves no product behind.
// The catalogues and the shipped definition files are those of the program.
// An input that begins with the line "#pipe" or "#device" puts a FIFO or a
// link to /dev/zero in the document's place: neither may be waited on or read.

#include "FuzzInput.h"
#include "document/ConfigDoc.h"
#include "catalogues/Catalogues.h"
#include "foundation/Exception.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <sys/stat.h>

namespace DocumentFuzz {

namespace fs = std::filesystem;

namespace {

fs::path fuzzedFile;

void DestroySystem()
{
    while (CProduct* last = SystemProducts().empty() ? nullptr : SystemProducts().back())
        CProduct::Destroy(last);
    for (auto& place : SpeakerTable())
        for (CProduct*& speaker : place)
            CProduct::Destroy(std::exchange(speaker, nullptr));
    GetSystemState().Reset();
}

}  // namespace

int Initialize(int*, char***)
{
    const char* sandbox = std::getenv("ORVANE_SANDBOX");
    const fs::path folder = fs::path(sandbox ? sandbox : fs::temp_directory_path().c_str()) / "fuzz-document";
    fs::create_directories(folder);
    fuzzedFile = folder / "Fuzzed.ovl";
    BuildCatalogues();
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    return 0;
}

int TestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::error_code ignored;
    fs::remove(fuzzedFile, ignored);
    if (input.starts_with("#pipe\n")) {
        ::mkfifo(fuzzedFile.c_str(), 0600);
    } else if (input.starts_with("#device\n")) {
        fs::create_symlink("/dev/zero", fuzzedFile, ignored);
    } else if (std::FILE* file = std::fopen(fuzzedFile.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    const FuzzInput::QuietReports quiet;
    CItemType::RegisterBuiltInTypes();
    CItem::CreateRoot("Products");
    {
        CConfigDoc document;
        if (document.OnNewDocument()) {
            try {
                (void)document.OnOpenDocument(fuzzedFile.c_str());
            } catch (const Util::Exception&) {
            }
        }
        document.DeleteContents();
    }
    DestroySystem();
    CItem::DeleteRoot();
    CItemType::ClearRegistry();
    return 0;
}

}  // namespace DocumentFuzz
