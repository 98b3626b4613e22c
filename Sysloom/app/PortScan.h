#pragma once

// The start-up port scan: on a thread of its own, over links of its own, it
// identifies the product on each serial port and, for one whose settings can
// be fetched, asks the user (on the user-interface thread) whether to fetch
// from it. Told to stop, it cuts the port it is on short (its waits run under
// the scan's cancel token) and a question it waits for is dropped, so stopping
// waits neither for a silent port nor for the user.

#include "foundation/String.h"
#include "foundation/Vector.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CProductType;
class QObject;

class CPortScan {
public:
    struct Hooks {
        // The ports, in the order they are tried.
        std::function<Util::Vector<Util::String>()> listPorts;
        // The catalogue type of the product answering on the port, or null.
        std::function<const CProductType*(const Util::String& port)> identify;
        // User-interface thread: the question; answers IDYES, IDNO or IDNOTOALL.
        std::function<int(const Util::String& text)> ask;
        // User-interface thread: the user chose to fetch from the port.
        std::function<void(const Util::String& port)> fetch;
    };

    // Questions and hand-overs run on the thread of the context object.
    explicit CPortScan(QObject* uiContext);
    ~CPortScan();
    CPortScan(const CPortScan&) = delete;
    CPortScan& operator=(const CPortScan&) = delete;

    void Start(Hooks hooks);
    // Tells the scan to stop at once and waits up to the time-out for it to
    // end; true when no scan runs any more.
    bool Stop(int timeoutMs);
    bool IsRunning() const;
    // Whether its question waits for the user's answer.
    bool IsAsking() const;
    // Gives way to the user's work: stops the scan as Stop does, unless its
    // question waits for the user's answer (then it goes on). True when no
    // scan runs any more.
    bool GiveWay(int timeoutMs);
    // Whether a scan was started in this run.
    bool HasStarted() const { return state != nullptr; }

    // Whether a product of the type is offered for a fetch.
    static bool IsFetchable(const CProductType* type);
    static Util::String QuestionText(const Util::String& typeName, const Util::String& port);

private:
    struct State;
    static void Run(std::shared_ptr<State> state, Hooks hooks);
    static int AskOnUiThread(const std::shared_ptr<State>& state, const Hooks& hooks, const Util::String& port,
                             const Util::String& text);

    QObject* uiContext;
    std::shared_ptr<State> state;
    std::thread thread;
};
