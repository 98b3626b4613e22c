#include "uiframework/asyncop/AsyncOpDialog.h"

#include "foundation/Exception.h"
#include "foundation/File.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/app/MainDialog.h"
#include "uiframework/asyncop/AsyncOpRun.h"
#include "uiframework/asyncop/OperationGate.h"
#include "uiframework/core/Framework.h"
#include "uiframework/resources/Icon.h"
#include "uiframework/status/ScrollableStatic.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/dialogs/SystemMessageBox.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMetaObject>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QToolBar>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <utility>

namespace MFCUtil {

namespace {

// The run of the worker on this thread; none on other threads.
thread_local AsyncOpRun* workerRun = nullptr;

// The block the class's operator new last gave on this thread, until the
// constructor of the dialog made in it takes it.
struct NewBlock {
    const std::byte* begin = nullptr;
    std::size_t size = 0;
};
thread_local NewBlock lastNewBlock;

// Every dialog of the process (user-interface thread only).
std::vector<CAsyncOpDialog*>& Dialogs()
{
    static std::vector<CAsyncOpDialog*> dialogs;
    return dialogs;
}

// Whether an exception is on its way out of this thread: what is called now
// runs in a destructor and must not throw.
bool Unwinding()
{
    return std::uncaught_exceptions() > 0;
}

void ReportFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Util::CancelException&) {
    } catch (const Util::Exception& exception) {
        Util::ReportError(exception.GetMessage());
    } catch (...) {
        Util::ReportError("An unexpected error occurred");
    }
}

Util::String Lowered(const Util::String& text)
{
    Util::String lowered(text);
    lowered.MakeLower();
    return lowered;
}

}  // namespace

CAsyncOpDialog::ProgressReporter::ProgressReporter(CAsyncOpDialog& dialog) : dialog(dialog)
{
}

CAsyncOpDialog::ProgressReporter::~ProgressReporter() = default;

void CAsyncOpDialog::ProgressReporter::Report(std::uint64_t done, std::uint64_t total, const char* text)
{
    const unsigned percent = GetPercent(done, total);
    if (percent == lastPercent)
        return;
    lastPercent = percent;
    if (!dialog.IsCancelling())
        dialog.OnProgress(done, total, text);
}

CAsyncOpDialog::CAsyncOpDialog(int templateId, QWidget* parent, const char* operationName)
    : CDialogBase(templateId, parent),
      operationName(operationName),
      progressReporter(*this),
      reportCounts(Util::GetReportCounts()),
      reportStream(*this)
{
    connect(&progressGlide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (statusPane)
            statusPane->SetProgress(value.toInt());
    });
    Dialogs().push_back(this);
    const auto* address = reinterpret_cast<const std::byte*>(this);
    madeByNew = address >= lastNewBlock.begin && address < lastNewBlock.begin + lastNewBlock.size;
    lastNewBlock = {};
}

CAsyncOpDialog::~CAsyncOpDialog()
{
    std::erase(Dialogs(), this);
    // Run is this object's: it must not outlive it. What is left of an
    // operation here is this class's: its own end does not run on the way
    // out, and the window is left idle.
    StopForDestruction();
    if (running) {
        progressGlide.stop();
        CAsyncOpDialog::EnableControls(false, true);
    }
}

void* CAsyncOpDialog::operator new(std::size_t size)
{
    void* block = ::operator new(size);
    lastNewBlock = {static_cast<const std::byte*>(block), size};
    return block;
}

void CAsyncOpDialog::operator delete(CAsyncOpDialog* dialog, std::destroying_delete_t)
{
    // From beneath a call for the worker (the window holding the dialog went
    // while the worker's question was open): the worker waits for that call,
    // which cannot return before this deletion does. The run stops as a Stop
    // stops it, the dialog leaves its holder now and goes once the call has
    // returned.
    if (dialog->answeringWorker > 0) {
        dialog->StopRuns();
        dialog->deleteAfterWorkerCall = true;
        dialog->hide();
        dialog->setParent(nullptr);
        return;
    }
    // Before the most derived destructor: the workers' Run and whatever it
    // reaches are whole until every worker has ended.
    dialog->OnDeleting();
    dialog->StopForDestruction();
    void* block = dynamic_cast<void*>(dialog);
    dialog->~CAsyncOpDialog();
    ::operator delete(block);
}

void CAsyncOpDialog::operator delete(void* block)
{
    // A constructor that threw: its block is no dialog's to claim.
    lastNewBlock = {};
    ::operator delete(block);
}

int CAsyncOpDialog::DoModal()
{
    ++modalDepth;
    const auto leave = qScopeGuard([this] { --modalDepth; });
    return CDialogBase::DoModal();
}

int CAsyncOpDialog::exec()
{
    ++modalDepth;
    const auto leave = qScopeGuard([this] { --modalDepth; });
    return CDialogBase::exec();
}

void CAsyncOpDialog::StopOperationsWithin(const QWidget* window)
{
    const std::vector<CAsyncOpDialog*> dialogs = Dialogs();
    for (CAsyncOpDialog* dialog : dialogs) {
        const QWidget* widget = dialog;
        while (widget && widget != window)
            widget = widget->parentWidget();
        if (!widget)
            continue;
        // Beneath a call for its worker the run only stops: the dialog's
        // own deletion waits for that call to return.
        if (dialog->answeringWorker > 0) {
            dialog->StopRuns();
            continue;
        }
        dialog->OnDeleting();
        dialog->StopForDestruction();
    }
}

bool CAsyncOpDialog::StopRuns()
{
    if (!workers.empty()) {
        cancelling = true;
        continueFlag = false;
    }
    for (Worker& worker : workers)
        worker.run->Cancel();
    // A worker waiting on a call that runs beneath this one (a question it
    // asked, a step it handed over) ends only once that call returns: waiting
    // for it here would wait for ever, and the call still works on what the
    // run's end may take away. The call's windows close instead, unless the
    // call is the run's own end (its failure told in a box): that stays for
    // the user to read.
    if (answeringWorker == 0)
        return true;
    if (!finished)
        CloseWindowsOfWorkerCall();
    return false;
}

void CAsyncOpDialog::StopForDestruction()
{
    finishAtEnd.reset();
    closeResult.reset();
    StopRuns();
    for (Worker& worker : workers)
        worker.run->DetachDialog();
    ReapWorkers(true);
}

Util::String CAsyncOpDialog::GetPrompt()
{
    return Util::String::Format("When you are ready to begin the %s, click %s.", Lowered(operationName).c_str(),
                                startCaption.c_str());
}

std::vector<CAsyncOpDialog*> CAsyncOpDialog::OperationsInProgress()
{
    std::vector<CAsyncOpDialog*> inProgress;
    for (CAsyncOpDialog* dialog : Dialogs())
        if (dialog->IsInProgress())
            inProgress.push_back(dialog);
    return inProgress;
}

bool CAsyncOpDialog::IsOnUiThread() const
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

std::shared_ptr<Util::CancelToken> CAsyncOpDialog::GetCancelToken() const
{
    if (workerRun)
        return workerRun->GetCancelToken();
    return currentRun ? currentRun->GetCancelToken() : nullptr;
}

std::shared_ptr<Util::ChangeRecord> CAsyncOpDialog::GetChangeRecord() const
{
    if (workerRun)
        return workerRun->GetChanges();
    return currentRun ? currentRun->GetChanges() : nullptr;
}

bool CAsyncOpDialog::Start(int phase)
{
    // Without a deletion that stops the run first, a worker could still be
    // in Run while the derived destructors run: only a modal loop, whose
    // close waits for the worker, is safe then.
    if (!madeByNew && modalDepth == 0)
        qFatal("%s started outside its modal loop while not made by new: its worker could outlive it",
               metaObject()->className());
    // One operation at a time, however its start was reached: another one in
    // progress refuses it with a word. This dialog's own (a worker left to
    // end, a run whose end starts its clean-up) is not another.
    if (RefusedByAnotherOperation())
        return false;
    // A worker left behind by a cancel ends before a new one starts.
    const bool stoppedRunToFinish = finishAtEnd != nullptr;
    for (Worker& worker : workers)
        if (worker.run->IsCancelling())
            worker.run->WaitForEnd(std::nullopt);
    ReapWorkers(false);
    // The stopped run's end, just run, started a run of its own.
    if (stoppedRunToFinish && running)
        return false;

    if (workers.empty())
        openFileMark = Util::File::GetOpenCounter();
    if (startButton)
        startButton->setFocus();
    progressReporter.Report(0, 100, nullptr);
    EnableControls(true, true);
    cancelling = false;
    continueFlag = true;
    if (phase != CONTINUATION_PHASE)
        reportCounts = Util::GetReportCounts();
    finished = false;

    if (phase != CONTINUATION_PHASE || !runChanges)
        runChanges = std::make_shared<Util::ChangeRecord>();
    auto run = std::make_shared<AsyncOpRun>(this, runChanges);
    currentRun = run;
    workers.push_back({std::thread(&CAsyncOpDialog::WorkerThread, this, run), run});
    return true;
}

void CAsyncOpDialog::WorkerThread(CAsyncOpDialog* dialog, std::shared_ptr<AsyncOpRun> run)
{
    workerRun = run.get();
    {
        Util::PushCurrentStream stream(dialog->reportStream);
        Util::PushProgressReporter progress(dialog->progressReporter);
        const Util::CurrentChangeRecordScope changes(run->GetChanges());
        std::shared_ptr<Util::CancelToken> previousToken = Util::SetCurrentCancelToken(run->GetCancelToken());
        try {
            Util::ReportProgress(0, 100);
            // A run stopped before its worker got here never begins.
            if (run->BeginBody()) {
                dialog->Run();
                dialog->progressReporter.Report(100, 100, nullptr);
            }
        } catch (const Util::CancelException& exception) {
            // The cancel's own way out; one the run took by itself is a failure.
            if (!run->IsCancelling())
                Util::ReportError(exception.GetMessage());
        } catch (const Util::Exception& exception) {
            // A cancel never hides a failure.
            Util::ReportError(exception.GetMessage());
        } catch (...) {
            Util::ReportError("An unexpected error occurred");
        }
        if (!run->IsCancelling()) {
            try {
                dialog->RunOnUiThread(&CAsyncOpDialog::FinishOnUiThread, 0);
            } catch (const Util::CancelException&) {
            }
        }
        Util::SetCurrentCancelToken(previousToken);
    }
    workerRun = nullptr;
    run->MarkEnded();
    // The dialog joins its workers before it goes away, so it is still here.
    QMetaObject::invokeMethod(dialog, [dialog] { dialog->ReapWorkers(false); }, Qt::QueuedConnection);
}

int CAsyncOpDialog::FinishOnUiThread(CAsyncOpDialog* dialog, int)
{
    // The run ended while its cancel was being asked about: the question is
    // moot, closes unanswered wherever it stands, and the run's end goes on.
    if (dialog->cancelQuestion)
        dialog->cancelQuestion->CloseOpened();
    dialog->finished = true;
    dialog->OnFinished();
    return 0;
}

void CAsyncOpDialog::ReapWorkers(bool wait)
{
    std::shared_ptr<Util::ChangeRecord> stoppedRunChanges;
    for (auto worker = workers.begin(); worker != workers.end();) {
        if (wait)
            worker->run->WaitForEnd(std::nullopt);
        if (!worker->run->HasEnded()) {
            ++worker;
            continue;
        }
        worker->thread.join();
        if (currentRun == worker->run)
            currentRun.reset();
        if (finishAtEnd == worker->run) {
            finishAtEnd.reset();
            stoppedRunChanges = worker->run->GetChanges();
            worker->run->EndPosting();
        }
        worker = workers.erase(worker);
        if (workers.empty())
            Util::File::CloseFilesOpenedSince(openFileMark);
    }
    // After the walk: the end may start another run.
    if (stoppedRunChanges)
        FinishStoppedRun(stoppedRunChanges);
}

void CAsyncOpDialog::FinishStoppedRun(const std::shared_ptr<Util::ChangeRecord>& changes)
{
    AddCancelledLine();
    TellWhatTheStopLeft(changes);
    stoppedByClose = false;
    if (!finished)
        OnFinished();
    if (const std::optional<int> result = std::exchange(closeResult, std::nullopt))
        CDialogBase::done(*result);
}

int CAsyncOpDialog::RunOnUiThread(StepFunction function, int value)
{
    if (IsOnUiThread())
        return function(this, value);
    AsyncOpRun* run = workerRun;
    if (!run)
        return -1;
    const std::optional<int> result =
        run->CallAndWait([function, value](CAsyncOpDialog& dialog) {
            const AnsweringWorker answering(dialog);
            return dialog.OnInvoke(function, value);
        });
    if (run->IsCancelling() && !Unwinding())
        Util::ThrowCancel();
    return result.value_or(-1);
}

bool CAsyncOpDialog::HandOverFromWorker(const std::function<void()>& work)
{
    AsyncOpRun* run = workerRun;
    if (!run)
        return false;
    std::exception_ptr failure;
    const std::optional<int> result = run->CallAndWait([&work, &failure](CAsyncOpDialog& dialog) {
        const AnsweringWorker answering(dialog);
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        return 0;
    });
    // From a destructor as the worker unwinds nothing may be thrown: the
    // stopped run's step is left out, a failure of the work is reported.
    if (Unwinding()) {
        if (failure)
            ReportFailure(failure);
        return true;
    }
    if (failure)
        std::rethrow_exception(failure);
    if (!result || run->IsCancelling())
        Util::ThrowCancel();
    return true;
}

int CAsyncOpDialog::OnInvoke(StepFunction function, int value)
{
    handOverResult = 0;
    try {
        handOverResult = function(this, value);
    } catch (const Util::Exception& exception) {
        Util::ReportError(exception.GetMessage());
    } catch (...) {
        Util::ReportError("An unexpected error occurred");
    }
    return handOverResult;
}

bool CAsyncOpDialog::OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_INVOKE) {
        *result = OnInvoke(reinterpret_cast<StepFunction>(wParam), static_cast<int>(lParam));
        return true;
    }
    if (message == WM_ISBUSY) {
        *result = OnIsBusy();
        return true;
    }
    return CDialogBase::OnWndMsg(message, wParam, lParam, result);
}

bool CAsyncOpDialog::PostFromWorker(std::function<void()> work)
{
    if (!workerRun)
        return false;
    workerRun->Post([work = std::move(work)](CAsyncOpDialog&) { work(); });
    return true;
}

void CAsyncOpDialog::ShowStatus(const Util::String& line, int level)
{
    if (IsOnUiThread()) {
        AddStatus(line.c_str(), level);
        return;
    }
    if (!workerRun)
        return;
    {
        // Progress reported after this line shows after it.
        std::lock_guard lock(progressMutex);
        openProgress.reset();
    }
    workerRun->Post([line, level](CAsyncOpDialog& dialog) { dialog.AddStatus(line.c_str(), level); });
}

int CAsyncOpDialog::AskUser(const char* question, const char* caption, unsigned type)
{
    const QString text = ShownText(question);
    const QString title = ToQString(caption);
    if (IsOnUiThread())
        return cancelling ? 0 : ShowMessageBox(text, title, type, this);
    AsyncOpRun* run = workerRun;
    if (!run || run->IsCancelling())
        return 0;
    return run
        ->CallAndWait([text, title, type](CAsyncOpDialog& dialog) {
            const AnsweringWorker answering(dialog);
            return ShowMessageBox(text, title, type, &dialog);
        })
        .value_or(0);
}

void CAsyncOpDialog::OnProgress(std::uint64_t done, std::uint64_t total, const char* text)
{
    const ProgressReport now{done, total, text != nullptr, text ? text : ""};
    if (IsOnUiThread()) {
        ShowPostedProgress(std::make_shared<ProgressReport>(now));
        return;
    }
    AsyncOpRun* run = workerRun;
    if (!run)
        return;
    std::shared_ptr<ProgressReport> report;
    {
        std::lock_guard lock(progressMutex);
        if (openProgress) {
            *openProgress = now;
            return;
        }
        report = openProgress = std::make_shared<ProgressReport>(now);
    }
    run->Post([report, owner = run->shared_from_this()](CAsyncOpDialog& dialog) {
        // A cancelled run's bar stays where it was; its lines still come.
        if (!owner->IsCancelling() && !dialog.IsCancelling()) {
            dialog.ShowPostedProgress(report);
            return;
        }
        std::lock_guard lock(dialog.progressMutex);
        if (dialog.openProgress == report)
            dialog.openProgress.reset();
    });
}

void CAsyncOpDialog::ShowPostedProgress(const std::shared_ptr<ProgressReport>& report)
{
    {
        std::lock_guard lock(progressMutex);
        if (openProgress == report)
            openProgress.reset();
        lastProgressDone = report->done;
        lastProgressTotal = report->total;
        lastProgressHasText = report->hasText;
        lastProgressText = report->text;
    }
    UpdateProgress();
}

void CAsyncOpDialog::UpdateProgress()
{
    if (!statusPane)
        return;
    CStatusListBox& list = statusPane->GetStatusList();
    for (int index = list.GetLineCount() - 2; index >= 0; --index)
        if (list.GetLineFlags(index) & CStatusListBox::FLAG_PROGRESS)
            list.DeleteLine(index);

    const std::uint64_t total = lastProgressTotal <= 1 ? 1 : lastProgressTotal;
    const unsigned percent = static_cast<unsigned>(std::min<std::uint64_t>(lastProgressDone * 100 / total, 100));

    const int last = list.GetLineCount() - 1;
    const bool lastIsProgress = last >= 0 && (list.GetLineFlags(last) & CStatusListBox::FLAG_PROGRESS);
    if (lastProgressHasText) {
        Util::String line = lastProgressText;
        if (!line.empty() && lastProgressTotal != 100)
            line += Util::String::Format(" %s/%s", Util::FormatThousands(static_cast<long long>(lastProgressDone)).c_str(),
                                         Util::FormatThousands(static_cast<long long>(lastProgressTotal)).c_str());
        if (lastIsProgress)
            list.SetStatus(last, line.c_str(), 0, CStatusListBox::FLAG_PROGRESS);
        else
            list.AddStatus(line.c_str(), 0, CStatusListBox::FLAG_PROGRESS);
    } else if (lastIsProgress) {
        list.DeleteLine(last);
    }

    SetProgressBar(percent);
}

void CAsyncOpDialog::SetProgressBar(unsigned percent)
{
    const int target = static_cast<int>(percent);
    const int from = statusPane->GetProgress();
    // The bar glides forward one percent at a time, driven by the event loop
    // so that the user-interface thread stays free; a step back, an error or
    // no glide time sets it at once.
    const bool glide =
        progressGlideTime >= 50 && target > from && Util::GetReportCounts().errors == reportCounts.errors;
    progressGlide.stop();
    if (!glide) {
        statusPane->SetProgress(target);
        statusPane->update();
        return;
    }
    progressGlide.setStartValue(from);
    progressGlide.setEndValue(target);
    progressGlide.setDuration((target - from) * progressGlideTime / 100);
    progressGlide.start();
}

void CAsyncOpDialog::FinishProgressGlide()
{
    if (progressGlide.state() != QAbstractAnimation::Running)
        return;
    progressGlide.stop();
    if (statusPane)
        statusPane->SetProgress(progressGlide.endValue().toInt());
}

void CAsyncOpDialog::OnFinished()
{
    progressGlide.stop();
    // A stopped run is not a finished one: its bar stays where it was.
    if (statusPane && !cancelling)
        statusPane->SetProgress(100);
    EnableControls(false, true);
    if (!cancelling) {
        switch (GetWorstReportLevel()) {
        case 2: {
            const Util::String left = WhatTheRunLeft(runChanges);
            reportStream.Error("%s failed.%s%s", operationName.c_str(), left.empty() ? "" : " ", left.c_str());
            break;
        }
        case 1: reportStream.Warning("%s completed with warnings.", operationName.c_str()); break;
        default: reportStream.Info("%s completed successfully.", operationName.c_str()); break;
        }
    }
    update();
}

int CAsyncOpDialog::GetWorstReportLevel() const
{
    const Util::ReportCounts now = Util::GetReportCounts();
    if (now.errors != reportCounts.errors)
        return 2;
    if (now.warnings != reportCounts.warnings)
        return 1;
    return 0;
}

void CAsyncOpDialog::AddStatus(const char* text, int level)
{
    if (statusPane && level >= 0 && level <= 3)
        statusPane->AddStatus(text, level);
}

bool CAsyncOpDialog::ConfirmCancel()
{
    progressGlideTime = 0;
    FinishProgressGlide();
    return true;
}

bool CAsyncOpDialog::Cancel()
{
    bool ok = ConfirmCancel();
    if (!ok || !currentRun)
        return ok;
    const std::shared_ptr<AsyncOpRun> run = currentRun;
    std::optional<Util::CancelToken::Duration> timeout;
    if (const int limit = cancelTimeout; limit >= 0)
        timeout = Util::CancelToken::Duration(limit);
    // Under a call for the worker, the run finishes once its worker has
    // ended (ReapWorkers).
    const bool underCall = !StopRuns();
    if (underCall && !finished)
        finishAtEnd = run;
    const bool ended = underCall ? run->HasEnded() : run->WaitForEnd(timeout);
    if (!ended)
        // Counted as an error so that callers judging the run see a failure.
        reportStream.Report("", Util::Stream::LEVEL_ERROR);
    // The line that tells how the run ended is its last: what the worker
    // reported on its way out shows before it, nothing after it. A run whose
    // end has been told (a window closing after it) was not stopped.
    if (finishAtEnd != run) {
        run->EndPosting();
        if (!finished) {
            if (!ended)
                AddCancelledLine();
            TellWhatTheStopLeft(run->GetChanges());
        }
    }
    ok = ok && ended;
    currentRun.reset();
    ReapWorkers(false);
    // Last: the end of a stopped run may start another (a clean-up).
    if (!finished && !finishAtEnd)
        OnFinished();
    return ok;
}

void CAsyncOpDialog::EndDeclined()
{
    // Counted as an error, as for a worker left to end (Cancel), so that
    // callers judging the run see that it did not complete.
    reportStream.Report("", Util::Stream::LEVEL_ERROR);
    cancelling = true;
    continueFlag = false;
    AddCancelledLine();
    TellWhatTheStopLeft(runChanges);
}

void CAsyncOpDialog::CloseWindowsOfWorkerCall()
{
    if (workerCallWindows)
        workerCallWindows->CloseOpened();
}

void CAsyncOpDialog::AddCancelledLine()
{
    if (!statusPane)
        return;
    if (!cancelIcon) {
        cancelIcon = std::make_unique<CIcon>();
        cancelIcon->LoadShared(IDI_CANCEL);
    }
    statusPane->GetStatusList().AddLine("Cancelled", cancelIcon.get());
}

Util::String CAsyncOpDialog::WhatTheRunLeft(const std::shared_ptr<Util::ChangeRecord>& changes)
{
    return changes ? changes->Told() : Util::String();
}

void CAsyncOpDialog::TellWhatTheStopLeft(const std::shared_ptr<Util::ChangeRecord>& changes)
{
    const Util::String left = WhatTheRunLeft(changes);
    if (left.empty())
        return;
    // Counted, as any warning the run told, so that callers judging it see it.
    if (statusPane)
        reportStream.Report(left.c_str(), Util::Stream::LEVEL_WARNING);
    if (stoppedByClose)
        ShowMessageBox(ShownText(left.c_str()), ToQString(CAppBase::GetAppName()), MB_OK | MB_ICONWARNING, this);
}

bool CAsyncOpDialog::RequestCancel()
{
    const Util::String name = Lowered(operationName);
    bool confirmed = false;
    if (IsOnUiThread()) {
        const bool runningWhenAsked = running;
        cancelQuestion.emplace();
        const int answer = ShowMessageBox(
            ToQString(Util::String::Format("Are you sure you wish to cancel the %s?", name.c_str())),
            ToQString(CAppBase::GetAppName()), MB_YESNO | MB_ICONQUESTION, this);
        cancelQuestion.reset();
        confirmed = answer == IDYES && running;
        // The run went on while the question was open: a Yes that comes after
        // its end cancels nothing, and the user is told.
        if (answer == IDYES && runningWhenAsked && !running && statusPane)
            statusPane->AddStatus(EndedBeforeCancelText().c_str(), 3);
    }
    if (!confirmed) {
        if (startButton)
            startButton->setFocus();
        return false;
    }
    if (startButton)
        startButton->setEnabled(false);
    if (statusPane) {
        statusPane->AddStatus(Util::String::Format("Cancelling %s...", name.c_str()).c_str(), 3);
        statusPane->repaint();
    }
    repaint();
    // A run that changed the product says what it changed (Cancel); one whose
    // end told of a failure was not simply aborted either: its own lines say
    // what it left.
    reportStream.StartTally();
    const std::shared_ptr<Util::ChangeRecord> changes = runChanges;
    if (Cancel() && statusPane && WhatTheRunLeft(changes).empty() && !reportStream.TalliedWarningsOrErrors()) {
        statusPane->AddStatus(Util::String::Format("Successfully aborted %s.", name.c_str()).c_str(), 3);
        statusPane->repaint();
    }
    return true;
}

void CAsyncOpDialog::EnableControls(bool runningNow, bool clearStatus)
{
    if (GetMode() == EMBEDDED) {
        if (CMainDialog* mainDialog = CMainDialog::GetCurrent()) {
            mainDialog->EnableSystemMenu(!runningNow);
        } else if (auto* mainWindow = qobject_cast<QMainWindow*>(GetMainWnd())) {
            if (QMenuBar* menuBar = mainWindow->menuBar())
                menuBar->setEnabled(!runningNow);
            for (QToolBar* bar : mainWindow->findChildren<QToolBar*>())
                bar->setEnabled(!runningNow);
        }
    }

    for (QWidget* control : findChildren<QWidget*>()) {
        const int id = GetControlId(control);
        // The controls inside a control (the status pane's list) are its own business.
        const bool inner = control->parentWidget() != this && GetControlId(control->parentWidget()) != 0;
        if (id == 0 || id == IDC_STATUS_PANE || inner)
            continue;
        const bool enable = id == IDC_START || id == IDC_STOP || !runningNow;
        control->setEnabled(enable);
    }

    if (startButton) {
        SetControlId(startButton, runningNow ? IDC_STOP : IDC_START);
        startButton->setText(runningNow ? "&Stop" : "&Start");
        startButton->repaint();
    }

    if (runningNow) {
        showPrompt = false;
        if (statusPane) {
            if (clearStatus)
                statusPane->GetStatusList().Clear();
            progressGlide.stop();
            statusPane->ShowProgress(true);
            statusPane->SetProgress(0);
        }
    } else {
        if (statusPane)
            statusPane->ShowProgress(false);
        if (startButton) {
            startButton->show();
            startButton->setText(ToQString(startCaption));
        }
    }
    running = runningNow;
    AssignMnemonics();
}

bool CAsyncOpDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();

    if (QWidget* placeholder = GetDlgItem(this, IDC_STATUS_PANE)) {
        auto* pane = new CScrollableStatic;
        QRect rectangle = GetWindowRectInParent(placeholder);
        QWidget* parent = placeholder->parentWidget();
        QLayout* layout = parent->layout();
        pane->Create(rectangle, parent, IDC_STATUS_PANE);
        // The status area keeps at least the size the dialog gave its place,
        // so that the dialog opens showing that much of the list.
        pane->setMinimumSize(pane->minimumSize().expandedTo(placeholder->minimumSize()));
        // The layout hands back the placeholder's item, which is ours to free.
        if (QLayoutItem* replaced = layout ? layout->replaceWidget(placeholder, pane, Qt::FindChildrenRecursively) : nullptr)
            delete replaced;
        else
            pane->setGeometry(rectangle);
        delete placeholder;
        statusPane = pane;
        hasStatusPane = true;
    }

    if (auto* icon = dynamic_cast<CWndIcon*>(GetDlgItem(this, IDC_ICON_WINDOW)))
        iconWindow = icon;

    startButton = qobject_cast<QPushButton*>(GetDlgItem(this, IDC_START));
    hasStartButton = startButton != nullptr;
    if (startButton) {
        startCaption = WithoutAmpersands(ToLatin1(startButton->text()));
    }

    if (GetMode() == MODAL)
        setWindowIcon(QIcon());
    if (windowTitle().isEmpty())
        setWindowTitle(ToQString(operationName));
    if (startButton) {
        startButton->setText(ToQString(startCaption));
        startButton->setFocus();
    }
    EnableControls(false, true);
    if (statusPane)
        showPrompt = !GetPrompt().empty();
    return false;
}

void CAsyncOpDialog::OnKickIdle()
{
    // The prompt is asked for only when it shows: while a run is under way
    // its worker may be changing what the prompt reads.
    if (!statusPane || !showPrompt)
        return;
    const Util::String prompt = GetPrompt();
    CStatusListBox& list = statusPane->GetStatusList();
    if (list.GetLineCount() == 0 || list.GetLineText(0) != prompt)
        list.SetStatus(0, prompt.c_str(), 0, 0);
}

bool CAsyncOpDialog::OnCommand(int id)
{
    if (id != IDC_START && id != IDC_STOP)
        return CDialogBase::OnCommand(id);
    // The one button carries the Start or the Stop command.
    const int command = startButton ? GetControlId(startButton) : id;
    if (command == IDC_STOP)
        OnCancelCommand();
    else
        OnStartCommand();
    return true;
}

bool CAsyncOpDialog::TakesPressBehindModalWindow(int id) const
{
    // While it runs the start button is the Stop; a close stops the run too.
    if (running && (id == IDC_START || id == IDC_STOP))
        return true;
    return IsInProgress() && (id == IDOK || id == IDCANCEL);
}

bool CAsyncOpDialog::RefusedByAnotherOperation()
{
    return RefuseWhileOperationRuns(this, this);
}

bool CAsyncOpDialog::WaitsForAnotherOperation()
{
    return TellWhileOperationRuns(this, this);
}

void CAsyncOpDialog::OnStartCommand()
{
    // Before what the start takes from the controls and prepares.
    if (RefusedByAnotherOperation())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool exchanged = UpdateData(true);
    QApplication::restoreOverrideCursor();
    if (exchanged)
        Start(0);
}

void CAsyncOpDialog::OnCancelCommand()
{
    UpdateData(true);
    RequestCancel();
}

void CAsyncOpDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && running) {
        RequestCancel();
        event->accept();
        return;
    }
    CDialogBase::keyPressEvent(event);
}

bool CAsyncOpDialog::StopForClose(const std::function<bool()>& stop)
{
    stoppedByClose = true;
    const bool stopped = stop();
    // A run stopped beneath a call for its worker tells what it left once it
    // has finished.
    if (!finishAtEnd)
        stoppedByClose = false;
    return stopped;
}

bool CAsyncOpDialog::CancelForClose()
{
    return StopForClose([this] { return Cancel(); });
}

void CAsyncOpDialog::closeEvent(QCloseEvent* event)
{
    if (running && !StopForClose([this] { return RequestCancel(); })) {
        // Declined: the window stays with the run that goes on.
        if (running) {
            event->ignore();
            return;
        }
        // The run ended while its cancel was asked about: nothing is left to
        // stop, and the close goes on; the line that tells how the run ended
        // goes with the window, so a box tells it.
        TellHowTheRunEndedForClose();
    }
    CDialogBase::closeEvent(event);
}

Util::String CAsyncOpDialog::EndedBeforeCancelText() const
{
    return Util::String::Format("The %s ended before it could be cancelled.", Lowered(operationName).c_str());
}

void CAsyncOpDialog::TellHowTheRunEndedForClose()
{
    if (!statusPane)
        return;
    const Util::String ended = EndedBeforeCancelText();
    const CStatusListBox& list = statusPane->GetStatusList();
    Util::String end;
    for (int index = list.GetLineCount(); index-- > 0 && end.empty();)
        if (!(list.GetLineFlags(index) & CStatusListBox::FLAG_PROGRESS) && list.GetLineText(index) != ended)
            end = list.GetLineText(index);
    const int worst = GetWorstReportLevel();
    const unsigned icon = worst == 2 ? MB_ICONERROR : worst == 1 ? MB_ICONWARNING : MB_ICONINFORMATION;
    const Util::String told = end.empty() ? ended : Util::String(ended + "\n\n" + end);
    ShowMessageBox(ShownText(told.c_str()), ToQString(CAppBase::GetAppName()), MB_OK | icon, this);
}

void CAsyncOpDialog::done(int result)
{
    if (running)
        CancelForClose();
    OnDestroy();
    // A run stopped under a call for its worker keeps the dialog until it
    // has finished.
    if (finishAtEnd) {
        closeResult = result;
        return;
    }
    // A dialog closed in its own modal loop goes once it is closed: no
    // worker it left is still in Run when its destructors begin. (A close
    // from the run's own end leaves a worker that no longer enters the
    // dialog's parts.)
    if ((GetMode() == MODAL || modalDepth > 0) && answeringWorker == 0)
        ReapWorkers(true);
    CDialogBase::done(result);
}

void CAsyncOpDialog::OnDestroy()
{
    Cancel();
    EnableControls(false, true);
}

void RunWorkOnUiThread(const std::function<void()>& work)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        work();
        return;
    }
    if (CAsyncOpDialog::HandOverFromWorker(work))
        return;
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        application,
        [&work, &failure] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace MFCUtil

#include "moc_AsyncOpDialog.cpp"
