// Measures the product definition loader: the largest reference definition
// file, a generated flat file of 5,000 items set against a raw read and parse
// of the same bytes, a generated templated file of 5,000 items, the largest
// shipped model's file with its includes set against a raw read and parse of
// the files it reads, and the memory a load keeps once its items and types
// are gone and the caches it filled are emptied. The raw read and parse reads
// each file with one read and hands its bytes to the XML parser directly,
// without the project's XML wrapper. Exits non-zero when the flat or the
// shipped load takes more than twice its raw parse, or the templated load
// more than 10 ms (in processor time, the fastest turn of each), or a load
// keeps 0.5 MB or more. It also
// prints what the definition caches hold after loading every shipped model
// file once, against their byte budget.
//
// Each load and its raw parse are timed in turns, after one untimed run of
// each, with the allocator keeping the memory freed for the process (no
// trimming, no separate mappings below 32 MB): otherwise the parse, whose
// whole tree is freed each time, would pay fresh page faults that the load,
// which keeps the heap it grew, does not.
//
//   bench_items [repetitions]
//   PROFILE_LOADS=n [PROFILE_FILE=name] bench_items
//                     loads the shipped file name (Hovan.ovl unless told) n
//                     times, each as a first load, and nothing else, for a
//                     profiler (callgrind's --toggle-collect=
//                     'CItem::LoadDefinitionFile*' then counts the loads alone)

#include "support/BenchmarkProduct.h"
#include "GeneratedDefinitions.h"
#include "RawParse.h"
#include "Timing.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "foundation/XML.h"
#include "model/items/DefinitionCaches.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/DefinitionRecording.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/items/ParsedDefinitions.h"
#include "platform/Folders.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace DefinitionLoaderBenchmark {

namespace {

constexpr double kLoadToParseBound = 2.0;
constexpr double kTemplatedBoundMilliseconds = 10.0;
constexpr double kKeptBoundMegabytes = 0.5;
constexpr double kMegabyte = 1 << 20;

std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

struct Timings {
    std::vector<double> milliseconds;  // fastest first
    std::vector<double> cpu;           // the processor time of each, in the order of the runs
    int itemCount = 0;
    double keptMegabytesPerLoad = 0;

    double Fastest() const { return milliseconds.front(); }
    double Median() const { return milliseconds[milliseconds.size() / 2]; }
};

struct ShippedFile {
    std::string name;                          // "Hovan.ovl"
    std::vector<std::filesystem::path> files;  // it and what it includes
    int items = 0;
};

// The shipped model file that makes the most items, with the files it reads.
// Files that only other files include do not load on their own and are passed over.
ShippedFile LargestShippedFile()
{
    ParsedDefinitions::Forget();
    DefinitionRecordings::Forget();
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

// Loading name into a fresh document with the built-in types only, as the
// first load in a process (its files read and parsed, none kept from an
// earlier load); the items and types are deleted afterwards, outside the time
// taken (on the clock and in processor time).
Bench::WallAndCpu LoadOnce(const Util::String& name, std::size_t imageSize, int& itemCount)
{
    ParsedDefinitions::Forget();
    DefinitionRecordings::Forget();
    CItemType::RegisterBuiltInTypes();
    CItem::CreateRoot("Products");
    BenchmarkProduct product;
    Util::Buffer image(imageSize);
    const Bench::WallAndCpu taken = Bench::MeasureWallAndCpu(
        [&] { CItem::LoadDefinitionFile(&product, name, CItem::GetRoot(), &image); });
    itemCount = 0;
    CItem::GetRoot()->Visit(
        [&itemCount](CItem*, void*) {
            ++itemCount;
            return true;
        },
        nullptr, Util::Tree<CItem>::VISIT_SKIP_SELF);
    CItem::DeleteRoot();
    CItemType::ClearRegistry();
    return taken;
}

void Sort(Timings& timings)
{
    std::sort(timings.milliseconds.begin(), timings.milliseconds.end());
}

Timings MeasureLoad(const Util::String& name, std::size_t imageSize, int repetitions)
{
    Timings timings;
    LoadOnce(name, imageSize, timings.itemCount);
    const std::size_t heapBefore = HeapInUse();
    for (int i = 0; i < repetitions; ++i) {
        const Bench::WallAndCpu taken = LoadOnce(name, imageSize, timings.itemCount);
        timings.milliseconds.push_back(taken.wall);
        timings.cpu.push_back(taken.cpu);
    }
    const double kept = static_cast<double>(HeapInUse()) - static_cast<double>(heapBefore);
    timings.keptMegabytesPerLoad = std::max(kept, 0.0) / repetitions / 1e6;
    Sort(timings);
    return timings;
}

// The raw read and parse of the files a load reads and the load itself, in turns,
// after one of each untimed.
struct ParseAndLoad {
    Timings parse;
    Timings load;
    // Each turn's load over its parse, on the clock and in processor time.
    std::vector<double> ratios;
    std::vector<double> cpuRatios;
};

ParseAndLoad MeasureParseAndLoad(const std::vector<std::filesystem::path>& files, const Util::String& name,
                                 std::size_t imageSize, int repetitions)
{
    ParseAndLoad measured;
    Bench::RawParseMilliseconds(files);
    LoadOnce(name, imageSize, measured.load.itemCount);
    const std::size_t heapBefore = HeapInUse();
    for (int i = 0; i < repetitions; ++i) {
        const Bench::WallAndCpu parse = Bench::RawParseTimes(files);
        const Bench::WallAndCpu load = LoadOnce(name, imageSize, measured.load.itemCount);
        measured.parse.milliseconds.push_back(parse.wall);
        measured.parse.cpu.push_back(parse.cpu);
        measured.load.milliseconds.push_back(load.wall);
        measured.load.cpu.push_back(load.cpu);
        measured.ratios.push_back(load.wall / parse.wall);
        measured.cpuRatios.push_back(load.cpu / parse.cpu);
    }
    const double kept = static_cast<double>(HeapInUse()) - static_cast<double>(heapBefore);
    measured.load.keptMegabytesPerLoad = std::max(kept, 0.0) / repetitions / 1e6;
    Sort(measured.parse);
    Sort(measured.load);
    return measured;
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

}  // namespace

int Main(int argc, char** argv)
{
    const int repetitions = std::max(static_cast<int>(Bench::kVerdictRounds), argc > 1 ? std::atoi(argv[1]) : 20);
    Bench::KeepFreedMemory();
    if (const char* loads = std::getenv("PROFILE_LOADS")) {
        const char* file = std::getenv("PROFILE_FILE");
        const Util::String name("ovl\\" + std::string(file ? file : "Hovan.ovl"));
        Util::PushCurrentStream quiet(Util::GetNullStream());
        DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
        int items = 0;
        try {
            for (int i = std::atoi(loads); i > 0; --i)
                LoadOnce(name, 4096, items);
        } catch (const Util::Exception& error) {
            std::fprintf(stderr, "%s\n", error.GetMessage());
            return 1;
        }
        std::printf("%s: %d items a load\n", name.c_str(), items);
        return 0;
    }
    const std::filesystem::path folder = Platform::TempFolder() / "definition-loader-benchmark";
    int status = 0;
    Bench::PrintLoadBefore();
    try {
        Util::PushCurrentStream quiet(Util::GetNullStream());
        std::filesystem::create_directories(folder);
        GeneratedDefinitions::WriteFlatFile(folder / "Flat.ovl");
        GeneratedDefinitions::WriteTemplatedFile(folder / "Templated.ovl");
        std::printf("flat file: %ju bytes; %d repetitions\n",
                    static_cast<std::uintmax_t>(std::filesystem::file_size(folder / "Flat.ovl")), repetitions);

        DefinitionFiles::SetDataFolder(folder);
        const ParseAndLoad flat =
            MeasureParseAndLoad({folder / "Flat.ovl"}, "ovl\\Flat.ovl", GeneratedDefinitions::kImageBytes, repetitions);
        const Timings templated = MeasureLoad("ovl\\Templated.ovl", GeneratedDefinitions::kImageBytes, repetitions);
        DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
        const Timings reference = MeasureLoad("ovl\\Reference.ovl", 2048, repetitions);
        const ShippedFile largest = LargestShippedFile();
        std::printf("definition caches after one load of each shipped model file: %zu parsed files %.2f MB, %zu "
                    "recordings %.2f MB; %.2f MB held of a budget of %.2f MB\n",
                    ParsedDefinitions::KeptFiles().size(), ParsedDefinitions::KeptBytes() / kMegabyte,
                    DefinitionRecordings::KeptCount(), DefinitionRecordings::KeptBytes() / kMegabyte,
                    DefinitionCaches::HeldBytes() / kMegabyte, DefinitionCaches::GetBudget() / kMegabyte);
        // What the allocator takes back when both caches are emptied: the
        // heap they held, counted apart from their own accounting.
        const std::size_t counted = DefinitionCaches::HeldBytes();
        const std::size_t heapBefore = HeapInUse();
        ParsedDefinitions::Forget();
        DefinitionRecordings::Forget();
        const std::size_t freed = heapBefore - std::min(heapBefore, HeapInUse());
        const bool withinBudget = freed <= DefinitionCaches::GetBudget();
        Bench::Require("the heap freed as both caches are emptied within their budget", withinBudget);
        std::printf("heap freed as both caches are emptied: %.2f MB (counted %.2f MB, %.2f times); %s the budget of "
                    "%.2f MB\n",
                    freed / kMegabyte, counted / kMegabyte, counted ? double(freed) / double(counted) : 0.0,
                    withinBudget ? "within" : "OVER", DefinitionCaches::GetBudget() / kMegabyte);
        const ParseAndLoad shipped =
            MeasureParseAndLoad(largest.files, Util::String("ovl\\" + largest.name), 4096, repetitions);

        Print("flat, raw read and parse", flat.parse);
        Print("flat, full load", flat.load);
        Print("templated, full load", templated);
        Print("ovl/Reference.ovl", reference);
        std::printf("flat load / raw parse, each turn %s, in processor time %s: %s (goal at most %.1f, aim 1.5)\n",
                    Bench::MinMedianMax(Bench::Summarise(flat.ratios), 2).c_str(),
                    Bench::MinMedianMax(Bench::Summarise(flat.cpuRatios), 2).c_str(),
                    Bench::Judge("the flat load against its raw parse", flat.load.cpu, flat.parse.cpu,
                                 kLoadToParseBound)
                        .text.c_str(),
                    kLoadToParseBound);
        const std::string shippedName = "ovl/" + largest.name;
        Print((shippedName + ", raw parse").c_str(), shipped.parse);
        Print((shippedName + ", full load").c_str(), shipped.load);
        std::printf("%s: %zu files; load / raw parse, each turn %s, in processor time %s: %s (goal at most %.1f)\n",
                    shippedName.c_str(), largest.files.size(),
                    Bench::MinMedianMax(Bench::Summarise(shipped.ratios), 2).c_str(),
                    Bench::MinMedianMax(Bench::Summarise(shipped.cpuRatios), 2).c_str(),
                    Bench::Judge("the largest shipped model's load against its raw parse", shipped.load.cpu,
                                 shipped.parse.cpu, kLoadToParseBound)
                        .text.c_str(),
                    kLoadToParseBound);
        std::printf("templated load: %s (bound %.0f ms)\n",
                    Bench::Judge("the templated load, in milliseconds of processor time", templated.cpu,
                                 kTemplatedBoundMilliseconds)
                        .text.c_str(),
                    kTemplatedBoundMilliseconds);
        for (const auto& [what, load] : {std::pair<const char*, const Timings*>{"flat", &flat.load},
                                         {"templated", &templated},
                                         {"ovl/Reference.ovl", &reference},
                                         {"the largest shipped model", &shipped.load}})
            Bench::Require(std::string("memory kept per load under its bound, ") + what,
                           load->keptMegabytesPerLoad < kKeptBoundMegabytes);
        Bench::PrintMachine();
    } catch (const Util::Exception& error) {
        std::fprintf(stderr, "%s\n", error.GetMessage());
        status = 2;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}

}  // namespace DefinitionLoaderBenchmark
