/*
 * One mutex guards the wake list and the state that waiters test, so a change made under it cannot
 * slip in between a waiter's test and its sleep. Cancel and Notify change state under the mutex
 * and signal after releasing it. WaitUntil does the waiting, and WaitOrThrow and Sleep turn a
 * cancel into an exception. A thread-local pointer supplies the token to code that is not handed
 * one.
 */
#include "foundation/CancelToken.h"

#include "foundation/Exception.h"

namespace Util {

void CancelToken::Cancel()
{
    {
        std::lock_guard lock(mutex);
        if (cancelled)
            return;
        // Set before the wake functions run, so that a thread they wake already finds the token
        // cancelled.
        cancelled = true;
        for (auto& wake : wakes)
            wake();
    }
    changed.notify_all();
}

bool CancelToken::IsCancelled() const
{
    return cancelled;
}

void CancelToken::ThrowIfCancelled() const
{
    if (IsCancelled())
        ThrowCancel();
}

// State that a ready function reads must be altered inside change; altered elsewhere, the signal
// could be missed. The mutex is not recursive, so change must not call back into Notify, Cancel or
// a wait.
void CancelToken::Notify(const std::function<void()>& change)
{
    {
        std::lock_guard lock(mutex);
        if (change)
            change();
    }
    changed.notify_all();
}

bool CancelToken::WaitUntil(const std::function<bool()>& ready, std::optional<Duration> timeout)
{
    std::unique_lock lock(mutex);
    auto done = [&] { return cancelled || ready(); };
    if (timeout)
        changed.wait_for(lock, *timeout, done);
    else
        changed.wait(lock, done);
    // Tested again, so that ready wins when it holds together with a cancel or a time-out.
    return ready();
}

bool CancelToken::WaitOrThrow(const std::function<bool()>& ready, std::optional<Duration> timeout)
{
    if (WaitUntil(ready, timeout))
        return true;
    ThrowIfCancelled();
    return false;
}

void CancelToken::Sleep(Duration duration)
{
    WaitUntil([] { return false; }, duration);
    ThrowIfCancelled();
}

CancelToken::Subscription CancelToken::OnCancel(std::function<void()> wake)
{
    // A list keeps each handle valid while other subscriptions come and go.
    std::lock_guard lock(mutex);
    return Subscription(this, wakes.insert(wakes.end(), std::move(wake)));
}

CancelToken::Subscription::Subscription(CancelToken* token, Handle handle) : token(token), handle(handle)
{
}

CancelToken::Subscription::Subscription(Subscription&& other) noexcept : token(other.token), handle(other.handle)
{
    other.token = nullptr;
}

CancelToken::Subscription& CancelToken::Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        Release();
        token = other.token;
        handle = other.handle;
        other.token = nullptr;
    }
    return *this;
}

CancelToken::Subscription::~Subscription()
{
    Release();
}

void CancelToken::Subscription::Release()
{
    if (!token)
        return;
    // Waits for a Cancel in progress, so after this the wake function no longer runs and what it
    // uses may go. The token must outlive the subscription.
    std::lock_guard lock(token->mutex);
    token->wakes.erase(handle);
    token = nullptr;
}

namespace {

thread_local std::shared_ptr<CancelToken> currentToken;

}  // namespace

std::shared_ptr<CancelToken> GetCurrentCancelToken()
{
    if (!currentToken)
        currentToken = std::make_shared<CancelToken>();
    return currentToken;
}

std::shared_ptr<CancelToken> SetCurrentCancelToken(std::shared_ptr<CancelToken> token)
{
    // Fetched through the getter, so the previous token is never null, even on a thread that had
    // none.
    std::shared_ptr<CancelToken> previous = GetCurrentCancelToken();
    currentToken = std::move(token);
    return previous;
}

void CancellableSleep(CancelToken::Duration duration)
{
    GetCurrentCancelToken()->Sleep(duration);
}

CurrentTokenScope::CurrentTokenScope(std::shared_ptr<CancelToken> token)
    : previous(SetCurrentCancelToken(std::move(token)))
{
}

CurrentTokenScope::~CurrentTokenScope()
{
    SetCurrentCancelToken(previous);
}

UncancelledScope::UncancelledScope() : CurrentTokenScope(std::make_shared<CancelToken>())
{
}

}  // namespace Util
