#include "app/OpenProgress.h"

#include "uiframework/app/AppBase.h"
#include "uiframework/core/Text.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

#include <filesystem>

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
