// What hostile texts cost the XML reader that documents, component lists,
// definition and preset files all go through: for each construct that could
// hide nesting or attributes from the reader's limits, the refusal of a text
// of 300 KB, 1 MB and 3 MB. Each is timed per byte; the refusal is linear when
// the time per byte of 3 MB is at most 4 times that of 300 KB.
//
//   bench_xml_constructs [repetitions]

#include "Timing.h"

#include "../../tests/support/HostileXml.h"

#include "foundation/Exception.h"
#include "foundation/XML.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace XmlConstructsBenchmark {

namespace {

constexpr double kMaxGrowthPerByte = 4.0;

}  // namespace

int Main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::atoi(argv[1]) : 5;
    Bench::PrintMachine();
    std::printf("%-58s %10s %10s %12s %12s\n", "construct", "bytes", "outcome", "median ms", "ns per byte");
    bool linear = true;
    for (const HostileXml::Construct& construct : HostileXml::Constructs()) {
        double first = 0.0;
        double last = 0.0;
        for (const std::size_t size : {std::size_t{300} << 10, std::size_t{1} << 20, std::size_t{3} << 20}) {
            const std::string text = HostileXml::TextOfSize(construct, size);
            bool refused = false;
            const double milliseconds = Bench::Time(repetitions, [&] {
                                            Util::XMLDoc document;
                                            try {
                                                document.LoadText(text, "hostile.xml");
                                            } catch (const Util::Exception&) {
                                                refused = true;
                                            }
                                        }).median;
            const double perByte = milliseconds * 1e6 / static_cast<double>(text.size());
            std::printf("%-58s %10zu %10s %12.3f %12.2f\n", construct.name, text.size(), refused ? "refused" : "read",
                        milliseconds, perByte);
            first = first == 0.0 ? perByte : first;
            last = perByte;
            linear = linear && refused;
        }
        linear = linear && last <= first * kMaxGrowthPerByte;
    }
    std::printf("every construct refused in time linear in its size (per byte at most %.1f times): %s\n",
                kMaxGrowthPerByte, linear ? "yes" : "no");
    return linear ? 0 : 1;
}

}  // namespace XmlConstructsBenchmark
