#pragma once

// The download sizes a page shows, asked of the update server from a worker
// while the page shows them: the wizard's thread never waits for the server.
// Want queues a component whose size the server has not been asked; each
// answer is written into the component's records on the wizard's thread, and
// the page is told once the answers that came together are in. Stop (and the
// end of the object, which its page owns) ends the request under way at once
// and forgets the rest: those components stay unasked until a page wants
// them again.

#include "foundation/String.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class CInstallInfo;

namespace Setup {

class DownloadSizeAsker;

class CDownloadSizeRequests : public QObject {
public:
    // answered: called on the wizard's thread after answers came in.
    explicit CDownloadSizeRequests(std::function<void()> answered);
    ~CDownloadSizeRequests() override;

    // A downloadable component whose size the server has not been asked yet
    // is asked; first puts it before those waiting (the one the page shows
    // in its details).
    void Want(CInstallInfo& record, bool first = false);
    // Every selected component below root, as Want.
    void WantSelected(CInstallInfo& root);
    void Stop();
    bool IsAsking() const { return !waiting.empty(); }

private:
    // A record that waits for the server from now on: its file's path, and
    // whether the path waited before (for another record of the file).
    struct Waiting {
        Util::String path;
        bool before = false;
    };
    // None when the record's size is known, or becomes known at once (no
    // server to ask, or answered for another record of its file).
    std::optional<Waiting> Wait(CInstallInfo& record);
    DownloadSizeAsker& Asker();
    void Answer(const Util::String& path, std::int64_t size);

    std::function<void()> answered;
    // The records waiting for the size of each path on the server, and the
    // sizes it gave since the last Stop (for records that share a file).
    std::unordered_map<Util::String, std::vector<CInstallInfo*>> waiting;
    std::unordered_map<Util::String, std::int64_t> answers;
    std::unique_ptr<DownloadSizeAsker> asker;
    bool toldDue = false;
};

}  // namespace Setup
