// Measures the product definition loader: the largest reference definition
// file, a generated flat file of 5,000 items set against the bare XML parse of
// the same text, a generated templated file of 5,000 items, the largest
// shipped model's file with its includes set against the bare parse of the
// files it reads, and the memory a load keeps once its items and types are
// gone. Exits non-zero when the flat or the shipped load takes more than twice
// its parse, the templated load 10 ms or more, or a load keeps 0.5 MB or more.
//
//   bench_items [repetitions]

#include "support/BenchmarkProduct.h"
#include "GeneratedDefinitions.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "foundation/XML.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "platform/Folders.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kLoadToParseBound = 2.0;
constexpr double kTemplatedBoundMilliseconds = 10.0;
constexpr double kKeptBoundMegabytes = 0.5;

std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

struct Timings {
    std::vector<double> milliseconds;  // fastest first
    int itemCount = 0;
    double keptMegabytesPerLoad = 0;

    double Fastest() const { return milliseconds.front(); }
    double Median() const { return milliseconds[milliseconds.size() / 2]; }
};

// Parsing the text alone, the way the loader reads it; the tree is destroyed
// outside the time taken.
Timings MeasureParse(const std::filesystem::path& path, int repetitions)
{
    Timings timings;
    for (int i = 0; i < repetitions; ++i) {
        auto document = std::make_unique<Util::XMLDoc>();
        const auto start = Clock::now();
        document->Load(Util::String(path.string()));
        timings.milliseconds.push_back(MillisecondsSince(start));
    }
    std::sort(timings.milliseconds.begin(), timings.milliseconds.end());
    return timings;
}

// Parsing every file of the list, the way the loader reads them.
Timings MeasureParseAll(const std::vector<std::filesystem::path>& paths, int repetitions)
{
    Timings timings;
    for (int i = 0; i < repetitions; ++i) {
        std::vector<std::unique_ptr<Util::XMLDoc>> documents;
        for (std::size_t n = 0; n < paths.size(); ++n)
            documents.push_back(std::make_unique<Util::XMLDoc>());
        const auto start = Clock::now();
        for (std::size_t n = 0; n < paths.size(); ++n)
            documents[n]->Load(Util::String(paths[n].string()));
        timings.milliseconds.push_back(MillisecondsSince(start));
    }
    std::sort(timings.milliseconds.begin(), timings.milliseconds.end());
    return timings;
}

struct ShippedFile {
    std::string name;                          // "Hovan.ovl"
    std::vector<std::filesystem::path> files;  // it and what it includes
    int items = 0;
};

// The shipped model file that makes the most items, with the files it reads.
// Files that only other files include do not load on their own and are passed over.
ShippedFile LargestShippedFile()
{
    ShippedFile largest;
    for (const auto& entry : std::filesystem::directory_iterator(ORVANE_OVL_FOLDER)) {
        if (entry.path().extension() != ".ovl")
            continue;
        ShippedFile file{entry.path().filename().string(), {entry.path()}, 0};
        CItemType::RegisterBuiltInTypes();
        CItem::CreateRoot("Products");
        BenchmarkProduct product;
        Util::Buffer image(4096);
        try {
            CItem::LoadDefinitionFile(&product, Util::String("ovl\\" + file.name), CItem::GetRoot(), &image);
            CItem::GetRoot()->Visit([&file](CItem*, void*) { return ++file.items > 0; });
            for (const Util::String& included : CItem::GetIncludedFiles())
                file.files.emplace_back(std::string(included));
        } catch (const Util::Exception&) {
            file.items = 0;
        }
        CItem::DeleteRoot();
        CItemType::ClearRegistry();
        if (file.items > largest.items)
            largest = file;
    }
    return largest;
}

// Loading name into a fresh document, each time with the built-in types only;
// the items and types are deleted after each load.
Timings MeasureLoad(const char* name, std::size_t imageSize, int repetitions)
{
    Timings timings;
    const std::size_t heapBefore = HeapInUse();
    for (int i = 0; i < repetitions; ++i) {
        CItemType::RegisterBuiltInTypes();
        CItem::CreateRoot("Products");
        BenchmarkProduct product;
        Util::Buffer image(imageSize);
        const auto start = Clock::now();
        CItem::LoadDefinitionFile(&product, name, CItem::GetRoot(), &image);
        timings.milliseconds.push_back(MillisecondsSince(start));
        timings.itemCount = 0;
        CItem::GetRoot()->Visit(
            [&timings](CItem*, void*) {
                ++timings.itemCount;
                return true;
            },
            nullptr, Util::Tree<CItem>::VISIT_SKIP_SELF);
        CItem::DeleteRoot();
        CItemType::ClearRegistry();
    }
    const double kept = static_cast<double>(HeapInUse()) - static_cast<double>(heapBefore);
    timings.keptMegabytesPerLoad = std::max(kept, 0.0) / repetitions / 1e6;
    std::sort(timings.milliseconds.begin(), timings.milliseconds.end());
    return timings;
}

void Print(const char* what, const Timings& timings)
{
    std::printf("%-28s", what);
    if (timings.itemCount > 0)
        std::printf(" %6d items", timings.itemCount);
    else
        std::printf(" %12s", "");
    std::printf("   fastest %7.2f ms   median %7.2f ms", timings.Fastest(), timings.Median());
    if (timings.itemCount > 0)
        std::printf("   kept %6.2f MB per load", timings.keptMegabytesPerLoad);
    std::printf("\n");
}

bool Within(bool ok, const char* what, double value, double bound, const char* unit)
{
    if (!ok)
        std::printf("%s: %.2f%s, not under the bound of %.2f%s.\n", what, value, unit, bound, unit);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const std::filesystem::path folder = Platform::TempFolder() / "definition-loader-benchmark";
    bool ok = true;
    try {
        Util::PushCurrentStream quiet(Util::GetNullStream());
        std::filesystem::create_directories(folder);
        GeneratedDefinitions::WriteFlatFile(folder / "Flat.ovl");
        GeneratedDefinitions::WriteTemplatedFile(folder / "Templated.ovl");
        std::printf("flat file: %ju bytes; %d repetitions\n",
                    static_cast<std::uintmax_t>(std::filesystem::file_size(folder / "Flat.ovl")), repetitions);

        // The bare parse runs first, on a heap that no load has grown.
        const Timings parse = MeasureParse(folder / "Flat.ovl", repetitions);
        DefinitionFiles::SetDataFolder(folder);
        const Timings flat = MeasureLoad("ovl\\Flat.ovl", GeneratedDefinitions::kImageBytes, repetitions);
        const Timings templated = MeasureLoad("ovl\\Templated.ovl", GeneratedDefinitions::kImageBytes, repetitions);
        DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
        const Timings reference = MeasureLoad("ovl\\Reference.ovl", 2048, repetitions);
        const ShippedFile largest = LargestShippedFile();
        const Timings shippedParse = MeasureParseAll(largest.files, repetitions);
        const Timings shipped =
            MeasureLoad(Util::String("ovl\\" + largest.name).c_str(), 4096, repetitions);

        Print("flat, bare XML parse", parse);
        Print("flat, full load", flat);
        Print("templated, full load", templated);
        Print("ovl/Reference.ovl", reference);
        const double ratio = flat.Fastest() / parse.Fastest();
        std::printf("flat load / bare parse: %.2f (fastest), %.2f (median)\n", ratio, flat.Median() / parse.Median());
        const std::string shippedName = "ovl/" + largest.name;
        Print((shippedName + ", bare parse").c_str(), shippedParse);
        Print((shippedName + ", full load").c_str(), shipped);
        const double shippedRatio = shipped.Fastest() / shippedParse.Fastest();
        std::printf("%s: %zu files; load / bare parse: %.2f (fastest), %.2f (median)\n", shippedName.c_str(),
                    largest.files.size(), shippedRatio, shipped.Median() / shippedParse.Median());

        ok = Within(ratio <= kLoadToParseBound, "Flat load against bare parse", ratio, kLoadToParseBound, "x") && ok;
        ok = Within(shippedRatio <= kLoadToParseBound, "Largest shipped load against bare parse", shippedRatio,
                    kLoadToParseBound, "x") && ok;
        ok = Within(templated.Fastest() < kTemplatedBoundMilliseconds, "Templated load", templated.Fastest(),
                    kTemplatedBoundMilliseconds, " ms") && ok;
        for (const Timings* load : {&flat, &templated, &reference, &shipped})
            ok = Within(load->keptMegabytesPerLoad < kKeptBoundMegabytes, "Memory kept per load",
                        load->keptMegabytesPerLoad, kKeptBoundMegabytes, " MB") && ok;
    } catch (const Util::Exception& error) {
        std::fprintf(stderr, "%s\n", error.GetMessage());
        ok = false;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return ok ? 0 : 1;
}
