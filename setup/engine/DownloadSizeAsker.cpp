#include "setup/engine/DownloadSizeAsker.h"

#include "foundation/CancelToken.h"
#include "foundation/Exception.h"

#include <algorithm>
#include <deque>
#include <thread>
#include <unordered_set>
#include <utility>

namespace Setup {

// One run of the asker's thread, from the first Ask after a start or a Stop
// to the next Stop. The paths waiting are kept under the token's lock.
struct DownloadSizeAsker::Session {
    Session(IDownloadClient& client, const Util::String& host, const Answer& answer)
        : client(client), host(host), answer(answer)
    {
    }

    IDownloadClient& client;
    const Util::String& host;
    const Answer& answer;
    const std::shared_ptr<Util::CancelToken> token = std::make_shared<Util::CancelToken>();
    std::deque<Util::String> waiting;
    std::unordered_set<Util::String> queued;  // the paths waiting, to find them at once
    std::unordered_set<Util::String> taken;   // the paths asked or being asked
    std::thread thread;
};

DownloadSizeAsker::DownloadSizeAsker(IDownloadClient& client, Util::String host, Answer answer)
    : client(client), host(std::move(host)), answer(std::move(answer))
{
}

DownloadSizeAsker::~DownloadSizeAsker()
{
    Stop();
}

DownloadSizeAsker::Session& DownloadSizeAsker::Started()
{
    if (!session) {
        session = std::make_unique<Session>(client, host, answer);
        session->thread = std::thread(&DownloadSizeAsker::Work, std::ref(*session));
    }
    return *session;
}

void DownloadSizeAsker::Ask(const std::vector<Util::String>& paths)
{
    if (paths.empty())
        return;
    Session& asking = Started();
    // One change for them all: the thread is woken once.
    asking.token->Notify([&] {
        for (const Util::String& path : paths)
            if (!asking.taken.count(path) && asking.queued.insert(path).second)
                asking.waiting.push_back(path);
    });
}

void DownloadSizeAsker::Ask(const Util::String& path, bool first)
{
    Session& asking = Started();
    asking.token->Notify([&] {
        if (asking.taken.count(path))
            return;
        if (!asking.queued.insert(path).second) {
            if (!first)
                return;
            asking.waiting.erase(std::find(asking.waiting.begin(), asking.waiting.end(), path));
        }
        if (first)
            asking.waiting.push_front(path);
        else
            asking.waiting.push_back(path);
    });
}

void DownloadSizeAsker::Stop()
{
    if (!session)
        return;
    session->token->Cancel();
    session->thread.join();
    session.reset();
}

void DownloadSizeAsker::Work(Session& session)
{
    const Util::CurrentTokenScope stoppedWithTheSession(session.token);
    for (;;) {
        if (!session.token->WaitUntil([&] { return !session.waiting.empty(); }) || session.token->IsCancelled())
            return;
        // Only this thread takes paths out: the one found is still there.
        Util::String path;
        session.token->Notify([&] {
            path = std::move(session.waiting.front());
            session.waiting.pop_front();
            session.queued.erase(path);
            session.taken.insert(path);
        });
        std::int64_t size = -1;
        try {
            size = session.client.GetFileSize(session.host, path);
        } catch (const Util::CancelException&) {
            return;
        } catch (const Util::Exception&) {
            // As a size the server does not give.
        }
        if (session.token->IsCancelled())
            return;
        session.answer(path, size);
    }
}

}  // namespace Setup
