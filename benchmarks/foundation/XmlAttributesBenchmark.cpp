// What an element's attributes cost the XML reader: the parse of one element of
// 250 to 1,000 attributes (the most an element may hold), and the refusal of
// one of 2,000 to 200,000. Each is timed per attribute; the reader is linear
// when the processor time per attribute of an element of 200,000 is at most 4 times that
// of one of 20,000 (the parser alone takes the square of the count, 10 times),
// each the fastest of its rounds, every size timed in each round.
// The allocator keeps the memory a parse frees (Bench::KeepFreedMemory), so
// neither pays the system for fresh memory in each round.
//
//   bench_xml_attributes [repetitions]

#include "Timing.h"

#include "foundation/Exception.h"
#include "foundation/XML.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace XmlAttributesBenchmark {

namespace {

constexpr double kMaxRefusalGrowth = 4.0;

std::string ElementOf(int attributes)
{
    std::string text = "<r><e";
    for (int i = 0; i < attributes; ++i)
        text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return text + "/></r>";
}

// The processor time of parsing text, in milliseconds; whether it was refused.
double ParseMilliseconds(const std::string& text, bool& refused)
{
    refused = false;
    return Bench::CpuMilliseconds([&] {
        Util::XMLDoc document;
        try {
            document.Parse(text.c_str());
        } catch (const Util::Exception&) {
            refused = true;
        }
    });
}

}  // namespace

int Main(int argc, char** argv)
{
    const int repetitions = std::max(static_cast<int>(Bench::kVerdictRounds), argc > 1 ? std::atoi(argv[1]) : 5);
    Bench::KeepFreedMemory();
    Bench::PrintMachine();
    std::printf("%12s %10s %12s %16s\n", "attributes", "outcome", "fastest CPU ms", "ns per attribute");
    const int counts[] = {250, 500, 1000, 2000, 20'000, 200'000};
    std::vector<std::string> texts;
    std::vector<bool> refused(std::size(counts));
    std::vector<std::function<double()>> parses;
    for (std::size_t i = 0; i < std::size(counts); ++i) {
        texts.push_back(ElementOf(counts[i]));
        parses.push_back([&, i] {
            bool wasRefused = false;
            const double milliseconds = ParseMilliseconds(texts[i], wasRefused);
            refused[i] = wasRefused;
            return milliseconds * 1e6 / counts[i];
        });
    }
    // Every size in each round, so that the two the goal compares meet the same load.
    const std::vector<std::vector<double>> perAttribute = Bench::RunsInTurns(repetitions, parses);
    for (std::size_t i = 0; i < std::size(counts); ++i) {
        const double fastest = Bench::Summarise(perAttribute[i]).fastest;
        std::printf("%12d %10s %12.3f %16.1f\n", counts[i], refused[i] ? "refused" : "read", fastest * counts[i] / 1e6,
                    fastest);
    }
    const Bench::Judgement growth = Bench::Judge("refusal time per attribute, 200,000 against 20,000",
                                                 perAttribute[5], perAttribute[4], kMaxRefusalGrowth);
    std::printf("refusal time per attribute, 200,000 against 20,000: %s (at most %.1f)\n", growth.text.c_str(),
                kMaxRefusalGrowth);
    Bench::Require("elements of more than 1,000 attributes refused", refused[3] && refused[4] && refused[5]);
    return 0;
}

}  // namespace XmlAttributesBenchmark
