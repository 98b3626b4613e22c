#pragma once

// An eventfd that the calling thread's current cancel token writes to when it
// is cancelled, for waits in poll() alongside a device. Cancelling also
// throws nothing by itself: Check tells whether the wait was cancelled.

#include "foundation/CancelToken.h"

namespace Util {

class CancelWake {
public:
    CancelWake();
    ~CancelWake();
    CancelWake(const CancelWake&) = delete;
    CancelWake& operator=(const CancelWake&) = delete;

    // The descriptor to wait on while the guard lives; -1 without eventfd.
    int Descriptor() const { return fd; }
    // Util::CancelException when the token was cancelled.
    void ThrowIfCancelled() const { token->ThrowIfCancelled(); }

private:
    std::shared_ptr<CancelToken> token;
    int fd = -1;
    CancelToken::Subscription subscription;
};

}  // namespace Util
