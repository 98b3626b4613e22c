// What the open's textual repairs cost on a damaged document: for each flaw an
// older writer left, a document holding nothing but that flaw, repeated to
// 192 KB, 4 and 16 times that. The repairs alone (each of them over the whole
// text, as a failed parse runs them) are timed per byte, in processor time
// (which the machine's load stretches less than the clock), the three sizes
// in turns once a round, the allocator keeping what each frees
// (Bench::KeepFreedMemory); they are linear when the time per byte at 16 times
// is at most 4 times that at 1, each the fastest of its rounds. The whole
// read as File > Open reads the file (the failed parse, the repairs, the parse
// again) is printed beside them: its parse builds a tree of every element and
// pays for the memory that takes.
//
//   bench_document_repairs [repetitions]

#include "Timing.h"

#include "document/ConfigDoc.h"
#include "document/DocumentRepairs.h"
#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "foundation/XML.h"
#include "model/products/ModelPrompt.h"
#include "platform/Folders.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace DocumentRepairBenchmark {

namespace {

constexpr double kMaxGrowthPerByte = 4.0;
constexpr std::size_t kBaseSize = std::size_t{192} << 10;

struct Flaw {
    const char* name;
    std::string element;  // repeated inside the document element
};

std::string DamagedText(const Flaw& flaw, std::size_t size)
{
    std::string text = "<?xml version=\"1.0\"?>\n<configuration>\n";
    while (text.size() < size)
        text += flaw.element;
    return text + "</configuration>\n";
}

}  // namespace

int Main(int argc, char** argv)
{
    const int repetitions = std::max(static_cast<int>(Bench::kVerdictRounds), argc > 1 ? std::atoi(argv[1]) : 5);
    const std::filesystem::path folder = Platform::TempFolder() / "repair-benchmark";
    std::filesystem::create_directories(folder);
    Bench::KeepFreedMemory();
    Util::PushCurrentStream quiet(Util::GetNullStream());
    CHeadlessPrompt prompt;
    SetModelPrompt(&prompt);
    Bench::PrintLoadBefore();

    const Flaw flaws[] = {
        {"an attribute value before an end tag", "<product name=\"CD\"</product>\n"},
        {"a start tag closed twice", "<product name=\"CD\">\n  />\n"},
        {"an output closed on a line of its own", "<output name=\"A\">x\n" + std::string(17, ' ') + "/>\n"},
        {"a body of \"</ alone", "\"</"},
    };
    std::printf("%-40s %10s %16s %12s %10s %16s\n", "flaw", "bytes", "repairs CPU ms", "ns per byte", "outcome",
                "open CPU ms");
    for (const Flaw& flaw : flaws) {
        // The three sizes, their repairs and their opens, in turns once a round.
        struct Size {
            std::string text;
            std::filesystem::path file;
            bool read = true;
        };
        std::vector<Size> sizes;
        for (const std::size_t scale : {1, 4, 16}) {
            Size size{DamagedText(flaw, kBaseSize * scale), folder / ("Damaged-" + std::to_string(scale) + ".ovl")};
            std::ofstream(size.file, std::ios::binary) << size.text;
            sizes.push_back(std::move(size));
        }
        std::vector<std::function<double()>> works;
        for (Size& size : sizes) {
            works.push_back([&size] {
                return Bench::CpuMilliseconds([&] {
                           std::string repaired = size.text;
                           DocumentRepairs::RemoveDoubleClose(repaired);
                           DocumentRepairs::CloseEmptyOutputs(repaired);
                           DocumentRepairs::CloseAttributeBeforeEndTag(repaired);
                       }) *
                       1e6 / static_cast<double>(size.text.size());
            });
            works.push_back([&size] {
                return Bench::CpuMilliseconds([&] {
                    CConfigDoc doc;
                    Util::XMLDoc document;
                    try {
                        doc.LoadXMLFile(document, size.file.string());
                    } catch (const Util::Exception&) {
                        size.read = false;
                    }
                });
            });
        }
        const std::vector<std::vector<double>> rounds = Bench::RunsInTurns(repetitions, works);
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const double perByte = Bench::Summarise(rounds[2 * i]).fastest;
            std::printf("%-40s %10zu %16.3f %12.2f %10s %16.3f\n", flaw.name, sizes[i].text.size(),
                        perByte * static_cast<double>(sizes[i].text.size()) / 1e6, perByte,
                        sizes[i].read ? "read" : "refused", Bench::Summarise(rounds[2 * i + 1]).fastest);
        }
        std::printf("  per byte at 16x against 1x: %s (at most %.1f)\n",
                    Bench::Judge(std::string(flaw.name) + ", repairs per byte at 16x against 1x", rounds[4], rounds[0],
                                 kMaxGrowthPerByte)
                        .text.c_str(),
                    kMaxGrowthPerByte);
    }
    std::filesystem::remove_all(folder);
    Bench::PrintMachine();
    return 0;
}

}  // namespace DocumentRepairBenchmark
