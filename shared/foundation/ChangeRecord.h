#pragma once

// What a run changed in the product it talks to. The link that carries the
// run's commands notes each change as it goes out; whoever tells how a
// stopped run ended reads it: a run that changed nothing was simply aborted,
// one that changed something says what and what to do about it.

#include "foundation/String.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Util {

class ChangeRecord {
public:
    ChangeRecord() = default;
    ChangeRecord(const ChangeRecord&) = delete;
    ChangeRecord& operator=(const ChangeRecord&) = delete;

    // Notes a change of a kind, told in one sentence or more: what was
    // changed and what to do. A later note of the same kind tells it anew, in
    // the place of the first.
    void Note(const std::string& kind, const Util::String& told);
    // Tells a change already noted anew; nothing when none of the kind was.
    void Retell(const std::string& kind, const Util::String& told);
    // How the change of the kind is told; empty when none was noted.
    Util::String ToldOf(const std::string& kind) const;
    // Every change, in the order first noted, as one line.
    Util::String Told() const;

private:
    struct Change {
        std::string kind;
        Util::String told;
    };
    mutable std::mutex mutex;
    std::vector<Change> changes;
};

// The calling thread's current record: the one of the run it works for. A
// thread that works for no run gets a fresh record at each call: what it
// notes is kept nowhere.
std::shared_ptr<ChangeRecord> GetCurrentChangeRecord();

// While it lives, the record given is the calling thread's current one; the
// previous one is current again afterwards.
class CurrentChangeRecordScope {
public:
    explicit CurrentChangeRecordScope(std::shared_ptr<ChangeRecord> record);
    ~CurrentChangeRecordScope();
    CurrentChangeRecordScope(const CurrentChangeRecordScope&) = delete;
    CurrentChangeRecordScope& operator=(const CurrentChangeRecordScope&) = delete;

private:
    std::shared_ptr<ChangeRecord> previous;
};

}  // namespace Util
