#include "app/OpenProgress.h"

#include "uiframework/app/AppBase.h"
#include "uiframework/core/Text.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

#include <filesystem>

namespace {

// Puts off a window's painting while the event loop runs for another window:
// the window's requests to paint are held back, and asked for again as one
// when the hold ends, so it paints once, the next time the loop runs.
class PaintingPutOff final : public QObject {
public:
    explicit PaintingPutOff(QWidget* window) : window(window)
    {
        if (window)
            window->installEventFilter(this);
    }
    ~PaintingPutOff() override
    {
        if (!window)
            return;
        window->removeEventFilter(this);
        if (heldBack)
            QCoreApplication::postEvent(window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }
    PaintingPutOff(const PaintingPutOff&) = delete;
    PaintingPutOff& operator=(const PaintingPutOff&) = delete;

    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return false;
        heldBack = true;
        return true;
    }

private:
    QWidget* window;
    bool heldBack = false;
};

}  // namespace

COpenProgress::COpenProgress(QWidget* owner, const Util::String& path) : owner(owner), path(path) {}

COpenProgress::~COpenProgress() = default;

void COpenProgress::Report(std::uint64_t done, std::uint64_t total, const char* /*text*/)
{
    if (total < kShownFromElements)
        return;
    const unsigned percent = GetPercent(done, total);
    if (lastPercent.exchange(percent) == percent && window)
        return;
    if (!window) {
        window = std::make_unique<QWidget>(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        window->setObjectName("openProgress");
        window->setWindowTitle(MFCUtil::ToQString(MFCUtil::CAppBase::GetAppName()));
        window->setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(window.get());
        const std::string name = std::filesystem::path(path.c_str()).filename().string();
        layout->addWidget(new QLabel(MFCUtil::ToQString(Util::String::Format("Opening \"%s\"...", name.c_str()))));
        bar = new QProgressBar;
        bar->setRange(0, 100);
        bar->setMinimumWidth(window->fontMetrics().averageCharWidth() * 48);
        layout->addWidget(bar);
        // The main window paints once the open has ended, not a document half
        // read behind the open's window.
        const PaintingPutOff ownerPaintsLater(owner ? owner->window() : nullptr);
        window->show();
        bar->setValue(static_cast<int>(percent));
        barPainted = std::chrono::steady_clock::now();
        // Lets the new window be shown; what the user does waits for the open's
        // end, and so do timers: the idle pass would otherwise run on a
        // half-read document.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
        return;
    }
    // A bar paints its new value at once, without the event loop: it moves in
    // steps the eye can follow, each painting a small share of the open.
    const unsigned shown = static_cast<unsigned>(bar->value());
    const auto now = std::chrono::steady_clock::now();
    if (percent < 100 &&
        (percent < shown + kBarStep || (percent < shown + 2 * kBarStep && now - barPainted < kScreenRefresh)))
        return;
    bar->setValue(static_cast<int>(percent));
    barPainted = now;
}
