/*
 * Passes a warning to the installed handler or, without one, to stderr.
 */
#include "platform/Warnings.h"

#include <cstdio>
#include <utility>

namespace Platform {

void WarningChannel::Warn(const std::string& message) const
{
    // The handler runs as a copy outside the lock, so it may itself call Warn or Replace without a
    // deadlock.
    WarningHandler handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handler = handler_;
    }
    if (handler)
        handler(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

WarningHandler WarningChannel::Replace(WarningHandler handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::swap(handler, handler_);
    return handler;
}

}  // namespace Platform
