#include "setup/wizard/StartWindow.h"

#include "uiframework/app/AppBase.h"
#include "uiframework/core/Text.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <exception>
#include <thread>

namespace Setup {

namespace {

// Long enough for a loaded machine to paint; a display that never paints
// does not hold setup up.
constexpr int kPaintWaitMs = 2000;

}  // namespace

CStartWindow::CStartWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("SetupStartWindow"));
    setWindowTitle(MFCUtil::ToQString(MFCUtil::CAppBase::GetAppName()));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromLatin1(startingText), this));
    auto* bar = new QProgressBar(this);
    bar->setRange(0, 0);  // moving, with no end known
    bar->setTextVisible(false);
    layout->addWidget(bar);
}

void CStartWindow::ShowPainted()
{
    show();
    raise();
    QElapsedTimer waited;
    waited.start();
    while (!painted && waited.elapsed() < kPaintWaitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void CStartWindow::paintEvent(QPaintEvent* event)
{
    painted = true;
    QWidget::paintEvent(event);
}

void CStartWindow::RunBehind(const std::function<void()>& work)
{
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&work, &failure, &loop] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Input waits: the window offers nothing to do meanwhile.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace Setup

#include "moc_StartWindow.cpp"
