/*
 * Steps a run's worker thread in lockstep with the window's thread by two counters under one
 * mutex. The product's read and sleep handlers bring the worker to AtPoint, which takes a ticket
 * and waits. Walk, on the window's thread, shows what was posted, reads the last status line and
 * then answers the ticket, or leaves it unanswered to hold the worker there.
 */
#include "RunLineMoments.h"

#include "RoadSteps.h"

#include "foundation/CancelToken.h"
#include "uicheck/WaitUntil.h"
#include "uiframework/asyncop/AsyncOpDialog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <chrono>
#include <utility>

namespace Road {

namespace {

// A line as a moment knows it: up to its "..." (a count or the seconds of a
// countdown change within one moment).
std::string MomentOf(std::string line)
{
    if (const std::size_t dots = line.find("..."); dots != std::string::npos)
        line.erase(dots + 3);
    return line;
}

}  // namespace

RunLineMoments::RunLineMoments(TestSupport::SimulatedProduct& product) : product(product)
{
    formerRead = product.SetReadHandler([this](std::size_t) { AtPoint(); });
    formerSleep = product.SetSleepHandler([this](std::int64_t) { AtPoint(); });
}

RunLineMoments::~RunLineMoments()
{
    // Comes before the handlers go back, so that a worker still waiting in AtPoint is let go.
    Release();
    product.SetReadHandler(std::move(formerRead));
    product.SetSleepHandler(std::move(formerSleep));
}

void RunLineMoments::AtPoint()
{
    // Only the run's worker waits: the window's thread must go on showing.
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        return;
    std::unique_lock lock(mutex);
    if (!armed || released)
        return;
    // With arrived and answered both at 4, this point gets ticket 5 and waits until answered
    // reaches 5.
    const std::uint64_t ticket = ++arrived;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    // Nothing here signals `changed` on a cancel, so the 1 ms timeout is what lets a held worker
    // notice the run's Stop.
    while (answered < ticket && !released && !(heldRun && heldRun->IsCancelled()))
        changed.wait_for(lock, std::chrono::milliseconds(1));
}

bool RunLineMoments::Walk(MFCUtil::CAsyncOpDialog& run, std::size_t stopAt, std::vector<std::string>* lines)
{
    {
        const std::lock_guard lock(mutex);
        armed = true;
        released = false;
        heldRun.reset();
        heldLine.clear();
        answered = arrived;
    }
    std::string last;
    std::size_t index = 0;
    bool held = false;
    UiCheck::WaitUntil(
        [&] {
            std::unique_lock lock(mutex);
            if (arrived > answered) {
                // Showing the posted events runs window code, so the worker's mutex is not kept
                // locked meanwhile.
                lock.unlock();
                // What the worker posted before it began to wait shows now.
                QCoreApplication::sendPostedEvents();
                const std::vector<std::string> shown = StatusLines(run);
                const std::string line = shown.empty() ? std::string() : MomentOf(shown.back());
                lock.lock();
                if (!line.empty() && line != last) {
                    last = line;
                    if (lines)
                        lines->push_back(line);
                    // With stopAt 2 the third new line holds; Lines passes the largest size_t so
                    // that its walk goes to the run's end.
                    if (index++ == stopAt) {
                        held = true;
                        heldRun = run.GetCancelToken();
                        heldLine = line;
                        // `answered` stays behind, which keeps the worker in its wait, while later
                        // points pass unarmed.
                        armed = false;
                        return true;
                    }
                }
                answered = arrived;
                changed.notify_all();
            }
            return !run.IsRunning() && !run.HasWorker();
        },
        120000);
    if (!held) {
        const std::lock_guard lock(mutex);
        armed = false;
    }
    return held;
}

std::vector<std::string> RunLineMoments::Lines(MFCUtil::CAsyncOpDialog& run)
{
    std::vector<std::string> lines;
    Walk(run, std::size_t(-1), &lines);
    return lines;
}

bool RunLineMoments::HoldAt(MFCUtil::CAsyncOpDialog& run, std::size_t index)
{
    return Walk(run, index, nullptr);
}

void RunLineMoments::Release()
{
    const std::lock_guard lock(mutex);
    released = true;
    armed = false;
    changed.notify_all();
}

}  // namespace Road
