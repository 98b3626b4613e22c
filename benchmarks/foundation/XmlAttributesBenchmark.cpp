// What an element's attributes cost the XML reader: the parse of one element of
// 250 to 1,000 attributes (the most an element may hold), and the refusal of
// one of 2,000 to 200,000. Each is timed per attribute; the reader is linear
// when the time per attribute of an element of 200,000 is at most 4 times that
// of one of 20,000 (the parser alone takes the square of the count, 10 times).
// Both texts are larger than the allocator keeps at hand, so both pay for
// fresh memory alike; the one of 2,000 stays in the caches.
//
//   bench_xml_attributes [repetitions]

#include "Timing.h"

#include "foundation/Exception.h"
#include "foundation/XML.h"

#include <cstdio>
#include <cstdlib>
#include <string>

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

// The median milliseconds of parsing text; whether it was refused.
double ParseMilliseconds(int repetitions, const std::string& text, bool& refused)
{
    refused = false;
    return Bench::Time(repetitions, [&] {
               Util::XMLDoc document;
               try {
                   document.Parse(text.c_str());
               } catch (const Util::Exception&) {
                   refused = true;
               }
           })
        .median;
}

}  // namespace

int Main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::atoi(argv[1]) : 5;
    Bench::PrintMachine();
    std::printf("%12s %10s %12s %16s\n", "attributes", "outcome", "median ms", "ns per attribute");
    double firstRefused = 0.0;
    double lastRefused = 0.0;
    for (int attributes : {250, 500, 1000, 2000, 20'000, 200'000}) {
        bool refused = false;
        const double milliseconds = ParseMilliseconds(repetitions, ElementOf(attributes), refused);
        const double perAttribute = milliseconds * 1e6 / attributes;
        std::printf("%12d %10s %12.3f %16.1f\n", attributes, refused ? "refused" : "read", milliseconds, perAttribute);
        if (attributes == 20'000)
            firstRefused = perAttribute;
        if (attributes == 200'000)
            lastRefused = perAttribute;
    }
    const double growth = lastRefused / firstRefused;
    std::printf("refusal time per attribute, 200,000 against 20,000: %.2f (at most %.1f)\n", growth, kMaxRefusalGrowth);
    return growth <= kMaxRefusalGrowth ? 0 : 1;
}

}  // namespace XmlAttributesBenchmark
