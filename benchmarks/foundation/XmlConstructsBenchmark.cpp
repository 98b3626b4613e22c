// What hostile texts cost the XML reader that documents, component lists,
// definition and preset files all go through: for each construct that could
// hide nesting or attributes from the reader's limits, the refusal of a text
// of 300 KB, 1 MB and 3 MB, the three timed in each round. Each is timed per
// byte in processor time, the allocator keeping what a read frees (Bench::KeepFreedMemory); the
// refusal is linear when the time per byte of 3 MB is at most 4 times that of
// 300 KB, each the fastest of its rounds.
//
//   bench_xml_constructs [repetitions]

#include "Timing.h"

#include "../../tests/support/HostileXml.h"

#include "foundation/Exception.h"
#include "foundation/XML.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace XmlConstructsBenchmark {

namespace {

constexpr double kMaxGrowthPerByte = 4.0;

}  // namespace

int Main(int argc, char** argv)
{
    const int repetitions = std::max(static_cast<int>(Bench::kVerdictRounds), argc > 1 ? std::atoi(argv[1]) : 5);
    Bench::KeepFreedMemory();
    Bench::PrintMachine();
    std::printf("%-58s %10s %10s %12s %12s\n", "construct", "bytes", "outcome", "fastest CPU ms", "ns per byte");
    const std::size_t sizes[] = {std::size_t{300} << 10, std::size_t{1} << 20, std::size_t{3} << 20};
    for (const HostileXml::Construct& construct : HostileXml::Constructs()) {
        std::vector<std::string> texts;
        std::vector<std::function<double()>> refusals;
        bool refused = true;
        for (const std::size_t size : sizes)
            texts.push_back(HostileXml::TextOfSize(construct, size));
        for (const std::string& text : texts)
            refusals.push_back([&] {
                bool wasRefused = false;
                const double milliseconds = Bench::CpuMilliseconds([&] {
                    Util::XMLDoc document;
                    try {
                        document.LoadText(text, "hostile.xml");
                    } catch (const Util::Exception&) {
                        wasRefused = true;
                    }
                });
                refused = refused && wasRefused;
                return milliseconds * 1e6 / static_cast<double>(text.size());
            });
        // The three sizes in each round, so that the two the goal compares meet the same load.
        const std::vector<std::vector<double>> perByte = Bench::RunsInTurns(repetitions, refusals);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const double fastest = Bench::Summarise(perByte[i]).fastest;
            std::printf("%-58s %10zu %10s %12.3f %12.2f\n", construct.name, texts[i].size(), refused ? "refused" : "read",
                        fastest * static_cast<double>(texts[i].size()) / 1e6, fastest);
        }
        const std::string goal = std::string(construct.name) + ", per byte at 3 MB against 300 KB";
        std::printf("  per byte at 3 MB against 300 KB: %s (at most %.1f)\n",
                    Bench::Judge(goal, perByte.back(), perByte.front(), kMaxGrowthPerByte).text.c_str(),
                    kMaxGrowthPerByte);
        Bench::Require(std::string(construct.name) + ", refused", refused);
    }
    return 0;
}

}  // namespace XmlConstructsBenchmark
