/*
 * Answers questions without a user, and searches the collected entries or passes them on in their
 * order.
 */
#include "ReportCollector.h"

#include <algorithm>

// Only the low four bits of type decide the answer.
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
