#include "app/OpenProgress.h"

#include "uiframework/app/AppBase.h"
#include "uiframework/core/Text.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionProgressBar>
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

// A progress bar that paints, as it moves on, only what the move changes: its
// chunk from the old end to the new, with the shading beside both ends, and its
// text (QProgressBar paints itself whole at each new value). Where the bar
// fills in another direction, and as it ends full, it paints itself whole.
class COpenProgressBar final : public QProgressBar {
public:
    void MoveTo(int to)
    {
        const int from = value();
        if (to <= from || from < minimum() || to >= maximum() || orientation() != Qt::Horizontal ||
            invertedAppearance() || layoutDirection() == Qt::RightToLeft) {
            setValue(to);
            return;
        }
        QRegion changed = Text(Option());
        setUpdatesEnabled(false);
        setValue(to);
        // Painting comes back on without the whole repaint setUpdatesEnabled
        // would ask for.
        setAttribute(Qt::WA_ForceUpdatesDisabled, false);
        setAttribute(Qt::WA_UpdatesDisabled, false);
        const QStyleOptionProgressBar option = Option();
        changed += Text(option);
        changed += Chunk(option, from, to);
        repaint(changed & rect());
    }

private:
    // The shading the style draws beside the chunk's end and around the
    // text, in pixels at most.
    static constexpr int kShading = 4;

    QStyleOptionProgressBar Option() const
    {
        QStyleOptionProgressBar option;
        initStyleOption(&option);
        return option;
    }
    // The chunk between two values.
    QRect Chunk(const QStyleOptionProgressBar& option, int from, int to) const
    {
        const QRect contents = style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this);
        const auto end = [&](int at) {
            return contents.left() + static_cast<int>(static_cast<qint64>(contents.width()) * (at - minimum()) /
                                                      (maximum() - minimum()));
        };
        return QRect(QPoint(end(from) - kShading, 0), QPoint(end(to) + kShading, height() - 1));
    }
    // Where the text of the value shown is drawn: in the middle of the bar
    // when the style draws it over the bar.
    QRect Text(const QStyleOptionProgressBar& option) const
    {
        const QRect label = style()->subElementRect(QStyle::SE_ProgressBarLabel, &option, this);
        if (label != rect())
            return label;
        return fontMetrics().boundingRect(label, Qt::AlignCenter, option.text).adjusted(-kShading, -kShading,
                                                                                        kShading, kShading);
    }
};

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
        layout->addWidget(new QLabel(MFCUtil::ShownText(Util::String::Format("Opening \"%s\"...", name.c_str()))));
        bar = new COpenProgressBar;
        bar->setRange(0, 100);
        bar->setMinimumWidth(window->fontMetrics().averageCharWidth() * 48);
        layout->addWidget(bar);
        // Laid out before it is shown, the window takes its smallest size as
        // it is made, rather than telling the window system afterwards.
        window->ensurePolished();
        layout->activate();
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
    bar->MoveTo(static_cast<int>(percent));
    barPainted = now;
}
