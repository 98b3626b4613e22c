/*
 * Walks the serial ports on a worker thread, identifies what answers on each and puts a question
 * to the user through the event loop of the context object's thread. The worker and the queued
 * question share one State block through shared pointers, so a question still in the queue stays
 * valid after the scan object is gone. The flags in it change only under its mutex, and its one
 * condition variable wakes both a caller waiting in Stop and the worker waiting for an answer.
 */
#include "app/PortScan.h"

#include "foundation/CancelToken.h"
#include "foundation/Exception.h"
#include "foundation/SerialPorts.h"
#include "foundation/Stream.h"
#include "model/products/ProductType.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/dialogs/MessageBox.h"

#include <QMetaObject>
#include <QObject>

#include <chrono>

struct CPortScan::State {
    QObject* uiContext = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    // Current on the scan's thread: a stop cuts the port's wait short.
    std::shared_ptr<Util::CancelToken> cancel = std::make_shared<Util::CancelToken>();
    // Goes from true to false once and is never set back; Start makes a fresh State instead, so a
    // stopped scan cannot come to life again.
    bool running = true;
    bool ended = false;
    bool asking = false;  // its question waits for the user
};

namespace {

constexpr std::uint32_t kControlBus = 0x1000;
constexpr std::uint32_t kFetchableKinds = 0x20000 | 0x40000;

}  // namespace

CPortScan::CPortScan(QObject* uiContext) : uiContext(uiContext) {}

CPortScan::~CPortScan()
{
    if (state) {
        std::lock_guard lock(state->mutex);
        state->running = false;
        state->changed.notify_all();
        state->cancel->Cancel();
    }
    if (thread.joinable())
        thread.join();
}

bool CPortScan::IsFetchable(const CProductType* type)
{
    // A null type, which identify gives when nothing known answers, is refused here, before any
    // flag is read.
    if (!type || !type->HasFlag(kControlBus))
        return false;
    return type->HasFlag(kFetchableKinds) || type->IsKemro() || type->IsJultz();
}

Util::String CPortScan::QuestionText(const Util::String& typeName, const Util::String& port)
{
    return Util::String::Format("There is an Orvane %s connected to %s.\nDo you wish to fetch from the %s now?",
                                typeName.c_str(), WinUtil::PortDisplayName(port).c_str(), typeName.c_str());
}

void CPortScan::Start(Hooks hooks)
{
    // The zero time-out only signals the earlier scan; the join below waits for its end. Assigning
    // to a std::thread that is still joinable would terminate the program.
    Stop(0);
    if (thread.joinable())
        thread.join();
    state = std::make_shared<State>();
    state->uiContext = uiContext;
    thread = std::thread(&CPortScan::Run, state, std::move(hooks));
}

bool CPortScan::Stop(int timeoutMs)
{
    if (!state)
        return true;
    std::unique_lock lock(state->mutex);
    state->running = false;
    state->changed.notify_all();
    state->cancel->Cancel();
    // The wait releases the mutex, which the worker needs to set ended. After a time-out the
    // thread stays joinable, and a later Stop, Start or the destructor joins it.
    const bool ended =
        state->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return state->ended; });
    lock.unlock();
    if (ended && thread.joinable())
        thread.join();
    return ended;
}

bool CPortScan::GiveWay(int timeoutMs)
{
    if (!state)
        return true;
    {
        // The lock must end with this block, because Stop locks the same non-recursive mutex.
        std::lock_guard lock(state->mutex);
        if (state->asking)
            return false;
    }
    return Stop(timeoutMs);
}

bool CPortScan::IsAsking() const
{
    if (!state)
        return false;
    std::lock_guard lock(state->mutex);
    return state->asking;
}

bool CPortScan::IsRunning() const
{
    if (!state)
        return false;
    std::lock_guard lock(state->mutex);
    return !state->ended;
}

void CPortScan::Run(std::shared_ptr<State> state, Hooks hooks)
{
    Util::SetCurrentCancelToken(state->cancel);
    {
        // Nothing the identification reports reaches the user.
        Util::PushCurrentStream quiet(Util::GetNullStream());
        auto goOn = [&] {
            std::lock_guard lock(state->mutex);
            return state->running;
        };
        try {
            for (const Util::String& port : hooks.listPorts()) {
                if (!goOn())
                    break;
                const CProductType* type = nullptr;
                try {
                    type = hooks.identify(port);
                } catch (const std::exception&) {
                    // A port that fails is passed over and the next one tried. If a cancel caused
                    // the failure, the check at the top of the loop ends the scan.
                    continue;
                }
                if (!IsFetchable(type) || !goOn())
                    continue;
                const Util::String name = CProductType::GetName(type);
                if (AskOnUiThread(state, hooks, port, QuestionText(name, port)) == MFCUtil::IDNOTOALL)
                    break;
            }
        } catch (const std::exception&) {
            // A port list that cannot be read ends the scan quietly.
        }
    }
    std::lock_guard lock(state->mutex);
    state->ended = true;
    state->changed.notify_all();
}

int CPortScan::AskOnUiThread(const std::shared_ptr<State>& state, const Hooks& hooks, const Util::String& port,
                             const Util::String& text)
{
    struct Question {
        bool started = false;
        bool answered = false;
        int answer = MFCUtil::IDNO;
    };
    // Shared with the queued call, because the worker may return before that call has run.
    auto question = std::make_shared<Question>();
    QMetaObject::invokeMethod(
        state->uiContext,
        [state, question, hooks, port, text] {
            {
                std::lock_guard lock(state->mutex);
                if (!state->running)
                    return;
                question->started = true;
                state->asking = true;
            }
            // The mutex is free while the user thinks, so IsAsking, GiveWay and Stop can still
            // look at the state.
            const int answer = hooks.ask(text);
            // A stop while the question was up drops the fetch too.
            std::lock_guard lock(state->mutex);
            state->asking = false;
            // The hook runs with the mutex held, so it must not call back into Stop, IsRunning or
            // IsAsking.
            if (answer == MFCUtil::IDYES && state->running)
                hooks.fetch(port);
            question->answer = answer;
            question->answered = true;
            state->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(state->mutex);
    state->changed.wait(lock, [&] { return question->answered || (!state->running && !question->started); });
    return question->answered ? question->answer : MFCUtil::IDNOTOALL;
}
