// A text dump of every model's settings tree, one file per model in the build
// folder ("ovl-dump"), for reading: folders, items, kinds, types and the values
// the files give.

#include "ShippedModels.h"

#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "support/Regex.h"
#include "support/TestFiles.h"

#include <filesystem>
#include <functional>

namespace {

std::string DumpLine(CItem& item, int depth)
{
    std::string line(static_cast<std::size_t>(2 * depth), ' ');
    line += item.GetName().empty() ? std::string("(unnamed)") : std::string(item.GetName());
    const ItemKind kind = KindOf(item);
    if (kind == ItemKind::Folder)
        return line + "\\\n";
    line += "  [" + std::string(KindName(kind)) + ", " + std::string(CItemType::GetName(item.GetStoredType())) + "]";
    if (item.GetAddressCount() > 0) {
        const CItem::Address first = item.GetAddress(0);
        line += " @" + std::to_string(first.byte) + "." + std::to_string(first.bit) + "/" + std::to_string(item.GetBitCount());
    } else {
        line += " internal";
    }
    if (!item.IsWritable())
        line += " read-only";
    if (!item.IsVisible())
        line += " hidden";
    return line + " = " + std::string(item.GetText()) + "\n";
}

std::string Dump(CItem* root)
{
    std::string text;
    std::function<void(CItem*, int)> walk = [&](CItem* item, int depth) {
        text += DumpLine(*item, depth);
        for (CItem* child = item->GetFirstChild(); child; child = child->GetNextSibling())
            walk(child, depth + 1);
    };
    walk(root, 0);
    return text;
}

class SettingsDumpTest : public ShippedModelTest {};

TEST_F(SettingsDumpTest, EveryModelsTreeIsWrittenAsText)
{
    const std::filesystem::path folder = ORVANE_DUMP_FOLDER;
    std::filesystem::create_directories(folder);
    int anonymousTypes = 0;
    for (const ShippedModel& model : ShippedModels()) {
        CProduct* product = Make(model.row);
        ASSERT_NE(product, nullptr) << model.file;
        const std::string text = Dump(product->GetRootItem());
        // Every line names a kind and a value, or is a folder.
        std::size_t lines = 0;
        for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at)
            ++lines;
        EXPECT_GT(lines, 20u) << model.file;
        EXPECT_EQ(text.find("[?"), std::string::npos) << model.file;
        // A type of an item's own attributes is named after its place in a
        // definition file, so that two dumps of one model can be compared.
        for (const std::vector<std::string>& found : TestSupport::RegexFindAll(text, R"(, (Anon_[^\]]*)\])")) {
            EXPECT_TRUE(TestSupport::RegexMatch(found[1], R"(Anon_[^:/]+\.ovl:\d+:\d+(#\d+)?)"))
                << model.file << ": " << found[1];
            ++anonymousTypes;
        }
        TestSupport::WriteFile(folder / (std::filesystem::path(model.file).stem().string() + ".txt"), text);
        DestroySystem();
    }
    EXPECT_GT(anonymousTypes, 0) << "the models have types of their items' own";
}

}  // namespace
