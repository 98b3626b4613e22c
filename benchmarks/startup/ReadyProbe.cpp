// A plugin Qt loads into any Qt program started with
//   QT_PLUGIN_PATH=<the folder holding generic/>
//   QT_QPA_GENERIC_PLUGINS=readyprobe:<report file>
// It watches the program unchanged: once a window has been painted and the
// event loop then waits for kQuietMs without anything to do, it writes the
// moment that wait began (nanoseconds of the monotonic clock, which every
// process shares) and the windows shown then to the report file,
// and ends the program's event loops.
// The quiet period keeps out the short waits of start-up (a repaint timer, a
// main window's idle pass 40 ms after the last event): the moment written is
// the one after which the program sat idle. It is shorter than the 100 ms
// tick that updates an open dialog's controls.
// The dispatcher's signals alone do not prove a wait: it says it is about to
// block, and not that it woke when the wait ends in a timer or a window
// system event whose handler then works for a long time. So any event
// delivered ends the wait too, and the quiet period also needs the main
// thread to have used (almost) no processor time, as the kernel counts it.

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGenericPlugin>
#include <QGuiApplication>
#include <QMetaObject>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds kQuietMs{60};
constexpr std::chrono::milliseconds kLookEvery{5};
constexpr std::int64_t kBusy = -1;
// A look at which the main thread ran longer than this counts as busy.
constexpr std::chrono::microseconds kBusyWithinLook{1000};

std::int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Nanoseconds the thread has run on a processor, or -1 when unknown.
std::int64_t RunTime(const std::string& schedstat)
{
    std::ifstream in(schedstat);
    std::int64_t ran = -1;
    in >> ran;
    return in ? ran : -1;
}

// The top-level windows on the screen, a line each: title and size.
QByteArray ShownWindows()
{
    QByteArray shown;
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->isExposed())
            shown += window->title().toUtf8() + ' ' + QByteArray::number(window->width()) + 'x' +
                     QByteArray::number(window->height()) + '\n';
    }
    return shown;
}

class ReadyProbe : public QObject {
public:
    explicit ReadyProbe(QString report)
        : report(std::move(report)), mainSchedstat("/proc/self/task/" + std::to_string(gettid()) + "/schedstat")
    {
        QCoreApplication::instance()->installEventFilter(this);
        // The dispatcher may come only once the application has started.
        QMetaObject::invokeMethod(this, [this] { Watch(); }, Qt::QueuedConnection);
        if (QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher())
            ConnectTo(dispatcher);
    }

    ~ReadyProbe() override
    {
        if (watcher.joinable()) {
            watcher.request_stop();
            watcher.join();
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        blockedSince = kBusy;
        return QObject::eventFilter(watched, event);
    }

private:
    void ConnectTo(QAbstractEventDispatcher* dispatcher)
    {
        if (connected)
            return;
        connected = true;
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            QByteArray windows = painted ? ShownWindows() : QByteArray();
            if (windows.isEmpty())
                return;
            std::lock_guard lock(mutex);
            shown = std::move(windows);
            blockedSince = Now();
        }, Qt::DirectConnection);
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { blockedSince = kBusy; },
                Qt::DirectConnection);
    }

    void Watch()
    {
        ConnectTo(QCoreApplication::eventDispatcher());
        watcher = std::jthread([this](std::stop_token stop) {
            const std::int64_t quiet = std::chrono::nanoseconds(kQuietMs).count();
            // The looks that straddle the wait's start may count its last work.
            const std::int64_t idleFor = std::chrono::nanoseconds(kQuietMs - 2 * kLookEvery).count();
            const std::int64_t busyWithinLook = std::chrono::nanoseconds(kBusyWithinLook).count();
            std::int64_t ran = RunTime(mainSchedstat);
            std::int64_t lastBusy = Now();
            while (!stop.stop_requested()) {
                std::this_thread::sleep_for(kLookEvery);
                const std::int64_t ranNow = RunTime(mainSchedstat);
                const std::int64_t now = Now();
                if (ran >= 0 && ranNow - ran > busyWithinLook)
                    lastBusy = now;
                ran = ranNow;
                const std::int64_t since = blockedSince;
                if (since != kBusy && now - since >= quiet && now - lastBusy >= idleFor) {
                    Report(since);
                    return;
                }
            }
        });
    }

    void Report(std::int64_t readyAt)
    {
        QFile file(report);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::lock_guard lock(mutex);
            file.write(QByteArray::number(static_cast<qint64>(readyAt)) + '\n' + shown);
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
                                  Qt::QueuedConnection);
    }

    QString report;
    std::string mainSchedstat;
    bool painted = false;
    bool connected = false;
    std::atomic<std::int64_t> blockedSince{kBusy};
    std::mutex mutex;
    QByteArray shown;  // by the mutex
    std::jthread watcher;
};

}  // namespace

class ReadyProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "ReadyProbe.json")
public:
    QObject* create(const QString& key, const QString& specification) override
    {
        if (key.compare(QLatin1String("readyprobe"), Qt::CaseInsensitive) != 0 || specification.isEmpty())
            return nullptr;
        return new ReadyProbe(specification);
    }
};

#include "ReadyProbe.moc"
