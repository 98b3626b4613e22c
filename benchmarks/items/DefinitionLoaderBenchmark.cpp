// Measures how long the product definition loader takes for the largest
// reference definition file and for a generated file of 5,000 items, which
// must load in well under 50 ms.
//
//   bench_items [repetitions]

#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemProduct.h"
#include "model/items/ItemType.h"
#include "platform/Folders.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

class BenchmarkProduct : public IItemProduct {
public:
    CItem* GetRootItem() const override { return root; }
    void SetRootItem(CItem* item) override { root = item; }

private:
    CItem* root = nullptr;
};

constexpr int kGeneratedGroups = 500;
constexpr int kItemsPerGroup = 10;
constexpr int kGroupBytes = 16;
// The bound of the fastest load of the generated file.
constexpr double kGeneratedBoundMilliseconds = 25.0;

// A product of kGeneratedGroups folders of kItemsPerGroup items of every
// kind, made through template instances as the real files are.
void WriteGeneratedFile(const std::filesystem::path& path)
{
    std::ofstream file(path);
    file << R"(<product>
  <type name="Mode" display="enum"><choice name="Off" value="0"/><choice name="On" value="1"/><choice name="Auto" value="2"/></type>
  <type name="Level" display="int" min="-10" max="10" units="dB" leadingplus="true"/>
  <type name="Name" display="string" maxlength="4"/>
  <type name="Label" display="zarscii" maxlength="4"/>
  <type name="Data" display="binary" length="2"/>
  <type name="Distance" display="distance" max="60"/>
  <template name="Group">
    <item name="Mode" type="Mode"><address byte="0" bit="0" length="2"/>Auto</item>
    <item name="Enabled" type="bool"><address byte="0" bit="2" length="1"/>Yes</item>
    <item name="Level" type="Level"><address byte="0" bit="3" length="5"/>+3 dB</item>
    <item name="Count" type="int" max="255"><address byte="1" bit="0" length="8"/>$count</item>
    <item name="Name" type="Name"><address byte="2" bit="0" length="32"/>Item</item>
    <item name="Label" type="Label"><address byte="6" bit="0" length="24"/>AB</item>
    <item name="Data" type="Data"><address byte="9" bit="0" length="16"/>0x0102</item>
    <item name="Distance" type="Distance"><address byte="11" bit="0" length="8"/>10'</item>
    <item name="Delay" type="int" max="1000" scale="1/10" units="ms"><address byte="12" bit="0" length="10"/>12.5</item>
    <item name="Shown" type="bool"><address byte="13" bit="2" length="1"/><presentif item="Enabled"/></item>
  </template>
  <node name="Generated">
)";
    for (int group = 0; group < kGeneratedGroups; ++group)
        file << "    <node name=\"" << group << "\"><instance template=\"Group\" basebyte=\"" << group * kGroupBytes
             << "\" count=\"" << group % 256 << "\"/></node>\n";
    file << "  </node>\n</product>\n";
}

// The times of loading name into a fresh document, fastest first.
std::vector<double> Measure(const char* name, std::size_t imageSize, int repetitions, int& itemCount)
{
    std::vector<double> milliseconds;
    for (int i = 0; i < repetitions; ++i) {
        CItemType::RegisterBuiltInTypes();
        CItem::CreateRoot("Products");
        BenchmarkProduct product;
        Util::Buffer image(imageSize);
        const auto start = std::chrono::steady_clock::now();
        CItem::LoadDefinitionFile(&product, name, CItem::GetRoot(), &image);
        const auto end = std::chrono::steady_clock::now();
        milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        itemCount = 0;
        CItem::GetRoot()->Visit(
            [&itemCount](CItem*, void*) {
                ++itemCount;
                return true;
            },
            nullptr, Util::Tree<CItem>::VISIT_SKIP_SELF);
        CItem::DeleteRoot();
        CItemType::ClearRegistry();
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    return milliseconds;
}

void Print(const char* what, const std::vector<double>& milliseconds, int itemCount)
{
    std::printf("%-36s %6d items   fastest %8.2f ms   median %8.2f ms\n", what, itemCount, milliseconds.front(),
                milliseconds[milliseconds.size() / 2]);
}

}  // namespace

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    try {
        Util::PushCurrentStream quiet(Util::GetNullStream());
        int itemCount = 0;

        DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
        const std::vector<double> reference = Measure("ovl\\Reference.ovl", 2048, repetitions, itemCount);
        Print("ovl/Reference.ovl", reference, itemCount);

        const std::filesystem::path folder = Platform::TempFolder() / "definition-loader-benchmark";
        std::filesystem::create_directories(folder);
        WriteGeneratedFile(folder / "Generated.ovl");
        DefinitionFiles::SetDataFolder(folder);
        const std::vector<double> generated =
            Measure("ovl\\Generated.ovl", kGeneratedGroups * kGroupBytes, repetitions, itemCount);
        Print("generated (5,000 items)", generated, itemCount);
        std::filesystem::remove_all(folder);
        if (generated.front() > kGeneratedBoundMilliseconds) {
            std::fprintf(stderr, "Loading 5,000 items took %.2f ms, more than %.0f ms.\n", generated.front(),
                         kGeneratedBoundMilliseconds);
            return 1;
        }
    } catch (const Util::Exception& error) {
        std::fprintf(stderr, "%s\n", error.GetMessage());
        return 1;
    }
    return 0;
}
