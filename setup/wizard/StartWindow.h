#pragma once

// The window setup shows as soon as it knows it will run its wizard, while it
// reads what the wizard needs (the component list beside it, the sizes and
// versions of what it lists): a line saying so and a moving bar. The slow
// reading runs on a thread of its own, so the window keeps painting.

#include <QWidget>

#include <functional>

namespace Setup {

class CStartWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* startingText = "Starting the Orvane installation program...";

    explicit CStartWindow(QWidget* parent = nullptr);

    // Shows the window and returns once it has been painted.
    void ShowPainted();
    bool WasPainted() const { return painted; }

    // Runs work on a thread of its own while this thread's events go on;
    // returns when it ends, throwing again what it threw.
    static void RunBehind(const std::function<void()>& work);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool painted = false;
};

}  // namespace Setup
