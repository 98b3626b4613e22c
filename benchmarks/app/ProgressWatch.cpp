/*
 * Times how a progress bar repaints by filtering the application's events while a piece of work
 * runs. Watch resets the record and opens the gate, eventFilter fills it from within the work, and
 * Watch then reduces the time stamps to the longest gap. The QApplication must exist before the
 * watch is made.
 */
#include "ProgressWatch.h"

#include <QApplication>
#include <QEvent>
#include <QProgressBar>

#include <algorithm>

namespace Bench {

ProgressWatch::ProgressWatch(QString windowName) : windowName(std::move(windowName))
{
    qApp->installEventFilter(this);
}

ProgressWatch::~ProgressWatch()
{
    qApp->removeEventFilter(this);
}

bool ProgressWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (!watching || (event->type() != QEvent::Paint && event->type() != QEvent::Show))
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // window() climbs to the top-level widget, so a nested bar matches by its window's name.
    if (!widget || widget->window()->objectName() != windowName)
        return false;
    if (event->type() == QEvent::Show)
        shown = true;
    else if (qobject_cast<QProgressBar*>(widget))
        paintings.push_back(Clock::now());
    // False lets the event go on to its receiver, so watching changes nothing on screen.
    return false;
}

ProgressSeen ProgressWatch::Watch(const std::function<void()>& work)
{
    shown = false;
    paintings.clear();
    watching = true;
    const Clock::time_point start = Clock::now();
    work();
    const Clock::time_point end = Clock::now();
    watching = false;
    ProgressSeen seen;
    seen.shown = shown;
    seen.paintings = static_cast<int>(paintings.size());
    const auto milliseconds = [](Clock::duration span) {
        return std::chrono::duration<double, std::milli>(span).count();
    };
    // Work from 0 to 100 ms with paintings at 30 and 80 gives gaps of 30, 50 and 20, so 50;
    // without paintings the whole 100 counts.
    Clock::time_point last = start;
    for (const Clock::time_point painted : paintings) {
        seen.longestStillMs = std::max(seen.longestStillMs, milliseconds(painted - last));
        last = painted;
    }
    seen.longestStillMs = std::max(seen.longestStillMs, milliseconds(end - last));
    return seen;
}

}  // namespace Bench
