// Work the model hands to the user-interface thread from an operation's
// worker: it runs there while the worker waits, and a cancel while the worker
// waits wakes it instead of leaving the dialog and the worker waiting for each
// other.

#include "AppTestSupport.h"

#include "app/MainFrameShell.h"
#include "foundation/Exception.h"
#include "uiframework/asyncop/AsyncOpDialog.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"

#include <QApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

namespace {

using AppTest::TestOperation;

class HandOverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppTest::App();
        MFCUtil::CResponder::Instance().Reset();
        // App() switches unattended on only in its first call, so each test sets it again after
        // Reset.
        MFCUtil::CResponder::Instance().SetUnattended(true);
    }
};

TEST_F(HandOverTest, WorkRunsOnTheUserInterfaceThreadWhileTheWorkerWaits)
{
    std::atomic<bool> onUiThread = false;
    std::atomic<bool> afterwards = false;
    TestOperation operation([&] {
        MFCUtil::RunWorkOnUiThread([&] { onUiThread = QThread::currentThread() == qApp->thread(); });
        afterwards = true;
    });
    // Scripted before DoModal, which does not return until the dialog ends; the script drives the
    // operation while the dialog is open.
    MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDOK, [&](QWidget*) {
        operation.Start(0);
        // qWaitFor keeps processing events, so the handed-over work can run on this thread; a
        // plain blocking wait would leave the worker waiting.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !operation.IsRunning() && !operation.HasWorker(); }, 30000));
    });
    operation.DoModal();
    EXPECT_TRUE(onUiThread);
    EXPECT_TRUE(afterwards);
}

TEST_F(HandOverTest, ACancelInTheMiddleOfAHandOverEndsTheWorkerWithoutRunningTheWork)
{
    std::promise<void> reached;
    std::atomic<bool> workRan = false;
    std::atomic<bool> afterwards = false;
    std::atomic<bool> cancelled = false;
    TestOperation operation([&] {
        // Signals that the worker has started, just before it hands over its work.
        reached.set_value();
        try {
            // The user-interface thread is busy with the cancel now.
            MFCUtil::RunWorkOnUiThread([&] { workRan = true; });
            afterwards = true;
        } catch (const Util::CancelException&) {
            cancelled = true;
            // Rethrown so that the operation also sees the cancel, not just this test.
            throw;
        }
    });
    operation.SetCancelTimeout(-1);
    MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDOK, [&](QWidget*) {
        operation.Start(0);
        // Blocks without processing events, unlike qWaitFor, so the work cannot slip in on this
        // thread before the cancel is requested.
        reached.get_future().wait();
        // The Yes must be queued before RequestCancel, which runs on this same thread.
        MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDYES);
        EXPECT_TRUE(operation.RequestCancel());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !operation.IsRunning() && !operation.HasWorker(); }, 30000));
    });
    operation.DoModal();
    EXPECT_FALSE(workRan);
    // Still false because the hand-over left by the exception and never returned normally.
    EXPECT_FALSE(afterwards);
    EXPECT_TRUE(cancelled);
}

TEST_F(HandOverTest, AFailureOfTheWorkReachesTheWorker)
{
    std::atomic<bool> caught = false;
    // A bare thread, with no operation or dialog around it: the exception thrown on the
    // user-interface thread must come out of the worker's own call.
    std::thread worker([&] {
        try {
            MFCUtil::RunWorkOnUiThread([] { throw Util::Exception("The step failed."); });
        } catch (const Util::Exception& exception) {
            // Another message leaves this false, and the wait below then runs out after 30
            // seconds.
            caught = std::string(exception.GetMessage()) == "The step failed.";
        }
    });
    // Events are processed until the worker has caught the exception; joining first would block
    // the thread that has to run the work.
    ASSERT_TRUE(QTest::qWaitFor([&] { return caught.load(); }, 30000));
    worker.join();
}

}  // namespace
