#include "TypingStall.h"

#include "EventLoopStall.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>


namespace Bench {

namespace {

// A brisk typist: about eight keys a second.
constexpr int kKeyEveryMs = 120;
constexpr int kKeysPerRun = 24;
// The caret blinks twice a second or so: a run without keys lasts several blinks.
constexpr int kWaitingMs = kKeyEveryMs * kKeysPerRun;

struct TypingRun {
    double longestGapMs = 0;
    double cpuShare = 0;
};

// The loop for the run's length; when typing, a key posted to the edit every
// kKeyEveryMs and the ticks that measure how long one may wait.
TypingRun RunTypingLoop(QLineEdit& edit, bool typing)
{
    QEventLoop loop;
    LoopTicks ticks;
    QElapsedTimer clock;
    clock.start();
    QTimer keys;
    keys.setTimerType(Qt::PreciseTimer);
    keys.setInterval(kKeyEveryMs);
    int typed = 0;
    QObject::connect(&keys, &QTimer::timeout, [&] {
        const QString letter(QChar(u'a' + typed % 26));
        const Qt::Key key = static_cast<Qt::Key>(Qt::Key_A + typed % 26);
        QApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, letter));
        QApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, letter));
        if (++typed == kKeysPerRun)
            keys.stop();
    });
    const double cpuBefore = ThreadCpuMilliseconds();
    // The ticks are events of the loop too: only a run with keys has them.
    if (typing) {
        ticks.Start();
        keys.start();
    }
    QTimer::singleShot(kWaitingMs + kKeyEveryMs, &loop, &QEventLoop::quit);
    loop.exec();
    const double wallMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    return {typing ? ticks.LongestGapMs() : 0.0, (ThreadCpuMilliseconds() - cpuBefore) / wallMs};
}

}  // namespace

Typing MeasureTyping(int repetitions, QLineEdit& edit)
{
    Typing typing;
    typing.keys = kKeysPerRun;
    std::vector<double> typingShares, waitingShares;
    edit.activateWindow();
    edit.setFocus(Qt::OtherFocusReason);
    const QString before = edit.text();
    for (int i = 0; i < repetitions; ++i) {
        edit.setCursorPosition(edit.text().size());
        const TypingRun typed = RunTypingLoop(edit, true);
        typing.longestGaps.push_back(typed.longestGapMs);
        typingShares.push_back(typed.cpuShare);
        waitingShares.push_back(RunTypingLoop(edit, false).cpuShare);
        edit.setText(before);
    }
    typing.typingCpuShare = Summarise(std::move(typingShares));
    typing.waitingCpuShares = std::move(waitingShares);
    return typing;
}

}  // namespace Bench
