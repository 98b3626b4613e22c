#pragma once

// What work on an operation's worker asks of the user-interface thread.

#include <functional>

class IUiThread {
public:
    virtual ~IUiThread() = default;

    virtual bool IsUiThread() const = 0;
    // Runs the work on the user-interface thread and waits for it.
    virtual void RunOnUiThread(const std::function<void()>& work) = 0;
};

// The registered shell's user-interface thread.
IUiThread& GetUiThread();
