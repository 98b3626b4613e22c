#pragma once

// One run of an asynchronous-operation dialog, shared by the dialog (on the
// user-interface thread) and its worker thread. The worker reaches the dialog
// only through it: calls are queued to the user-interface thread, and a worker
// that waits for such a call is woken by a cancel. The dialog detaches itself
// when its window goes away, after which nothing more reaches it. The run
// keeps the record of what it changed in the product it talks to, current on
// its worker and in the calls it makes.

#include "foundation/CancelToken.h"
#include "foundation/ChangeRecord.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace MFCUtil {

class CAsyncOpDialog;

class AsyncOpRun : public std::enable_shared_from_this<AsyncOpRun> {
public:
    using Action = std::function<void(CAsyncOpDialog&)>;
    using Call = std::function<int(CAsyncOpDialog&)>;

    // A run that continues another keeps its record of changes.
    AsyncOpRun(CAsyncOpDialog* dialog, std::shared_ptr<Util::ChangeRecord> changes);

    const std::shared_ptr<Util::CancelToken>& GetCancelToken() const { return cancelToken; }
    const std::shared_ptr<Util::ChangeRecord>& GetChanges() const { return changes; }
    bool IsCancelling() const { return cancelToken->IsCancelled(); }

    // Worker side.
    // Queues an action for the user-interface thread without waiting; answers
    // false when the dialog is gone or the run's lines have ended. A cancel
    // does not drop it.
    bool Post(Action action);
    // Queues a call and waits for its result. No result (nullopt) when the
    // dialog is gone or a cancel came before the call began; a call that has
    // begun is always waited for, so the worker never runs beside it.
    std::optional<int> CallAndWait(Call call);
    // Whether the worker may begin the operation's body: false once the run
    // was stopped or the dialog is going.
    bool BeginBody();
    // The worker's last act: wakes whoever waits for its end.
    void MarkEnded();

    // User-interface side.
    void Cancel();
    // Waits for the worker's end (no time-out: without limit); answers
    // whether it ended. Messages are not pumped meanwhile.
    bool WaitForEnd(std::optional<Util::CancelToken::Duration> timeout);
    bool HasEnded() const;
    // The dialog's window is going away: nothing reaches it from now on.
    void DetachDialog();
    // Runs, in order, the actions posted and not yet run, before the line
    // that tells how the run ended: from then on nothing posted reaches the
    // dialog, so that line is the last the run shows.
    void EndPosting();

private:
    struct PendingCall;
    void RunPending(const std::shared_ptr<PendingCall>& pending);
    // Runs the posted actions in order (user-interface thread).
    void RunPosted();

    std::shared_ptr<Util::CancelToken> cancelToken = std::make_shared<Util::CancelToken>();
    std::shared_ptr<Util::ChangeRecord> changes;

    mutable std::mutex mutex;
    std::condition_variable changed;
    CAsyncOpDialog* dialog;
    std::deque<Action> posted;
    bool postingEnded = false;
    bool ended = false;
};

}  // namespace MFCUtil
