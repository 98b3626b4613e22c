// What a file's layout costs the XML reader that documents, component lists,
// definition and options files all go through: the same elements written one
// a line and all on one line, at 64 KB, 4 and 16 times that, each read as the
// readers read it (parsed, then every element's text taken). For each kind of
// content that makes the reader look back at the source (texts with blanks at
// their ends, what it cannot read as written: bare "&", references and
// characters beyond Latin-1; comments) it judges, in one run:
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
#include <string>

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
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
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
    bool met = true;
    for (const Content& content : contents) {
        double oneLineLast = 0.0;
        double linesLast = 0.0;
        for (const bool oneLine : {false, true}) {
            double first = 0.0;
            double last = 0.0;
            for (const int scale : kScales) {
                const std::string text = Document(content.element, kBaseSize * static_cast<std::size_t>(scale), oneLine);
                const double cpu = Bench::MedianCpu(repetitions, [&] { Read(text); });
                const double perByte = cpu * 1e6 / static_cast<double>(text.size());
                std::printf("%-32s %9s %10zu %14.3f %12.2f %14.2f\n", content.name, oneLine ? "one line" : "lines",
                            text.size(), cpu, perByte, PeakBytes(text) / 1e6);
                first = first == 0.0 ? perByte : first;
                last = perByte;
            }
            const double growth = last / first;
            std::printf("  per byte at 16x against 1x: %.2f (at most %.1f)\n", growth, kMaxGrowthPerByte);
            met = met && growth <= kMaxGrowthPerByte;
            (oneLine ? oneLineLast : linesLast) = last;
        }
        const double layout = oneLineLast / linesLast;
        std::printf("  one line against lines at 16x: %.2f (at most %.1f)\n", layout, kMaxOneLineAgainstLines);
        met = met && layout <= kMaxOneLineAgainstLines;
        const std::size_t largest = kBaseSize * static_cast<std::size_t>(kScales[std::size(kScales) - 1]);
        const double peak = PeakBytes(Document(content.element, largest, true));
        const double plainPeak = PeakBytes(Document(content.plain, largest, true));
        if (peak < 0 || plainPeak <= 0) {
            std::printf("  peak memory: not measured (the peak of the resident size cannot be set back)\n");
        } else {
            const double memory = peak / plainPeak;
            std::printf("  peak memory at 16x on one line against the plain elements: %.2f MB / %.2f MB = %.2f (at "
                        "most %.1f)\n",
                        peak / 1e6, plainPeak / 1e6, memory, kMaxMemoryAgainstPlain);
            met = met && memory <= kMaxMemoryAgainstPlain;
        }
    }
    std::printf("every layout read in time linear in its size, one line as fast as many, the unread places kept "
                "bounded: %s\n",
                met ? "yes" : "no");
    Bench::PrintMachine();
    return met ? 0 : 1;
}

}  // namespace XmlLayoutBenchmark
