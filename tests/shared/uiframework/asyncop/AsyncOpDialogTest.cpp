#include "uiframework/asyncop/AsyncOpDialog.h"
#include "uiframework/asyncop/OperationGate.h"

#include "foundation/Exception.h"
#include "foundation/File.h"
#include "uiframework/core/Messages.h"
#include "uiframework/core/Responder.h"
#include "uiframework/status/ScrollableStatic.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include "shared/uiframework/UiTestApp.h"
#include "uicheck/AccessibleWalk.h"
#include "uicheck/WindowCheck.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using namespace MFCUtil;
using namespace std::chrono_literals;

// An operation whose body the test gives; its template has the status pane's
// placeholder and the Start button.
class TestOperation : public CAsyncOpDialog {
public:
    using Body = std::function<void(TestOperation&)>;

    explicit TestOperation(Body body = {}) : CAsyncOpDialog(0, nullptr, "Test operation"), body(std::move(body))
    {
        auto* layout = new QVBoxLayout(this);
        auto* placeholder = new QWidget;
        SetControlId(placeholder, IDC_STATUS_PANE);
        placeholder->setMinimumSize(320, 200);
        layout->addWidget(placeholder);
        auto* start = new QPushButton("&Start");
        SetControlId(start, IDC_START);
        layout->addWidget(start);
        show();
    }

    void Run() override
    {
        if (body)
            body(*this);
    }

    Body body;
};

struct Line {
    std::string text;
    int level;  // by its icon; 3 for none
    bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& line)
{
    return out << "{\"" << line.text << "\", " << line.level << "}";
}

std::vector<Line> Lines(TestOperation& operation)
{
    const CStatusListBox& list = operation.GetStatusPane()->GetStatusList();
    std::vector<Line> lines;
    for (int index = 0; index < list.GetLineCount(); ++index) {
        const CStatusListBox::Entry& entry = list.GetLine(index);
        int level = 3;
        for (int candidate = 0; candidate < 3; ++candidate)
            if (entry.icon && entry.icon == CStatusListBox::GetLevelIcon(candidate))
                level = candidate;
        lines.push_back({entry.text, entry.icon && level == 3 ? -1 : level});
    }
    return lines;
}

class AsyncOpDialogTest : public ::UiTest::UiTest {
protected:
    // Starts the run and lets the user-interface thread work until it has
    // ended and its worker is gone.
    static void RunToEnd(TestOperation& operation, int phase = 0)
    {
        operation.Start(phase);
        WaitForEnd(operation);
    }
    static void WaitForEnd(TestOperation& operation)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !operation.IsRunning() && !operation.HasWorker(); }, 60000));
    }
};

TEST_F(AsyncOpDialogTest, RunEndsWithTheResultOfItsReports)
{
    const struct {
        const char* name;
        TestOperation::Body body;
        std::vector<Line> lines;
    } cases[] = {
        {"completes", [](TestOperation&) { Util::Info("reading %s", "settings"); },
         {{"Reading settings.", 0}, {"Test operation completed successfully.", 0}}},
        {"warns", [](TestOperation&) { Util::Warning("check the cable"); },
         {{"Check the cable.", 1}, {"Test operation completed with warnings.", 1}}},
        {"fails", [](TestOperation&) { throw Util::Exception("link lost"); },
         {{"Link lost.", 2}, {"Test operation failed.", 2}}},
        {"throws something else", [](TestOperation&) { throw std::runtime_error("not ours"); },
         {{"An unexpected error occurred.", 2}, {"Test operation failed.", 2}}},
        {"cancels itself", [](TestOperation&) { Util::ThrowCancel(); },
         {{"Cancelled.", 2}, {"Test operation failed.", 2}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto operation = std::make_unique<TestOperation>(test.body);
        RunToEnd(*operation);
        EXPECT_EQ(Lines(*operation), test.lines);
        EXPECT_FALSE(operation->GetStatusPane()->IsProgressVisible());
        EXPECT_EQ(operation->GetStatusPane()->GetProgress(), 100);
    }
}

// One operation at a time, however its start is reached (Start, or its
// button): while another runs, or something counted as one holds, the start
// is refused with a word and the body never runs; once that has ended it
// starts.
TEST_F(AsyncOpDialogTest, AStartWhileAnotherOperationIsInProgressIsRefusedWithAWord)
{
    const std::string waitLine = " is in progress.\nWait until it has ended, or stop it, and try again.";
    std::atomic<bool> release = false;
    auto running = std::make_unique<TestOperation>([&](TestOperation&) {
        while (!release)
            std::this_thread::sleep_for(1ms);
    });
    auto owner = std::make_unique<QObject>();
    bool previewOpen = false;
    CountAsOperation(owner.get(), "Print preview", [&] { return previewOpen; });
    const struct {
        const char* name;
        std::function<void()> begin;
        std::function<void()> end;
        const char* said;
    } cases[] = {
        {"another operation runs", [&] { running->Start(0); },
         [&] {
             release = true;
             WaitForEnd(*running);
         },
         "The test operation"},
        {"something counted as one holds", [&] { previewOpen = true; }, [&] { previewOpen = false; },
         "The print preview"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::atomic<int> runs = 0;
        auto other = std::make_unique<TestOperation>([&](TestOperation&) { ++runs; });
        test.begin();
        CResponder::Instance().Reset();
        CResponder::Instance().SetUnattended(true);
        EXPECT_FALSE(other->Start(0));
        QTest::mouseClick(other->GetStartButton(), Qt::LeftButton);
        EXPECT_FALSE(other->IsInProgress());
        const std::vector<Question> asked = CResponder::Instance().Asked();
        ASSERT_EQ(asked.size(), 2u);
        for (const Question& question : asked)
            EXPECT_EQ(ToLatin1(question.text), test.said + waitLine);
        test.end();
        RunToEnd(*other);
        EXPECT_EQ(runs, 1);
    }
    // What was counted goes with its owner.
    previewOpen = true;
    owner.reset();
    auto after = std::make_unique<TestOperation>();
    EXPECT_TRUE(after->Start(0));
    WaitForEnd(*after);
}

// Asking whether an operation is in progress changes nothing: a press
// refused behind a modal window (with the word that the window waits) leaves
// what counts as an operation running;
// only a start that goes ahead asks it to give way, and one that does not give
// way refuses the start with its name.
TEST_F(AsyncOpDialogTest, OnlyAStartThatGoesAheadAsksWhatCountsAsAnOperationToGiveWay)
{
    auto owner = std::make_unique<QObject>();
    int givenWay = 0;
    bool willGiveWay = true;
    CountAsOperation(owner.get(), "Port scan", [] { return false; }, [&] {
        ++givenWay;
        return willGiveWay;
    });
    auto operation = std::make_unique<TestOperation>();
    operation->show();
    CResponder::Instance().Reset();
    CResponder::Instance().SetUnattended(true);

    EXPECT_TRUE(OperationInProgress().empty());
    QDialog modal;
    modal.setModal(true);
    modal.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &modal);
    QTest::mouseClick(operation->GetStartButton(), Qt::LeftButton);
    modal.hide();
    EXPECT_FALSE(operation->IsInProgress());
    ASSERT_EQ(CResponder::Instance().Asked().size(), 1u);
    EXPECT_EQ(ToLatin1(CResponder::Instance().Asked().front().text),
              "Another window is open and waits for you.\nFinish with it first, and try again.");
    EXPECT_EQ(givenWay, 0);

    willGiveWay = false;
    EXPECT_FALSE(operation->Start(0));
    EXPECT_EQ(givenWay, 1);
    const std::vector<Question> asked = CResponder::Instance().Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(ToLatin1(asked.back().text),
              "The port scan is in progress.\nWait until it has ended, or stop it, and try again.");

    willGiveWay = true;
    EXPECT_TRUE(operation->Start(0));
    EXPECT_EQ(givenWay, 2);
    WaitForEnd(*operation);
}

// A dialog runs only where its worker cannot outlive it: made by new (its
// deletion stops the run before any destructor) or inside its own modal loop
// (whose close waits for the worker). Any other start ends the program at once.
TEST_F(AsyncOpDialogTest, ADialogNotMadeByNewRunsOnlyInsideItsModalLoop)
{
    auto madeByNew = std::make_unique<TestOperation>([](TestOperation&) { Util::Info("made by new"); });
    RunToEnd(*madeByNew);
    EXPECT_EQ(Lines(*madeByNew).back(), (Line{"Test operation completed successfully.", 0}));

    TestOperation modal([](TestOperation&) { Util::Info("modal"); });
    CResponder::Instance().ScriptDialog(IDCANCEL, [&](QWidget*) { RunToEnd(modal); });
    modal.DoModal();
    EXPECT_EQ(Lines(modal).back(), (Line{"Test operation completed successfully.", 0}));

    const char* refused = "started outside its modal loop while not made by new";
    EXPECT_DEATH(
        {
            TestOperation onTheStack([](TestOperation&) {});
            onTheStack.Start(0);
        },
        refused);
    // Inside an object made by the global new, it is not made by its own.
    struct Holder {
        TestOperation operation;
    };
    EXPECT_DEATH(
        {
            auto holder = std::make_unique<Holder>();
            holder->operation.Start(0);
        },
        refused);
    // After its modal loop has ended.
    EXPECT_DEATH(modal.Start(0), refused);
}

TEST_F(AsyncOpDialogTest, StatusLinesArriveInOrderWithTheirLevels)
{
    auto operation = std::make_unique<TestOperation>([](TestOperation&) {
        for (int round = 0; round < 20; ++round) {
            Util::Info("info %d", round);
            Util::Warning("warning %d", round);
            Util::Error("error\n%d", round);
            Util::PrintLine("printed");
            Util::ReportStatus("  ");
        }
    });
    RunToEnd(*operation);
    std::vector<Line> expected;
    for (int round = 0; round < 20; ++round) {
        expected.push_back({"Info " + std::to_string(round) + ".", 0});
        expected.push_back({"Warning " + std::to_string(round) + ".", 1});
        expected.push_back({"Error. " + std::to_string(round) + ".", 2});
        expected.push_back({"Printed.", 3});
    }
    expected.push_back({"Test operation failed.", 2});
    EXPECT_EQ(Lines(*operation), expected);
}

// A status is one line: a report of several lines reads as their sentences,
// a line that ends with punctuation of its own running on.
TEST_F(AsyncOpDialogTest, AReportOfSeveralLinesIsOneLineOfItsSentences)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"No such file or directory\nThe device is not present: check that it is plugged in.",
         "No such file or directory. The device is not present: check that it is plugged in."},
        {"These parts were left out:\n  the amplifier\nthe loudspeakers\n", "These parts were left out: the "
                                                                            "amplifier. The loudspeakers."},
        {"one line", "One line."},
    };
    for (const auto& [report, shown] : cases) {
        auto operation = std::make_unique<TestOperation>([report = report](TestOperation&) {
            Util::Warning("%s", report.c_str());
        });
        RunToEnd(*operation);
        const std::vector<Line> lines = Lines(*operation);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), (Line{shown, 1}));
    }
}

TEST_F(AsyncOpDialogTest, StepsRunOnTheUserInterfaceThread)
{
    static QThread* stepThread = nullptr;
    int result = 0;
    auto operation = std::make_unique<TestOperation>([&](TestOperation& self) {
        result = self.RunOnUiThread(
            [](CAsyncOpDialog*, int value) {
                stepThread = QThread::currentThread();
                return value + 1;
            },
            41);
        // A step that throws is reported on the user-interface thread and answers 0.
        const int failed =
            self.RunOnUiThread([](CAsyncOpDialog*, int) -> int { throw Util::Exception("no such product"); }, 1);
        Util::Info("step answered %d", failed);
    });
    RunToEnd(*operation);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(stepThread, QCoreApplication::instance()->thread());
    ASSERT_EQ(CResponder::Instance().Asked().size(), 1u);
    EXPECT_EQ(ToLatin1(CResponder::Instance().Asked()[0].text), "No such product.");
    EXPECT_EQ(Lines(*operation).front(), (Line{"Step answered 0.", 0}));
}

TEST_F(AsyncOpDialogTest, WorkerQuestionWaitsForTheAnswer)
{
    auto operation = std::make_unique<TestOperation>([](TestOperation&) {
        const int answer = Util::GetCurrentStream().Ask("Replace the stored type?", "Replace type", MB_YESNO);
        Util::Info("answer %d", answer);
    });
    CResponder::Instance().ScriptResult(IDNO);
    RunToEnd(*operation);
    EXPECT_EQ(Lines(*operation).front(), (Line{"Answer 7.", 0}));
    ASSERT_EQ(CResponder::Instance().Asked().size(), 1u);
    EXPECT_EQ(ToLatin1(CResponder::Instance().Asked()[0].caption), "Replace type");
}

// A run that stops at a point the test chooses: the worker reports that it
// got there, and the test cancels it while it waits.
class CancelTest : public AsyncOpDialogTest {
protected:
    // Starts the run and, once it got there, cancels it and lets it end.
    void StartAndCancel(TestOperation& operation)
    {
        operation.SetCancelTimeout(-1);
        operation.Start(0);
        reached.get_future().wait();
        CResponder::Instance().ScriptResult(IDYES);
        EXPECT_TRUE(operation.RequestCancel());
        WaitForEnd(operation);
    }
    void CancelWhenReached(TestOperation& operation)
    {
        StartAndCancel(operation);
        EXPECT_EQ(CResponder::Instance().Asked().at(0).text, "Are you sure you wish to cancel the test operation?");
        EXPECT_EQ(Lines(operation), (std::vector<Line>{{"Cancelling test operation...", 3},
                                                       {"Successfully aborted test operation.", 3}}));
    }

    std::promise<void> reached;
};

TEST_F(CancelTest, CancelDuringHandOverSkipsTheStep)
{
    static bool stepRan = false;
    bool afterHandOver = false;
    auto operation = std::make_unique<TestOperation>([&](TestOperation& self) {
        reached.set_value();
        self.RunOnUiThread([](CAsyncOpDialog*, int) { return stepRan = true, 1; }, 0);
        afterHandOver = true;
    });
    CancelWhenReached(*operation);
    EXPECT_FALSE(stepRan);
    EXPECT_FALSE(afterHandOver);
}

TEST_F(CancelTest, CancelWakesABlockingWait)
{
    bool afterWait = false;
    std::shared_ptr<Util::CancelToken> runToken;
    auto operation = std::make_unique<TestOperation>([&](TestOperation& self) {
        runToken = self.GetCancelToken();
        EXPECT_EQ(runToken, Util::GetCurrentCancelToken());
        reached.set_value();
        Util::CancellableSleep(24h);
        afterWait = true;
    });
    CancelWhenReached(*operation);
    EXPECT_FALSE(afterWait);
    EXPECT_TRUE(runToken->IsCancelled());
}

// What the worker reports while it ends reaches the window; a warning or an
// error among it tells what the stop left, so the run is not said to be
// simply aborted.
TEST_F(CancelTest, WhatTheWorkerReportsWhileItEndsReachesTheWindow)
{
    auto operation = std::make_unique<TestOperation>([&](TestOperation& self) {
        reached.set_value();
        try {
            Util::CancellableSleep(24h);
        } catch (const Util::CancelException&) {
            self.GetReportStream().Report("Stopping once the writes are done...", 3);
            Util::Warning("the writes went on to their end");
            Util::ReportError("the product was left as it was");
            throw;
        }
    });
    StartAndCancel(*operation);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Lines(*operation), (std::vector<Line>{{"Cancelling test operation...", 3},
                                                   {"Stopping once the writes are done...", 3},
                                                   {"The writes went on to their end.", 1},
                                                   {"The product was left as it was.", 2}}));
    // A stopped run is not a finished one: its bar is not filled.
    EXPECT_LT(operation->GetStatusPane()->GetProgress(), 100);
}

// The line that tells how a stopped run ended is its last: what the worker
// reported on its way out, however late it reached the window's queue, shows
// before it.
TEST_F(CancelTest, TheOutcomeLineIsTheLastLineAfterAStop)
{
    auto operation = std::make_unique<TestOperation>([&](TestOperation& self) {
        reached.set_value();
        try {
            Util::CancellableSleep(24h);
        } catch (const Util::CancelException&) {
            for (const char* line : {"Resetting product...", "Waiting for product to reset..."})
                self.GetReportStream().Report(line, 3);
            throw;
        }
    });
    StartAndCancel(*operation);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Lines(*operation), (std::vector<Line>{{"Cancelling test operation...", 3},
                                                   {"Resetting product...", 3},
                                                   {"Waiting for product to reset...", 3},
                                                   {"Successfully aborted test operation.", 3}}));
}

// A failure that ends the run after a cancel is shown, as any failure is; the
// cancel's own way out (Util::CancelException) is not.
TEST_F(CancelTest, AFailureThatEndsTheRunAfterACancelIsShown)
{
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "failing" : "ending by the cancel");
        reached = {};
        CResponder::Instance().Reset();
        auto operation = std::make_unique<TestOperation>([&](TestOperation&) {
            reached.set_value();
            try {
                Util::CancellableSleep(24h);
            } catch (const Util::CancelException&) {
                if (failing)
                    throw Util::Exception("the product stopped answering half way through its writes");
                throw;
            }
        });
        StartAndCancel(*operation);
        QCoreApplication::sendPostedEvents();
        const std::vector<Line> ended =
            failing ? std::vector<Line>{{"Cancelling test operation...", 3},
                                        {"The product stopped answering half way through its writes.", 2}}
                    : std::vector<Line>{{"Cancelling test operation...", 3}, {"Successfully aborted test operation.", 3}};
        EXPECT_EQ(Lines(*operation), ended);
    }
}

// A hand-over made from a destructor while the cancel unwinds the worker
// (a model object that tells the window it goes) throws nothing: the step is
// left out and the run ends as a stopped one.
TEST_F(CancelTest, AHandOverFromADestructorAsTheCancelUnwindsIsLeftOut)
{
    static bool stepRan = false;
    struct TellsTheWindowItGoes {
        ~TellsTheWindowItGoes()
        {
            CAsyncOpDialog::HandOverFromWorker([] { stepRan = true; });
        }
    };
    auto operation = std::make_unique<TestOperation>([&](TestOperation& self) {
        const TellsTheWindowItGoes goes;
        reached.set_value();
        self.RunOnUiThread([](CAsyncOpDialog*, int) { return stepRan = true, 1; }, 0);
    });
    CancelWhenReached(*operation);
    EXPECT_FALSE(stepRan);
}

// An operation dialog destroyed at once after its run started, however it
// goes, never has a worker in a part of it already destroyed (the worker
// reads the body the test class keeps).
TEST_F(AsyncOpDialogTest, ADialogDestroyedAsItsRunStartsHasNoWorkerInIt)
{
    const struct {
        const char* name;
        std::function<void(TestOperation*)> destroy;
    } ways[] = {
        {"deleted", [](TestOperation* operation) { delete operation; }},
        {"deleted as a window", [](TestOperation* operation) { delete static_cast<QObject*>(operation); }},
        {"with its parent",
         [](TestOperation* operation) {
             auto* parent = new QWidget;
             operation->setParent(parent);
             delete parent;
         }},
        {"after a close", [](TestOperation* operation) {
             operation->reject();
             delete operation;
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        for (int round = 0; round < 300; ++round) {
            auto* operation = new TestOperation([](TestOperation&) { Util::Info("ran"); });
            operation->Start(0);
            way.destroy(operation);
        }
    }
    EXPECT_TRUE(CAsyncOpDialog::OperationsInProgress().empty());
}

// An operation dialog deleted while its worker's question is open (the window
// that holds it goes, or the dialog itself) stops its run: the question
// closes, the dialog goes once it has returned, and nothing waits for ever.
TEST_F(AsyncOpDialogTest, ADialogDeletedWhileItsWorkersQuestionIsAnsweredEnds)
{
    for (bool holderGoes : {true, false}) {
        SCOPED_TRACE(holderGoes ? "its holder deleted" : "deleted itself");
        auto* holder = new QWidget;
        auto* operation = new TestOperation([&](TestOperation&) {
            Util::GetCurrentStream().Ask("Replace the stored type?", "Replace type", MB_YESNO);
            Util::CancellableSleep(24h);
        });
        operation->setParent(holder, Qt::Dialog);
        QPointer<TestOperation> alive(operation);
        CResponder::Instance().SetUnattended(false);
        bool deleted = false;
        QTimer user;
        user.setInterval(10);
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (deleted || !qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                return;
            deleted = true;
            if (holderGoes)
                delete holder;
            else
                delete operation;
        });
        user.start();
        operation->Start(0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 60000));
        user.stop();
        CResponder::Instance().SetUnattended(true);
        EXPECT_TRUE(deleted);
        if (!holderGoes)
            delete holder;
        EXPECT_TRUE(CAsyncOpDialog::OperationsInProgress().empty());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(AsyncOpDialogTest, WorkerThatDoesNotEndInTimeIsLeftToEnd)
{
    std::promise<void> reached;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto operation = std::make_unique<TestOperation>([&](TestOperation&) {
        reached.set_value();
        released.wait();  // nothing wakes this but the test
        Util::Info("too late");
    });
    operation->SetCancelTimeout(0);
    operation->Start(0);
    reached.get_future().wait();
    CResponder::Instance().ScriptResult(IDYES);
    EXPECT_TRUE(operation->RequestCancel());
    EXPECT_FALSE(operation->IsRunning());
    EXPECT_TRUE(operation->HasWorker());
    EXPECT_EQ(operation->GetWorstReportLevel(), 2);
    const std::vector<Line> lines = Lines(*operation);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (Line{"Cancelling test operation...", 3}));
    EXPECT_EQ(lines[1], (Line{"Cancelled", -1}));  // the cancel icon

    // What it reports after the line that told how the run ended does not
    // show: that line stays the last.
    release.set_value();
    WaitForEnd(*operation);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Lines(*operation).back(), (Line{"Cancelled", -1}));

    // The dialog runs again once the old worker has gone.
    operation->body = [](TestOperation&) { Util::Info("again"); };
    RunToEnd(*operation);
    EXPECT_EQ(Lines(*operation).back(), (Line{"Test operation completed successfully.", 0}));
}

TEST_F(AsyncOpDialogTest, FilesOfTheRunCloseOnlyAfterItsWorkerEnded)
{
    const std::string folder = TestSupport::MakeScratchFolder("async-files").string();
    std::unique_ptr<Util::File> before = std::make_unique<Util::File>((folder + "/before.txt").c_str(), Util::Stream::CREATE);
    std::unique_ptr<Util::File> left;  // opened by the run and left open
    std::promise<void> reached;
    std::promise<void> release;
    bool openAfterCancel = false;
    auto operation = std::make_unique<TestOperation>([&](TestOperation&) {
        left = std::make_unique<Util::File>((folder + "/left.txt").c_str(), Util::Stream::CREATE);
        reached.set_value();
        release.get_future().wait();
        openAfterCancel = left->IsOpen();
    });
    operation->SetCancelTimeout(0);
    operation->Start(0);
    reached.get_future().wait();
    operation->Cancel();
    EXPECT_TRUE(left->IsOpen());  // the worker still has it
    release.set_value();
    WaitForEnd(*operation);
    EXPECT_TRUE(openAfterCancel);
    EXPECT_FALSE(left->IsOpen());
    EXPECT_TRUE(before->IsOpen());
}

TEST_F(AsyncOpDialogTest, EscapeAsksAndNoLetsTheRunGoOn)
{
    std::promise<void> reached;
    std::promise<void> release;
    auto operation = std::make_unique<TestOperation>([&](TestOperation&) {
        reached.set_value();
        release.get_future().wait();
    });
    operation->Start(0);
    reached.get_future().wait();
    EXPECT_EQ(SendMessage(operation.get(), CAsyncOpDialog::WM_ISBUSY), 1);
    CResponder::Instance().ScriptResult(IDNO);
    QTest::keyClick(operation.get(), Qt::Key_Escape);
    EXPECT_EQ(CResponder::Instance().Asked().size(), 1u);
    EXPECT_TRUE(operation->IsRunning());
    EXPECT_TRUE(operation->isVisible());
    release.set_value();
    WaitForEnd(*operation);
    EXPECT_EQ(SendMessage(operation.get(), CAsyncOpDialog::WM_ISBUSY), 0);
    EXPECT_EQ(Lines(*operation).back(), (Line{"Test operation completed successfully.", 0}));
}

// A Stop pressed as the run ends: the question whether to cancel, shown for
// real, closes when the run ends, and the run's own end goes on.
TEST_F(AsyncOpDialogTest, TheRunsEndClosesTheQuestionWhetherToCancelIt)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto operation = std::make_unique<TestOperation>([&](TestOperation&) {
        released.wait();
        Util::Info("done");
    });
    operation->Start(0);
    CResponder::Instance().SetUnattended(false);
    bool shown = false;
    bool closedByTheTest = false;
    // Once the question shows, the run ends; a question still open long
    // after is closed by Escape, a ceiling for the failure, not a pace.
    QTimer::singleShot(0, [&] {
        shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
        release.set_value();
    });
    QTimer ceiling;
    ceiling.setSingleShot(true);
    QObject::connect(&ceiling, &QTimer::timeout, [&] {
        if (QWidget* question = QApplication::activeModalWidget()) {
            closedByTheTest = true;
            QTest::keyClick(question, Qt::Key_Escape);
        }
    });
    ceiling.start(60000);
    EXPECT_FALSE(operation->RequestCancel());
    ceiling.stop();
    CResponder::Instance().SetUnattended(true);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(closedByTheTest);
    WaitForEnd(*operation);
    EXPECT_EQ(Lines(*operation).back(), (Line{"Test operation completed successfully.", 0}));
}

TEST_F(AsyncOpDialogTest, ContinuationIsJudgedWithTheEarlierPhase)
{
    auto operation = std::make_unique<TestOperation>([](TestOperation&) { Util::Warning("first phase"); });
    RunToEnd(*operation);
    operation->body = [](TestOperation&) { Util::Info("second phase"); };
    RunToEnd(*operation, CAsyncOpDialog::CONTINUATION_PHASE);
    EXPECT_EQ(Lines(*operation).back(), (Line{"Test operation completed with warnings.", 1}));
    RunToEnd(*operation, 0);
    EXPECT_EQ(Lines(*operation).back(), (Line{"Test operation completed successfully.", 0}));
}

TEST_F(AsyncOpDialogTest, StartButtonCarriesStartAndStop)
{
    std::promise<void> reached;
    std::promise<void> release;
    auto operation = std::make_unique<TestOperation>([&](TestOperation&) {
        reached.set_value();
        release.get_future().wait();
    });
    QPushButton* button = operation->GetStartButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text().remove('&'), "Start");
    EXPECT_EQ(operation->GetPrompt(), "When you are ready to begin the test operation, click Start.");

    button->click();
    reached.get_future().wait();
    EXPECT_EQ(GetControlId(button), CAsyncOpDialog::IDC_STOP);
    EXPECT_EQ(button->text(), "&Stop");
    EXPECT_TRUE(operation->GetStatusPane()->IsProgressVisible());
    release.set_value();
    WaitForEnd(*operation);
    EXPECT_EQ(GetControlId(button), CAsyncOpDialog::IDC_START);
    EXPECT_EQ(button->text().remove('&'), "Start");
}

TEST_F(AsyncOpDialogTest, ProgressShowsAsBarAndTransientLine)
{
    auto operation = std::make_unique<TestOperation>();
    CScrollableStatic& pane = *operation->GetStatusPane();
    const struct {
        std::uint64_t done;
        std::uint64_t total;
        const char* text;
        std::vector<Line> lines;
        int percent;
    } steps[] = {
        {1024, 65536, "Reading", {{"Reading 1,024/65,536", 0}}, 1},
        {50, 100, "Half way", {{"Half way", 0}}, 50},
        {3, 0, "Block", {{"Block 3/0", 0}}, 100},
        {5, 1, nullptr, {}, 100},
        {10, 1000, "", {}, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.done);
        operation->OnProgress(step.done, step.total, step.text);
        EXPECT_EQ(Lines(*operation), step.lines);
        EXPECT_EQ(pane.GetProgress(), step.percent);
    }

    // Only the last line may be a progress line; other lines stay.
    operation->OnProgress(1, 10, "First");
    operation->AddStatus("note", 0);
    operation->OnProgress(2, 10, "Second");
    EXPECT_EQ(Lines(*operation), (std::vector<Line>{{"note", 0}, {"Second 2/10", 0}}));
    operation->OnProgress(3, 10, nullptr);
    EXPECT_EQ(Lines(*operation), (std::vector<Line>{{"note", 0}}));
}

TEST_F(AsyncOpDialogTest, ProgressIsPostedSoThatABusyWindowThreadHoldsNoWorker)
{
    // The window thread stays busy until the worker has reported every step
    // (at most 10 s): a worker that waited for the window at a report would
    // not get past its first one meanwhile.
    std::mutex mutex;
    std::condition_variable changed;
    bool windowBusy = false;
    int steps = 0;
    int stepsWhileBusy = -1;
    auto operation = std::make_unique<TestOperation>([&](TestOperation& self) {
        Util::Info("Fetching...");
        QMetaObject::invokeMethod(
            &self,
            [&] {
                std::unique_lock lock(mutex);
                windowBusy = true;
                changed.notify_all();
                changed.wait_for(lock, 10s, [&] { return steps == 100; });
                stepsWhileBusy = steps;
            },
            Qt::QueuedConnection);
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return windowBusy; });
        }
        for (int step = 1; step <= 100; ++step) {
            Util::ReportProgress(step, 100, "Reading");
            std::lock_guard lock(mutex);
            steps = step;
            changed.notify_all();
        }
    });
    CScrollableStatic& pane = *operation->GetStatusPane();
    const int paintsBefore = pane.GetProgressPaints();
    RunToEnd(*operation);
    EXPECT_EQ(stepsWhileBusy, 100);
    EXPECT_EQ(pane.GetProgress(), 100);
    EXPECT_LE(pane.GetProgressPaints() - paintsBefore, 3) << "the steps that came meanwhile are shown as one";
    ASSERT_FALSE(Lines(*operation).empty());
    EXPECT_EQ(Lines(*operation).front().text.rfind("Fetching", 0), 0u) << "no progress line comes before it";
}

TEST_F(AsyncOpDialogTest, TheBarFollowsAtMostAboutThirtyTimesASecond)
{
    auto operation = std::make_unique<TestOperation>();
    CScrollableStatic& pane = *operation->GetStatusPane();
    pane.ShowProgress(true);
    const QProgressBar* bar = pane.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    const int before = pane.GetProgressPaints();
    for (int percent = 1; percent <= 100; ++percent)
        pane.SetProgress(percent);
    EXPECT_EQ(pane.GetProgressPaints() - before, 1) << "the first value at once, the rest wait their turn";
    EXPECT_EQ(bar->value(), 1);
    EXPECT_EQ(pane.GetProgress(), 100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == 100; }, 30000));
    EXPECT_EQ(pane.GetProgressPaints() - before, 2);
}

TEST_F(AsyncOpDialogTest, CancelWithoutWorkerOnlyConsultsConfirmCancel)
{
    auto operation = std::make_unique<TestOperation>();
    operation->SetProgressGlideTime(2000);
    EXPECT_TRUE(operation->Cancel());
    EXPECT_FALSE(operation->IsCancelling());
    EXPECT_FALSE(operation->RequestCancel());  // nothing runs: not confirmed
}

TEST_F(AsyncOpDialogTest, ProgressGlidesWithoutHoldingTheUserInterfaceThread)
{
    auto operation = std::make_unique<TestOperation>();
    CScrollableStatic& pane = *operation->GetStatusPane();
    operation->SetProgressGlideTime(2000);

    // The step returns at once; the bar then climbs to its target while
    // events are processed.
    operation->OnProgress(60, 100, nullptr);
    EXPECT_LT(pane.GetProgress(), 60);
    std::vector<int> seen;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        seen.push_back(pane.GetProgress());
        return pane.GetProgress() == 60;
    }, 30000));
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    // A step back is set at once.
    operation->OnProgress(20, 100, nullptr);
    EXPECT_EQ(pane.GetProgress(), 20);

    // Confirming a cancel puts a gliding bar at its target and ends gliding.
    operation->OnProgress(90, 100, nullptr);
    EXPECT_LT(pane.GetProgress(), 90);
    EXPECT_TRUE(operation->ConfirmCancel());
    EXPECT_EQ(pane.GetProgress(), 90);
    operation->OnProgress(95, 100, nullptr);
    EXPECT_EQ(pane.GetProgress(), 95);
}

// A layout that counts how many of the items it hands back are freed.
class CountingLayout : public QVBoxLayout {
public:
    explicit CountingLayout(QWidget* parent, int& freed) : QVBoxLayout(parent), freed(freed) {}

    QLayoutItem* replaceWidget(QWidget* from, QWidget* to, Qt::FindChildOptions options) override
    {
        QLayoutItem* replaced = QVBoxLayout::replaceWidget(from, to, options);
        if (!replaced)
            return nullptr;
        delete replaced;
        return new Counted(freed);
    }

private:
    struct Counted : QSpacerItem {
        explicit Counted(int& freed) : QSpacerItem(0, 0), freed(freed) {}
        ~Counted() override { ++freed; }
        int& freed;
    };
    int& freed;
};

// The operation dialog as a product operation lays it out: the status pane's
// placeholder (no size of its own) over a check box and a row of buttons.
class LaidOutOperation : public CAsyncOpDialog {
public:
    explicit LaidOutOperation(int& freedItems) : CAsyncOpDialog(0, nullptr, "Send settings")
    {
        auto* layout = new CountingLayout(this, freedItems);
        auto* placeholder = new QLabel;
        SetControlId(placeholder, IDC_STATUS_PANE);
        layout->addWidget(placeholder);
        check = new QCheckBox("Verify after sending");
        SetControlId(check, 1001);
        layout->addWidget(check);
        auto* buttons = new QHBoxLayout;
        layout->addLayout(buttons);
        start = new QPushButton("Send");
        SetControlId(start, IDC_START);
        buttons->addWidget(start);
        close = new QPushButton("Close");
        SetControlId(close, IDCANCEL);
        buttons->addWidget(close);
    }
    void Run() override {}

    QCheckBox* check;
    QPushButton* start;
    QPushButton* close;
};

TEST_F(AsyncOpDialogTest, StatusPaneTakesItsNaturalSizeAndTabOrderFollowsTheScreen)
{
    int freedItems = 0;
    auto operation = std::make_unique<LaidOutOperation>(freedItems);
    operation->show();
    EXPECT_EQ(freedItems, 1);  // the placeholder's layout item

    EXPECT_TRUE(UiCheck::LooksRight(*operation));
    CScrollableStatic& pane = *operation->GetStatusPane();
    EXPECT_GE(pane.height(), pane.sizeHint().height());
    EXPECT_GE(pane.width(), pane.sizeHint().width());
    CStatusListBox& list = pane.GetStatusList();
    EXPECT_GT(list.height(), 2 * list.fontMetrics().height());

    // Running: the bar and the status lines show inside the pane.
    pane.ShowProgress(true);
    const QWidget* bar = pane.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->geometry().isEmpty());
    EXPECT_TRUE(pane.rect().contains(bar->geometry()));
    EXPECT_GT(list.height(), 2 * list.fontMetrics().height());
    EXPECT_TRUE(UiCheck::LooksRight(*operation));
    // A screen reader finds the lines and the bar under names.
    pane.AddStatus("Reading the settings", 0);
    EXPECT_EQ(UiCheck::AccessibleWalk(*operation).unnamed, std::vector<std::string>{});
    pane.ShowProgress(false);

    // Tab goes from top to bottom, left to right, starting at the top.
    std::vector<QWidget*> order;
    for (QWidget* next = operation->nextInFocusChain(); next != operation.get(); next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled())
            order.push_back(next);
    EXPECT_EQ(order, (std::vector<QWidget*>{&list, operation->check, operation->start, operation->close}));
}


// An operation whose template opens with a label above the status pane.
class IntroducedOperation : public CAsyncOpDialog {
public:
    explicit IntroducedOperation(const char* intro) : CAsyncOpDialog(0, nullptr, "Fetch settings")
    {
        auto* layout = new QVBoxLayout(this);
        label = new QLabel(intro);
        layout->addWidget(label);
        auto* placeholder = new QWidget;
        SetControlId(placeholder, IDC_STATUS_PANE);
        layout->addWidget(placeholder);
        check = new QCheckBox("Close when the operation has completed");
        SetControlId(check, 1001);
        layout->addWidget(check);
        auto* start = new QPushButton("&Start");
        SetControlId(start, IDC_START);
        layout->addWidget(start);
    }
    void Run() override {}

    QLabel* label;
    QCheckBox* check;
};

// The sentence above the pane describes the operation: it gets no mnemonic,
// neither at the start nor when a run ends (which assigns mnemonics again);
// a label that asks for one with "&" names the pane.
TEST_F(AsyncOpDialogTest, LabelAboveTheStatusPaneNamesItOnlyWhenItAsks)
{
    const struct {
        const char* text;
        bool namesPane;
    } cases[] = {{"Fetches the settings of every product of the document.", false}, {"&Report:", true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        auto operation = std::make_unique<IntroducedOperation>(test.text);
        operation->show();
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(operation->label->text().toStdString(), test.text);
            EXPECT_EQ(operation->label->buddy(), test.namesPane ? operation->GetStatusPane() : nullptr);
            EXPECT_EQ(operation->check->text().toStdString(), "&Close when the operation has completed");
            operation->Start(0);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !operation->IsRunning() && !operation->HasWorker(); }, 60000));
        }
    }
}

}  // namespace
