/*
 * Collects, filters and bundles reports while work runs. DistinctReports and OneMessageReports
 * make themselves the current stream on construction and put the earlier one back on destruction,
 * so they must end in the reverse order of their making, and the earlier stream must outlive them.
 * Both ask SeenReports whether a report is new; the first passes it on at once, the second keeps
 * it in a ReportCollector until Tell.
 */
#include "ReportCollector.h"

#include <algorithm>

int ReportCollector::Ask(const char*, const char*, unsigned type)
{
    // Nobody can answer while the work runs: the default button.
    return (type & 0xF) == 4 ? 6 : 1;
}

bool ReportCollector::HasErrors() const
{
    return std::any_of(entries.begin(), entries.end(),
                       [](const Entry& entry) { return entry.level == Util::Stream::LEVEL_ERROR; });
}

void ReportCollector::Replay(Util::Stream& stream) const
{
    for (const Entry& entry : entries)
        stream.Report(entry.text.c_str(), entry.level);
}

bool SeenReports::IsNew(const char* text, int level)
{
    // The level leads the key, so one text at two levels counts as two reports.
    std::string key(1, static_cast<char>('0' + level));
    key += text ? text : "";
    return seen.insert(std::move(key)).second;
}

void AppendFirstLines(Util::String& text, const std::vector<Util::String>& lines, std::size_t mostNamed,
                      const char* more)
{
    for (std::size_t at = 0; at < lines.size() && at < mostNamed; ++at)
        text += "\n" + lines[at];
    // With 23 lines and 20 named, the count is 3.
    if (lines.size() > mostNamed)
        text += "\n" + Util::String::Format(more, static_cast<int>(lines.size() - mostNamed));
}

DistinctReports::DistinctReports() : target(Util::SetCurrentStream(this)) {}

DistinctReports::~DistinctReports()
{
    Util::SetCurrentStream(target);
}

void DistinctReports::Report(const char* text, int level)
{
    if (seen.IsNew(text, level))
        target->Report(text ? text : "", level);
}

int DistinctReports::Ask(const char* question, const char* unused, unsigned type)
{
    return target->Ask(question, unused, type);
}

OneMessageReports::OneMessageReports() : target(Util::SetCurrentStream(this)) {}

OneMessageReports::~OneMessageReports()
{
    Util::SetCurrentStream(target);
    try {
        Tell();
    } catch (...) {
        // A report that cannot be shown while the stack unwinds is lost with
        // the work that made it; the caller reports why that work ended.
    }
}

void OneMessageReports::Report(const char* text, int level)
{
    // Levels from LEVEL_PLAIN up pass at once, repeats included.
    if (level >= LEVEL_PLAIN)
        target->Report(text, level);
    else if (seen.IsNew(text, level))
        kept.Report(text, level);
}

int OneMessageReports::Ask(const char* question, const char* unused, unsigned type)
{
    return target->Ask(question, unused, type);
}

void OneMessageReports::Tell()
{
    std::vector<ReportCollector::Entry> entries;
    // Emptied before anything is shown, so a report that throws is not told twice. What was seen
    // stays remembered: a repeat after Tell is not kept again.
    entries.swap(kept.entries);
    if (entries.empty())
        return;
    if (entries.size() == 1) {
        target->Report(entries.front().text.c_str(), entries.front().level);
        return;
    }
    int level = LEVEL_INFO;
    std::vector<Util::String> lines;
    lines.reserve(entries.size());
    for (ReportCollector::Entry& entry : entries) {
        level = std::max(level, entry.level);
        lines.push_back(std::move(entry.text));
    }
    Util::String text;
    AppendFirstLines(text, lines, kMostNamed, "and %d more");
    // Skips the line break that AppendFirstLines puts before the first line.
    target->Report(text.c_str() + 1, level);
}
