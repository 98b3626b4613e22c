/*
 * Hands work from a worker thread to the dialog's thread through Qt's queued invocations. Posted
 * actions wait in a queue and run in order with no reply; a call blocks the worker until its
 * result is there or it is given up. One mutex guards the dialog pointer, the queue, the flags and
 * the call states, and one condition variable serves both kinds of waiter. Actions and calls run
 * with the mutex released, so they may use the run again.
 */
#include "uiframework/asyncop/AsyncOpRun.h"

#include "uiframework/asyncop/AsyncOpDialog.h"

#include <QMetaObject>

#include <utility>

namespace MFCUtil {

struct AsyncOpRun::PendingCall {
    // Waiting may still be given up by either side. Running binds the worker to wait for Done, and
    // result counts only then.
    enum class State { Waiting, Running, Done, Dropped };

    explicit PendingCall(Call call) : call(std::move(call)) {}

    Call call;
    State state = State::Waiting;
    int result = 0;
};

AsyncOpRun::AsyncOpRun(CAsyncOpDialog* dialog, std::shared_ptr<Util::ChangeRecord> changes)
    : changes(std::move(changes)), dialog(dialog)
{
}

bool AsyncOpRun::Post(Action action)
{
    // A cancel does not drop what the worker reports while it ends: the
    // user reads every line, up to the one that tells how the run ended.
    std::lock_guard lock(mutex);
    if (!dialog || postingEnded)
        return false;
    posted.push_back(std::move(action));
    // One event is queued per action, but the first to arrive empties the queue: with three
    // posted, it runs all three and the other two find nothing. The captured pointer keeps the run
    // alive until then.
    QMetaObject::invokeMethod(dialog, [self = shared_from_this()] { self->RunPosted(); }, Qt::QueuedConnection);
    return true;
}

void AsyncOpRun::RunPosted()
{
    for (;;) {
        Action action;
        CAsyncOpDialog* target;
        {
            std::lock_guard lock(mutex);
            if (posted.empty() || !dialog)
                return;
            action = std::move(posted.front());
            // Taken out before it runs, so a nested event loop inside the action goes on with the
            // next one and does not repeat this one.
            posted.pop_front();
            target = dialog;
        }
        action(*target);
    }
}

void AsyncOpRun::EndPosting()
{
    // Has to precede the lock, since RunPosted takes the same non-recursive mutex.
    RunPosted();
    std::lock_guard lock(mutex);
    postingEnded = true;
    posted.clear();
}

std::optional<int> AsyncOpRun::CallAndWait(Call call)
{
    auto pending = std::make_shared<PendingCall>(std::move(call));
    std::unique_lock lock(mutex);
    if (!dialog || IsCancelling())
        return std::nullopt;
    QMetaObject::invokeMethod(
        dialog, [self = shared_from_this(), pending] { self->RunPending(pending); }, Qt::QueuedConnection);

    using State = PendingCall::State;
    // Once the call is Running, neither a cancel nor a detach ends this wait.
    changed.wait(lock, [&] {
        return pending->state == State::Done || (pending->state == State::Waiting && (IsCancelling() || !dialog));
    });
    if (pending->state == State::Done)
        return pending->result;
    // The queued event still holds this record; the mark makes RunPending skip the call.
    pending->state = State::Dropped;
    return std::nullopt;
}

void AsyncOpRun::RunPending(const std::shared_ptr<PendingCall>& pending)
{
    using State = PendingCall::State;
    CAsyncOpDialog* target;
    {
        std::lock_guard lock(mutex);
        if (pending->state != State::Waiting || IsCancelling() || !dialog) {
            pending->state = State::Dropped;
            changed.notify_all();
            return;
        }
        pending->state = State::Running;
        target = dialog;
    }
    int result = 0;
    try {
        const Util::CurrentChangeRecordScope forTheRun(changes);
        result = pending->call(*target);
    } catch (...) {
        // The worker must never stay blocked; the call's own handler reports.
        std::lock_guard lock(mutex);
        // The result stays 0, so the worker gets 0 here and not nullopt.
        pending->state = State::Done;
        changed.notify_all();
        throw;
    }
    std::lock_guard lock(mutex);
    pending->result = result;
    pending->state = State::Done;
    changed.notify_all();
}

bool AsyncOpRun::BeginBody()
{
    std::lock_guard lock(mutex);
    return dialog && !IsCancelling();
}

void AsyncOpRun::MarkEnded()
{
    std::lock_guard lock(mutex);
    ended = true;
    changed.notify_all();
}

void AsyncOpRun::Cancel()
{
    cancelToken->Cancel();
    // The token changes outside the mutex. Taking it before notifying means a worker that has just
    // tested its condition is already asleep, so the wake-up is not lost.
    std::lock_guard lock(mutex);
    changed.notify_all();
}

bool AsyncOpRun::WaitForEnd(std::optional<Util::CancelToken::Duration> timeout)
{
    std::unique_lock lock(mutex);
    if (timeout)
        return changed.wait_for(lock, *timeout, [&] { return ended; });
    changed.wait(lock, [&] { return ended; });
    return true;
}

bool AsyncOpRun::HasEnded() const
{
    std::lock_guard lock(mutex);
    return ended;
}

void AsyncOpRun::DetachDialog()
{
    std::lock_guard lock(mutex);
    dialog = nullptr;
    posted.clear();
    changed.notify_all();
}

}  // namespace MFCUtil
