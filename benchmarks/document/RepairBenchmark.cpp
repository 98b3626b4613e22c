// What the open's textual repairs cost on a damaged document: for each flaw an
// older writer left, a document holding nothing but that flaw, repeated to
// 192 KB, 4 and 16 times that. The repairs alone (each of them over the whole
// text, as a failed parse runs them) are timed per byte, in processor time
// (which the machine's load stretches less than the clock); they are linear
// when the time per byte at 16 times is at most 4 times that at 1. The whole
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
#include <string>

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
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::filesystem::path folder = Platform::TempFolder() / "repair-benchmark";
    std::filesystem::create_directories(folder);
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
    bool linear = true;
    for (const Flaw& flaw : flaws) {
        double first = 0.0;
        double last = 0.0;
        for (const std::size_t scale : {1, 4, 16}) {
            const std::filesystem::path file = folder / "Damaged.ovl";
            const std::string text = DamagedText(flaw, kBaseSize * scale);
            std::ofstream(file, std::ios::binary) << text;
            const double repairs = Bench::MedianCpu(repetitions, [&] {
                std::string repaired = text;
                DocumentRepairs::RemoveDoubleClose(repaired);
                DocumentRepairs::CloseEmptyOutputs(repaired);
                DocumentRepairs::CloseAttributeBeforeEndTag(repaired);
            });
            bool read = true;
            const double open = Bench::MedianCpu(repetitions, [&] {
                CConfigDoc doc;
                Util::XMLDoc document;
                try {
                    doc.LoadXMLFile(document, file.string());
                } catch (const Util::Exception&) {
                    read = false;
                }
            });
            const double perByte = repairs * 1e6 / static_cast<double>(text.size());
            std::printf("%-40s %10zu %16.3f %12.2f %10s %16.3f\n", flaw.name, text.size(), repairs, perByte,
                        read ? "read" : "refused", open);
            first = first == 0.0 ? perByte : first;
            last = perByte;
        }
        linear = linear && last <= first * kMaxGrowthPerByte;
    }
    std::filesystem::remove_all(folder);
    std::printf("the repairs of every damaged document in time linear in its size (per byte at most %.1f times): %s\n",
                kMaxGrowthPerByte, linear ? "yes" : "no");
    Bench::PrintMachine();
    return linear ? 0 : 1;
}

}  // namespace DocumentRepairBenchmark
