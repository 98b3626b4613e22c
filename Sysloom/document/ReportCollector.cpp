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

DistinctReports::DistinctReports() : target(Util::SetCurrentStream(this)) {}

DistinctReports::~DistinctReports()
{
    Util::SetCurrentStream(target);
}

void DistinctReports::Report(const char* text, int level)
{
    std::pair<int, Util::String> report(level, text ? text : "");
    if (std::find(seen.begin(), seen.end(), report) != seen.end())
        return;
    seen.push_back(report);
    target->Report(report.second.c_str(), level);
}

int DistinctReports::Ask(const char* question, const char* unused, unsigned type)
{
    return target->Ask(question, unused, type);
}
