/*
 * Holds at most one entry per kind, under a mutex, so one thread can note changes while another
 * reads them. A thread-local pointer names the current record, and the scope class swaps it in and
 * out.
 */
#include "foundation/ChangeRecord.h"

#include <algorithm>
#include <utility>

namespace Util {

void ChangeRecord::Note(const std::string& kind, const Util::String& told)
{
    std::lock_guard lock(mutex);
    // Replacing in place keeps the first position: noting A, B and A again tells the new A before
    // B.
    const auto known = std::find_if(changes.begin(), changes.end(), [&](const Change& c) { return c.kind == kind; });
    if (known != changes.end())
        known->told = told;
    else
        changes.push_back({kind, told});
}

void ChangeRecord::Retell(const std::string& kind, const Util::String& told)
{
    std::lock_guard lock(mutex);
    for (Change& change : changes)
        if (change.kind == kind)
            change.told = told;
}

Util::String ChangeRecord::ToldOf(const std::string& kind) const
{
    std::lock_guard lock(mutex);
    for (const Change& change : changes)
        if (change.kind == kind)
            return change.told;
    return {};
}

Util::String ChangeRecord::Told() const
{
    std::lock_guard lock(mutex);
    Util::String line;
    // The blank goes in only once the line has text, so there is none at the start.
    for (const Change& change : changes)
        line += (line.empty() ? "" : " ") + change.told;
    return line;
}

namespace {

thread_local std::shared_ptr<ChangeRecord> currentRecord;

}  // namespace

std::shared_ptr<ChangeRecord> GetCurrentChangeRecord()
{
    if (currentRecord)
        return currentRecord;
    // Outside any run: a record for the one call, so that nothing noted here
    // is read later as if a run had changed it.
    return std::make_shared<ChangeRecord>();
}

// Exchanges the pointer itself, so that a thread without a record gets null back afterwards, not a
// leftover record. Nested scopes must end in reverse order on the thread that made them.
CurrentChangeRecordScope::CurrentChangeRecordScope(std::shared_ptr<ChangeRecord> record)
    : previous(std::exchange(currentRecord, std::move(record)))
{
}

CurrentChangeRecordScope::~CurrentChangeRecordScope()
{
    currentRecord = std::move(previous);
}

}  // namespace Util
