#pragma once

// A place where one part of the platform layer sends what the user must hear of
// (a damaged hive, a temporary folder taken by someone else). The programs
// install a handler that shows it; without one a line goes to stderr.

#include <functional>
#include <mutex>
#include <string>

namespace Platform {

using WarningHandler = std::function<void(const std::string& message)>;

class WarningChannel {
public:
    void Warn(const std::string& message) const;
    // Returns the handler it replaces.
    WarningHandler Replace(WarningHandler handler);

private:
    mutable std::mutex mutex_;
    WarningHandler handler_;
};

}  // namespace Platform
