#pragma once

// Cooperative cancel of a long operation. The party that stops an operation
// calls Cancel; the operation's thread notices it at its next check or wait:
// every wait made through the token ends at once with Util::CancelException.
// A wait on something else (a serial port's poll, a pipe) subscribes a wake
// function that Cancel calls, so it can be woken too.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

namespace Util {

class CancelToken {
public:
    using Duration = std::chrono::milliseconds;

    CancelToken() = default;
    CancelToken(const CancelToken&) = delete;
    CancelToken& operator=(const CancelToken&) = delete;

    // Marks the token cancelled, calls every subscribed wake function and
    // wakes every waiter. A second call changes nothing.
    void Cancel();
    // Never blocks, so it may be asked under any lock.
    bool IsCancelled() const;
    // Util::ThrowCancel when the token is cancelled.
    void ThrowIfCancelled() const;

    // Runs change under the token's lock, then wakes every waiter so that
    // they test their condition again.
    void Notify(const std::function<void()>& change = {});

    // Waits until ready (tested under the token's lock) holds, the token is
    // cancelled or the time-out passes (none: no limit). Answers whether
    // ready holds; cancelling does not throw here.
    bool WaitUntil(const std::function<bool()>& ready, std::optional<Duration> timeout = std::nullopt);
    // As WaitUntil, but a cancel that comes before ready holds throws
    // Util::CancelException. Answers false only on time-out.
    bool WaitOrThrow(const std::function<bool()>& ready, std::optional<Duration> timeout = std::nullopt);
    // Sleeps for the duration; throws Util::CancelException when cancelled
    // before or during the sleep.
    void Sleep(Duration duration);

    // While the returned subscription lives, Cancel calls wake (once, from
    // the cancelling thread, under the token's lock: wake must be short and
    // take no lock of its own, e.g. write to a wake pipe). A subscription made
    // after the cancel is never called: test IsCancelled after subscribing.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        ~Subscription();

    private:
        friend class CancelToken;
        using Handle = std::list<std::function<void()>>::iterator;
        Subscription(CancelToken* token, Handle handle);
        void Release();

        CancelToken* token = nullptr;
        Handle handle{};
    };
    [[nodiscard]] Subscription OnCancel(std::function<void()> wake);

private:
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::atomic<bool> cancelled = false;
    std::list<std::function<void()>> wakes;
};

// The calling thread's current token: the one an operation's worker runs
// under, so that code deep below (a link's read) can wait cancellably without
// being handed the token. A thread that never set one gets a token of its own
// that nothing cancels.
std::shared_ptr<CancelToken> GetCurrentCancelToken();
// Makes a token current for the calling thread; answers the previous one.
std::shared_ptr<CancelToken> SetCurrentCancelToken(std::shared_ptr<CancelToken> token);

// Sleeps on the calling thread's current token.
void CancellableSleep(CancelToken::Duration duration);

// While it lives, the token given is the calling thread's current one; the
// previous one is current again afterwards.
class CurrentTokenScope {
public:
    explicit CurrentTokenScope(std::shared_ptr<CancelToken> token);
    ~CurrentTokenScope();
    CurrentTokenScope(const CurrentTokenScope&) = delete;
    CurrentTokenScope& operator=(const CurrentTokenScope&) = delete;

    // The token that was current before the scope: the run's own.
    const std::shared_ptr<CancelToken>& GetPrevious() const { return previous; }

private:
    std::shared_ptr<CancelToken> previous;
};

// A stretch that a Stop must not cut short: the clean-up a Stop asks for
// (bringing a product back to command mode) or one exchange that must not be
// left half done. While it lives, the calling thread's current token is one
// of its own that nothing cancels, so the Stop that ended the run refuses
// neither its commands nor its waits; the run's token, still cancelled, ends
// the run at its next check after the scope.
class UncancelledScope : public CurrentTokenScope {
public:
    UncancelledScope();
};

}  // namespace Util
