#pragma once

// The dialog in which every long operation runs. The operation's body, Run,
// executes on a worker thread; what it reports appears in the status pane, its
// progress moves the bar, and steps that must touch windows or the document are
// handed to the user-interface thread one at a time (RunOnUiThread) and waited
// for. The worker never touches a widget itself.
//
// A run keeps the record of what it changed in the product it talks to
// (Util::ChangeRecord), the current one on its worker. A run that did not
// complete and changed nothing ends as it always does ("Successfully aborted
// %s.", "%s failed."); one that changed something ends with what it changed
// and what to do: after a Stop's lines, or in its failure line.
//
// Cancelling is cooperative: it wakes a pending hand-over (which then throws
// Util::CancelException without running its step), every wait made through the
// run's cancel token (the worker's current token) and any question the worker
// is waiting on. The dialog waits for the worker's end for the cancel time-out;
// a worker that has not ended by then is left to end on its own (it is never
// killed) and is joined later. The line that tells how a run ended is the last
// it shows: what its worker reported before it ended shows before that line,
// what a worker left to end reports later is not shown. Files the run opened
// are closed only after its worker has ended. A cancel that comes while a call for the worker is under
// way on the user-interface thread (a question it asked) closes that call's
// windows and finishes the run only once the worker has ended: nothing the
// call works on goes while it is still on the stack.
//
// No worker runs in a dialog whose destruction has begun. Deleting a dialog
// (by delete, a parent window or deleteLater) first stops its run and joins its
// workers, before any destructor runs; a deletion that comes while a call for
// the worker is under way (its question open) stops the run, takes the dialog
// out of its holder and deletes it once the call has returned. A window of the
// framework stops the operations inside it before its own destructor lets its
// pages go; a modal
// dialog's close waits for its worker's end. A close asks, as a Stop does, and
// goes on only after a confirmed cancel; a close whose question the run's end
// overtakes goes on, and tells in a box how the run ended. A worker that
// starts after its run was stopped never enters Run. While an exception is on its way out of
// the worker (destructors running as it unwinds), hand-overs never throw.
// A dialog not made by new (on the stack, or inside another object) has no
// such deletion: it may run only inside its own modal loop, whose close waits
// for the worker's end; any other start of it is a programming error that
// ends the program at once.

#include "foundation/CancelToken.h"
#include "foundation/ChangeRecord.h"
#include "foundation/Progress.h"
#include "foundation/Stream.h"
#include "foundation/String.h"
#include "uiframework/asyncop/AsyncOpStream.h"
#include "uiframework/asyncop/ModalWindows.h"
#include "uiframework/dialogs/DialogBase.h"

#include <QVariantAnimation>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

class QPushButton;

namespace MFCUtil {

class AsyncOpRun;
class CIcon;
class CScrollableStatic;
class CWndIcon;

class CAsyncOpDialog : public CDialogBase {
    Q_OBJECT

public:
    // A step handed to the user-interface thread: int (dialog, value).
    using StepFunction = int (*)(CAsyncOpDialog* dialog, int value);

    // The progress receiver made current on the worker thread.
    class ProgressReporter : public Util::ProgressReporter {
    public:
        explicit ProgressReporter(CAsyncOpDialog& dialog);
        ~ProgressReporter() override;
        void Report(std::uint64_t done, std::uint64_t total, const char* text) override;

    private:
        CAsyncOpDialog& dialog;
    };

    // Control and resource ids of the dialog's template.
    enum : int {
        IDC_ICON_WINDOW = 20016,
        IDC_START = 20020,
        IDC_STOP = 20021,
        IDC_STATUS_PANE = 20022,
        IDI_CANCEL = 20027,
    };
    enum : int { CONTINUATION_PHASE = 999, DEFAULT_CANCEL_TIMEOUT = 1000 };
    // WM_APP+7 runs a step (wParam the function, lParam the value); WM_APP+4
    // answers 1 while an operation runs.
    enum : unsigned { WM_INVOKE = 0x8000 + 7, WM_ISBUSY = 0x8000 + 4 };

    CAsyncOpDialog(int templateId, QWidget* parent, const char* operationName);
    ~CAsyncOpDialog() override;

    // A deletion stops the run and joins the workers before the most derived
    // destructor begins.
    static void* operator new(std::size_t size);
    static void operator delete(CAsyncOpDialog* dialog, std::destroying_delete_t);
    // Frees what a constructor that threw leaves.
    static void operator delete(void* block);
    // The modal loop, inside which a dialog not made by new may run.
    int DoModal() override;
    int exec() override;
    // Stops and joins the operations of the dialogs that are the window or
    // inside it: a window calls it before anything inside it goes.
    static void StopOperationsWithin(const QWidget* window);

    // 1. The idle prompt.
    virtual Util::String GetPrompt();
    // 2. The operation's body, on the worker thread.
    virtual void Run() = 0;
    // 3. Idle or running appearance.
    virtual void EnableControls(bool running, bool clearStatus);
    // 4. Asked first by Cancel; false aborts the cancel.
    virtual bool ConfirmCancel();
    // 5. The end of a run, on the user-interface thread.
    virtual void OnFinished();
    // 6. Shows the kept progress (user-interface thread).
    virtual void UpdateProgress();
    // 7. Keeps the progress and posts it to the user-interface thread, never
    // waiting there: reports that come while one is still on its way only
    // change what it shows.
    virtual void OnProgress(std::uint64_t done, std::uint64_t total, const char* text);
    // 8. A status line (levels 0 to 3) in the pane, when the dialog has one.
    virtual void AddStatus(const char* text, int level);
    // 9. The user's cancel: asks, then Cancel. True when the cancel went ahead.
    virtual bool RequestCancel();
    // 10. Begins a run; phase 999 continues the previous run's judgement.
    // Refused (false) while another operation is in progress: an override
    // that prepares before it asks RefusedByAnotherOperation first. A dialog
    // not made by new started outside its own modal loop ends the program.
    virtual bool Start(int phase);
    // 11. A deletion of the dialog (or of the window holding it) begins: the
    // whole object is still there and its run not yet stopped for good. An
    // operation that must end its own way on the way out (waiting for its
    // workers and bringing something back) does it here; it may be called
    // more than once.
    virtual void OnDeleting() {}

    // Whether another operation in progress (not this dialog's own run)
    // refuses a start of this one; the user has been told why. When nothing
    // refuses, what counts as an operation has given way to the start.
    bool RefusedByAnotherOperation();
    // The same question for a command that starts nothing itself: nothing is
    // asked to give way.
    bool WaitsForAnotherOperation();
    // Stops the worker. True when it ended within the cancel time-out (or
    // there was none and ConfirmCancel agreed).
    bool Cancel();
    // Cancel, for a window holding the dialog that closes: the lines go with
    // the window, so what the stop left in the product is told in a message
    // box too (as a close of the dialog itself tells it).
    bool CancelForClose();
    // From a step on the user-interface thread: the user declined a question
    // of the run (a chooser's Cancel), which ends before it did its work. The
    // run counts as cancelled and not completed; its status ends with the
    // cancel line alone, no result line after it.
    void EndDeclined();
    // Runs function(dialog, value) on the user-interface thread: directly when
    // called there, else handed over and waited for. A cancel makes a worker's
    // hand-over throw Util::CancelException.
    int RunOnUiThread(StepFunction function, int value);
    // From the worker of an operation: runs the work on the user-interface
    // thread through the operation's hand-over and waits for it; a cancel
    // makes it throw Util::CancelException (before the work begins, or after
    // it). False when the calling thread is no operation's worker.
    static bool HandOverFromWorker(const std::function<void()>& work);
    // From the worker of an operation: queues the work for the user-interface
    // thread without waiting, in order with the run's status lines, so none
    // of it comes after the line that tells how the run ended (work posted
    // after that line is dropped). False when the calling thread is no
    // operation's worker.
    static bool PostFromWorker(std::function<void()> work);
    // Waits for every worker of this dialog (one left to end after a cancel
    // included) and joins it.
    void WaitForWorkers() { ReapWorkers(true); }

    // 2 when errors were reported since the run's start, 1 for warnings, else 0.
    int GetWorstReportLevel() const;
    void SetShowPrompt(bool show) { showPrompt = show; }
    bool IsRunning() const { return running; }
    // Whether a run is under way: running, or a worker of it not yet joined.
    bool IsInProgress() const { return running || HasWorker(); }
    // Whether a call for the worker (a step or a question) is under way on
    // the user-interface thread: the worker waits for it to return.
    bool IsAnsweringWorker() const { return answeringWorker > 0; }
    // Every dialog of the process whose run is under way: the one place the
    // program asks whether an operation runs.
    static std::vector<CAsyncOpDialog*> OperationsInProgress();
    // Whether a worker of this dialog has not been joined yet (one that was
    // left to end after a cancel included).
    bool HasWorker() const { return !workers.empty(); }
    bool IsCancelling() const { return cancelling; }
    // Long loops inside an operation may watch this flag; it turns false at a cancel.
    const std::atomic<bool>& GetContinueFlag() const { return continueFlag; }
    // The run's cancel token (the worker's current token); waits made through
    // it wake at a cancel.
    std::shared_ptr<Util::CancelToken> GetCancelToken() const;
    // The run's record of what it changed in the product (the worker's
    // current record); a command the user-interface thread sends for the
    // run is noted in it too. Null while no run is under way: a record ends
    // with its run.
    std::shared_ptr<Util::ChangeRecord> GetChangeRecord() const;
    void SetCancelTimeout(int milliseconds) { cancelTimeout = milliseconds; }
    int GetCancelTimeout() const { return cancelTimeout; }
    void SetProgressGlideTime(int milliseconds) { progressGlideTime = milliseconds; }
    const Util::String& GetOperationName() const { return operationName; }
    // An operation built on another names itself in its prompt and result line.
    void SetOperationName(const Util::String& name) { operationName = name; }
    Util::Stream& GetReportStream() { return reportStream; }
    CScrollableStatic* GetStatusPane() const { return statusPane; }
    QPushButton* GetStartButton() const { return startButton; }

    // Message handlers.
    int OnInvoke(StepFunction function, int value);
    int OnIsBusy() const { return running ? 1 : 0; }
    void OnStartCommand();
    void OnCancelCommand();
    bool OnCommand(int id) override;
    // A run's Stop and the dialog's close are taken even while a question of
    // the run is open: they stop the run, which closes the question.
    bool TakesPressBehindModalWindow(int id) const override;

protected:
    bool OnInitDialog() override;
    void OnKickIdle() override;
    bool OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    friend class CAsyncOpStream;

    struct Worker {
        std::thread thread;
        std::shared_ptr<AsyncOpRun> run;
    };

    static void WorkerThread(CAsyncOpDialog* dialog, std::shared_ptr<AsyncOpRun> run);
    static int FinishOnUiThread(CAsyncOpDialog* dialog, int value);
    // What a posted progress report shows.
    struct ProgressReport {
        std::uint64_t done = 0;
        std::uint64_t total = 0;
        bool hasText = false;
        Util::String text;
    };
    void ShowPostedProgress(const std::shared_ptr<ProgressReport>& report);

    bool IsOnUiThread() const;
    // From the report stream: a status line, shown now on the user-interface
    // thread or queued from the worker.
    void ShowStatus(const Util::String& line, int level);
    // From the report stream: a question, asked on the user-interface thread.
    int AskUser(const char* question, const char* caption, unsigned type);
    // Joins workers that have ended; closes the files of the runs once every
    // worker of this dialog has ended. With wait, first waits for every worker.
    void ReapWorkers(bool wait);
    // The one way a run stops, for a Stop, a close and a deletion alike:
    // every worker's run is cancelled. False when a call for a worker is
    // under way beneath this one: its windows close, and the worker ends only
    // once it has returned, so it must not be waited for here.
    bool StopRuns();
    // Stops the run for good and joins every worker; the end of the run
    // does not run.
    void StopForDestruction();
    void OnDestroy();
    void SetProgressBar(unsigned percent);
    // Puts a gliding bar at its target now.
    void FinishProgressGlide();
    void AddCancelledLine();
    // What a run that did not complete left in the product, as the user
    // reads it: what it changed and what to do; empty when it changed
    // nothing. The one rule of both endings: a Stop's lines end with it
    // (TellWhatTheStopLeft), a failure's line says it after "%s failed.".
    static Util::String WhatTheRunLeft(const std::shared_ptr<Util::ChangeRecord>& changes);
    // The end of a stopped run's own lines, before anything its end starts:
    // what it left, as a warning, when it changed anything; in a message box
    // too when a close stopped the run. A Stop of a run that changed nothing
    // says "Successfully aborted %s." after it (RequestCancel).
    void TellWhatTheStopLeft(const std::shared_ptr<Util::ChangeRecord>& changes);
    // Runs the stop (a Cancel, or the user's RequestCancel) of a close: what
    // it left is told in a box too. The stop's answer.
    bool StopForClose(const std::function<bool()>& stop);
    // "The %s ended before it could be cancelled." (lower-case name).
    Util::String EndedBeforeCancelText() const;
    // A close whose cancel question the run's end overtook: the box tells
    // that the run ended before it could be cancelled, and how (its last
    // line), since the window's lines go with it.
    void TellHowTheRunEndedForClose();
    // Closes the modal windows the calls for the worker opened, wherever
    // they are parented.
    void CloseWindowsOfWorkerCall();
    // The end of a run stopped under a call for its worker, once the worker
    // has ended; a close asked for meanwhile goes on then.
    void FinishStoppedRun(const std::shared_ptr<Util::ChangeRecord>& changes);

    // Counts the calls for the worker running on the user-interface thread;
    // the outermost notes the modal windows open before it.
    struct AnsweringWorker {
        explicit AnsweringWorker(CAsyncOpDialog& dialog) : dialog(dialog)
        {
            if (dialog.answeringWorker++ == 0)
                dialog.workerCallWindows.emplace();
        }
        ~AnsweringWorker()
        {
            if (--dialog.answeringWorker != 0)
                return;
            dialog.workerCallWindows.reset();
            // A deletion that came beneath the call goes on now that it has
            // returned, once the worker's wait has ended too.
            if (dialog.deleteAfterWorkerCall)
                QMetaObject::invokeMethod(
                    &dialog, [target = &dialog] { delete target; }, Qt::QueuedConnection);
        }
        AnsweringWorker(const AnsweringWorker&) = delete;
        AnsweringWorker& operator=(const AnsweringWorker&) = delete;
        CAsyncOpDialog& dialog;
    };

    // Whether this object was made by the class's operator new, so that its
    // deletion stops the run before any destructor; else how deep its own
    // modal loops are.
    bool madeByNew = false;
    int modalDepth = 0;
    // Deleted beneath a call for its worker: the deletion waits for the call.
    bool deleteAfterWorkerCall = false;
    Util::String operationName;
    CScrollableStatic* statusPane = nullptr;
    CWndIcon* iconWindow = nullptr;
    QPushButton* startButton = nullptr;
    ProgressReporter progressReporter;
    int workerPriority = 0;
    Util::ReportCounts reportCounts;
    bool hasStatusPane = false;
    bool hasStartButton = false;
    std::atomic<int> cancelTimeout = DEFAULT_CANCEL_TIMEOUT;  // the worker may change it while a cancel waits
    CAsyncOpStream reportStream;
    int handOverResult = 0;
    int answeringWorker = 0;  // calls for the worker under way on this thread
    std::optional<CModalWindowsSince> workerCallWindows;  // the windows open before those calls
    // The run stopped under a call for its worker: it finishes once that
    // worker has ended. The result of a close asked for meanwhile.
    std::shared_ptr<AsyncOpRun> finishAtEnd;
    std::optional<int> closeResult;
    // A close of the window stops the run: its lines will not be read.
    bool stoppedByClose = false;
    unsigned openFileMark = 0;
    std::atomic<bool> finished = false;
    std::shared_ptr<AsyncOpRun> currentRun;  // the run being shown, none when idle
    // The record of the run being shown, or the last one; a continuation keeps it.
    std::shared_ptr<Util::ChangeRecord> runChanges;
    std::vector<Worker> workers;             // every worker not yet joined
    std::atomic<bool> cancelling = false;
    std::atomic<bool> continueFlag = false;
    int progressGlideTime = 0;  // a glide over the whole bar takes this long
    QVariantAnimation progressGlide;
    bool running = false;
    // While RequestCancel's question is open: the windows open before it.
    std::optional<CModalWindowsSince> cancelQuestion;
    Util::String startCaption;
    bool showPrompt = true;
    bool lastProgressHasText = false;
    Util::String lastProgressText;
    std::uint64_t lastProgressDone = 0;
    std::uint64_t lastProgressTotal = 0;
    // The report posted and not yet shown that later progress may still
    // change; a status line posted after it seals it (none then).
    std::mutex progressMutex;
    std::shared_ptr<ProgressReport> openProgress;
    std::unique_ptr<CIcon> cancelIcon;
};

// Runs the work on the user-interface thread and waits for it: directly
// there, through the operation's hand-over on an operation's worker (a cancel
// wakes it), else queued to the application's thread.
void RunWorkOnUiThread(const std::function<void()>& work);

}  // namespace MFCUtil
