#pragma once

// The moment a test stops a run at: the simulated product, under its own lock
// (from one of its handlers), holds on to the run there until the Stop of the
// operation's window has gone out. Header only: for the tests of programs
// whose windows run operations.

#include "foundation/CancelToken.h"
#include "uicheck/WaitUntil.h"
#include "uiframework/asyncop/AsyncOpDialog.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace TestSupport {

class StopMoment {
public:
    // From the product's handler: holds, the first time only, until the Stop.
    void Hold()
    {
        if (reached.exchange(true))
            return;
        // A ceiling for a Stop that never comes, as long as the test waits
        // for the moment, not a pace a busy machine must keep.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!Stopped() && !released && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Lets the run go on without a Stop.
    void Release() { released = true; }
    std::atomic<bool> reached = false;
    // Waits for the moment; false when it never came. Only Release ends the
    // hold then.
    bool Reach() { return UiCheck::WaitUntil([&] { return reached.load(); }, 60000); }
    // Waits for the moment; from then on the run's Stop ends the hold too.
    void Reach(MFCUtil::CAsyncOpDialog& run)
    {
        ASSERT_TRUE(Reach());
        std::lock_guard lock(mutex);
        token = run.GetCancelToken();
    }
    // Waits for the moment, then presses the run's Stop button and answers Yes.
    void Stop(MFCUtil::CAsyncOpDialog& run)
    {
        Reach(run);
        if (::testing::Test::HasFatalFailure())
            return;
        MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDYES);  // "Are you sure you wish to cancel ...?"
        QTest::mouseClick(run.GetStartButton(), Qt::LeftButton);
    }

private:
    bool Stopped()
    {
        std::lock_guard lock(mutex);
        return token && token->IsCancelled();
    }
    std::mutex mutex;
    std::shared_ptr<Util::CancelToken> token;
    std::atomic<bool> released = false;
};

}  // namespace TestSupport
