#pragma once

// What a user sees of a long piece of work's progress: whether a window of
// the given object name appeared while the work ran, how often its bar
// painted itself, and the longest time the bar stood still (from the work's
// start to the bar's first painting, between paintings, and from the last
// to the work's end).

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <vector>

namespace Bench {

struct ProgressSeen {
    bool shown = false;
    int paintings = 0;
    double longestStillMs = 0;
};

class ProgressWatch final : public QObject {
public:
    explicit ProgressWatch(QString windowName);
    ~ProgressWatch() override;
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;

    // Runs the work, watching the window's bar while it runs.
    ProgressSeen Watch(const std::function<void()>& work);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Clock = std::chrono::steady_clock;
    QString windowName;
    bool watching = false;
    bool shown = false;
    std::vector<Clock::time_point> paintings;
};

}  // namespace Bench
