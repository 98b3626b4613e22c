#pragma once

// Asks the update server for download sizes on a thread of its own, one
// request at a time in the order asked (a path asked first goes before the
// others waiting), so that the thread that shows the sizes never waits for the
// server. Stop, and the asker's end, end the request under way at once
// through the thread's cancel token (which the HTTPS client watches) and drop
// the rest; the asker may be asked again after a Stop. Ask and Stop are
// called from one thread, the owner's.

#include "foundation/String.h"
#include "setup/engine/DownloadClient.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Setup {

class DownloadSizeAsker {
public:
    // Called on the asker's thread with each size the server gave (-1 when it
    // gives none); never after Stop has returned.
    using Answer = std::function<void(const Util::String& path, std::int64_t size)>;

    DownloadSizeAsker(IDownloadClient& client, Util::String host, Answer answer);
    ~DownloadSizeAsker();
    DownloadSizeAsker(const DownloadSizeAsker&) = delete;
    DownloadSizeAsker& operator=(const DownloadSizeAsker&) = delete;

    // The size of path on the host; first puts it before every path waiting.
    // A path is asked once until the next Stop.
    void Ask(const Util::String& path, bool first = false);
    // Each of paths, after those waiting.
    void Ask(const std::vector<Util::String>& paths);
    void Stop();

private:
    struct Session;
    Session& Started();
    static void Work(Session& session);

    IDownloadClient& client;
    const Util::String host;
    const Answer answer;
    std::unique_ptr<Session> session;
};

}  // namespace Setup
