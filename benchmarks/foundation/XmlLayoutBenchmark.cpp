// What a file's layout costs the XML reader that documents, component lists,
// definition and options files all go through: the same elements written one
// a line and all on one line, at 64 KB, 4 and 16 times that, each read as the
// readers read it (parsed, then every element's text taken). For each kind of
// content that makes the reader look back at the source (texts with blanks at
// their ends, what it cannot read as written: bare "&", references and
// characters beyond Latin-1; comments) both layouts at every size are read in
// turns, once a round, the allocator keeping what a read frees
// (Bench::KeepFreedMemory: the large reads would otherwise pay the system's
// page faults each round, which the small ones never do), and it judges, in
// one run, on the fastest rounds:
// - the time per byte (processor time) at 16 times at most 4 times that at 1;
// - one line at most 2 times many lines, at 16 times;
// - the read's peak memory at 16 times, on one line, at most 1.5 times that of
//   the same elements without what the reader looks back for (the unread
//   places are told up to a hundred and counted past them).
//
//   bench_xml_layout [repetitions]

#include "Timing.h"

#include "foundation/XML.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace XmlLayoutBenchmark {

namespace {

constexpr double kMaxGrowthPerByte = 4.0;
constexpr double kMaxOneLineAgainstLines = 2.0;
constexpr double kMaxMemoryAgainstPlain = 1.5;
constexpr std::size_t kBaseSize = std::size_t{64} << 10;
constexpr int kScales[] = {1, 4, 16};

struct Content {
    const char* name;
    std::string element;  // repeated inside the document element
    std::string plain;    // as long, with nothing the reader looks back for
};

std::string Repeat(const std::string& text, int times)
{
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

std::string Document(const std::string& element, std::size_t size, bool oneLine)
{
    std::string text = "<?xml version=\"1.0\"?>\n<list>";
    while (text.size() < size) {
        if (!oneLine)
            text += "\n";
        text += element;
    }
    return text + "\n</list>\n";
}

// Parsed and every element's text taken, as the readers do.
void Read(const std::string& text)
{
    Util::XMLDoc document;
    document.LoadText(text, "layout.xml");
    std::size_t length = 0;
    const Util::XMLElement root = document.GetRoot();
    for (auto element = root.Begin(); element != root.End(); ++element)
        length += element.GetText().size();
    if (length == 0)
        std::abort();
}

long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::string(field).size());
    return -1;
}

// The most memory the read took beyond what the process held before it, in
// bytes: the peak of the resident size, set back to the present size first
// (/proc/self/clear_refs); -1 where the system does not set it back.
double PeakBytes(const std::string& text)
{
    malloc_trim(0);
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        if (!clear.flush())
            return -1;
    }
    const long before = StatusKilobytes("VmRSS:");
    Read(text);
    const long peak = StatusKilobytes("VmHWM:");
    return before < 0 || peak < 0 ? -1 : static_cast<double>(peak - before) * 1024;
}

}  // namespace

int Main(int argc, char** argv)
{
    const int repetitions = std::max(static_cast<int>(Bench::kVerdictRounds), argc > 1 ? std::atoi(argv[1]) : 5);
    Bench::KeepFreedMemory();
    Bench::PrintLoadBefore();
    const Content contents[] = {
        {"texts with blanks at their ends", "<t> a text </t>", "<t>-a-text-</t>"},
        {"bare \"&\"", "<t>" + Repeat("a & ", 16) + "</t>", "<t>" + Repeat("a b ", 16) + "</t>"},
        {"references beyond Latin-1", "<t>" + Repeat("&#x263A;", 16) + "</t>", "<t>" + Repeat("&#x0041;", 16) + "</t>"},
        {"characters beyond Latin-1", "<t>" + Repeat("\xE2\x98\xBA", 32) + "</t>", "<t>" + Repeat("abc", 32) + "</t>"},
        {"comments", "<!-- a comment --><t>text</t>", "<t>text</t><t>a-longer-text</t>"},
    };
    std::printf("%-32s %9s %10s %14s %12s %14s\n", "content", "layout", "bytes", "CPU ms", "ns per byte",
                "peak MB");
    for (const Content& content : contents) {
        // Both layouts at every scale, each read once a round in turns with
        // the others, in processor time per byte.
        struct Layout {
            bool oneLine;
            std::string text;
        };
        std::vector<Layout> reads;
        for (const bool oneLine : {false, true})
            for (const int scale : kScales)
                reads.push_back({oneLine, Document(content.element, kBaseSize * static_cast<std::size_t>(scale), oneLine)});
        std::vector<std::function<double()>> works;
        for (const Layout& read : reads)
            works.push_back([&read] {
                return Bench::CpuMilliseconds([&] { Read(read.text); }) * 1e6 / static_cast<double>(read.text.size());
            });
        const std::vector<std::vector<double>> perByte = Bench::RunsInTurns(repetitions, works);
        for (std::size_t i = 0; i < reads.size(); ++i) {
            const double fastest = Bench::Summarise(perByte[i]).fastest;
            std::printf("%-32s %9s %10zu %14.3f %12.2f %14.2f\n", content.name, reads[i].oneLine ? "one line" : "lines",
                        reads[i].text.size(), fastest * static_cast<double>(reads[i].text.size()) / 1e6, fastest,
                        PeakBytes(reads[i].text) / 1e6);
        }
        const std::size_t scales = std::size(kScales);
        for (const bool oneLine : {false, true}) {
            const std::size_t first = oneLine ? scales : 0;
            const std::size_t last = first + scales - 1;
            const std::string goal = std::string(content.name) + (oneLine ? ", one line" : ", lines") +
                                     ", per byte at 16x against 1x";
            std::printf("  %s per byte at 16x against 1x: %s (at most %.1f)\n", oneLine ? "one line" : "lines",
                        Bench::Judge(goal, perByte[last], perByte[first], kMaxGrowthPerByte).text.c_str(),
                        kMaxGrowthPerByte);
        }
        std::printf("  one line against lines at 16x: %s (at most %.1f)\n",
                    Bench::Judge(std::string(content.name) + ", one line against lines at 16x", perByte.back(),
                                 perByte[scales - 1], kMaxOneLineAgainstLines)
                        .text.c_str(),
                    kMaxOneLineAgainstLines);
        const double peak = PeakBytes(reads.back().text);
        const std::size_t largest = kBaseSize * static_cast<std::size_t>(kScales[scales - 1]);
        const double plainPeak = PeakBytes(Document(content.plain, largest, true));
        if (peak < 0 || plainPeak <= 0) {
            std::printf("  peak memory: not measured (the peak of the resident size cannot be set back)\n");
        } else {
            const double memory = peak / plainPeak;
            std::printf("  peak memory at 16x on one line against the plain elements: %.2f MB / %.2f MB = %.2f (at "
                        "most %.1f)\n",
                        peak / 1e6, plainPeak / 1e6, memory, kMaxMemoryAgainstPlain);
            Bench::Require(std::string(content.name) + ", peak memory against the plain elements",
                           memory <= kMaxMemoryAgainstPlain);
        }
    }
    Bench::PrintMachine();
    return 0;
}

}  // namespace XmlLayoutBenchmark
