// The main window's relay of every window's input: a drag from a palette or a
// product window onto the diagram, the one in-place cell editor, and
// context-help mode. An application event filter sees the input first.
// It also keeps the menu bar from taking the keys when a press of Alt is
// delivered again after Alt was let go (see IsAltPressedAgainLate).

#include "app/MainFrame.h"

#include "app/AppCommands.h"
#include "app/HtmlPages.h"
#include "uiframework/app/Commands.h"
#include "uiframework/controls/TooltipBase.h"
#include "uiframework/core/WndHelper.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

bool IsInside(const QWidget* window, const QPoint& globalPoint)
{
    return window && window->isVisible() && window->rect().contains(window->mapFromGlobal(globalPoint));
}

// A screen reader's bridge holds each key the window system sends until the
// reader has seen it, then delivers a copy of it. Qt asks the window about a
// copied key press again, and the menu bar takes an Alt asked about this way
// for a fresh press of Alt alone: with the copy of Alt's release that follows,
// it would take the keys after Alt+Right has already changed the page. The
// real press of Alt was asked about when it came; a copy that comes once Alt
// is up again is not a press of its own.
bool IsAltPressedAgainLate(const QEvent& event)
{
    if (event.type() != QEvent::ShortcutOverride || event.spontaneous())
        return false;
    const auto& key = static_cast<const QKeyEvent&>(event);
    return (key.key() == Qt::Key_Alt || key.key() == Qt::Key_Meta) &&
           !(QGuiApplication::queryKeyboardModifiers() & (Qt::AltModifier | Qt::MetaModifier));
}

}  // namespace

void CMainFrame::BeginDrag(QWidget* source, QWidget* target, const CDropObject* object)
{
    MFCUtil::CTooltipBase::Instance().Hide();
    dragSource = source;
    dragTarget = target;
    dragObject = object;
    dragStart = QCursor::pos();
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    if (target)
        MFCUtil::SendMessage(target, WM_DRAG_BEGIN, 0, reinterpret_cast<MFCUtil::LPARAM>(object));
}

void CMainFrame::EndDrag()
{
    MFCUtil::CTooltipBase::Instance().Hide();
    if (!dragSource)
        return;
    const auto object = reinterpret_cast<MFCUtil::LPARAM>(dragObject);
    QPointer<QWidget> source = dragSource;
    QPointer<QWidget> target = dragTarget;
    dragSource = nullptr;
    dragTarget = nullptr;
    dragObject = nullptr;
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (source)
        MFCUtil::SendMessage(source, WM_DRAG_END, 1, object);
    if (target)
        MFCUtil::SendMessage(target, WM_DRAG_END, 0, object);
}

MFCUtil::LRESULT CMainFrame::AskDragCursor()
{
    if (!dragTarget)
        return 0;
    const MFCUtil::LRESULT answer =
        MFCUtil::SendMessage(dragTarget, WM_DRAG_OVER, reinterpret_cast<MFCUtil::WPARAM>(dragSource.data()),
                             reinterpret_cast<MFCUtil::LPARAM>(dragObject));
    if (QApplication::overrideCursor()) {
        // Nothing to drop here: the refused cursor.
        const int cursor = answer > 0 && answer <= 7 ? static_cast<int>(answer) - 1 : MFCUtil::CAppBase::CURSOR_20008;
        QApplication::changeOverrideCursor(app.GetCursor(cursor));
    }
    return answer;
}

bool CMainFrame::RelayDrag(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        AskDragCursor();
        return false;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QPoint point = mouse->globalPosition().toPoint();
        // A click picks the object up; the next one drops it.
        if ((point - dragStart).manhattanLength() < QApplication::startDragDistance())
            return false;
        const MFCUtil::LRESULT answer = AskDragCursor();
        QPointer<QWidget> target = dragTarget;
        const auto object = reinterpret_cast<MFCUtil::LPARAM>(dragObject);
        const auto source = reinterpret_cast<MFCUtil::WPARAM>(dragSource.data());
        EndDrag();
        if (answer != 0 && IsInside(target, point))
            MFCUtil::SendMessage(target, WM_DRAG_DROP, source, object);
        return true;
    }
    case QEvent::MouseButtonDblClick:
        // The double click still reaches its window: a palette inserts its row.
        EndDrag();
        return false;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            EndDrag();
            return true;
        }
        AskDragCursor();
        return false;
    case QEvent::KeyRelease:
        AskDragCursor();
        return false;
    default:
        return false;
    }
}

void CMainFrame::StartContextHelp()
{
    MFCUtil::CTooltipBase::Instance().Hide();
    contextHelp = true;
    QApplication::setOverrideCursor(app.GetCursor(MFCUtil::CAppBase::CURSOR_HELP));
}

void CMainFrame::ShowContextHelpAt(const QPoint& globalPoint)
{
    contextHelp = false;
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    Util::String text;
    for (QWidget* window = QApplication::widgetAt(globalPoint); window && text.empty();
         window = window->parentWidget())
        if (auto* helper = dynamic_cast<MFCUtil::CWndHelper*>(window))
            helper->GetHelpText(window->mapFromGlobal(globalPoint), text);
    if (text.empty())
        text = "No help is available for this item";
    MFCUtil::CTooltipBase::Instance().Show(text, globalPoint.x(), globalPoint.y(), 0,
                                           MFCUtil::CTooltipBase::NEVER_HIDE, 3);
}

bool CMainFrame::StepByMouseButton(QObject* watched, const QMouseEvent& event)
{
    const bool forward = event.button() == Qt::ForwardButton;
    if ((!forward && event.button() != Qt::BackButton) || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != this)
        return false;
    MFCUtil::CTooltipBase::Instance().Hide();
    // A web page goes through its own history first; at either end of it the
    // button steps to the neighbouring page.
    auto* browser = displayMode == 0 ? dynamic_cast<CConfigHtmlView*>(currentPage) : nullptr;
    if (browser && forward && browser->isForwardAvailable())
        browser->forward();
    else if (browser && !forward && browser->isBackwardAvailable())
        browser->backward();
    else
        RunCommand(forward ? AppCommand::NextPage : AppCommand::PreviousPage);  // through the gate
    return true;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (StepByMouseButton(watched, *static_cast<QMouseEvent*>(event)))
            return true;
        if (contextHelp && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            ShowContextHelpAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
        break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        RequestIdleUpdate();
        if (dragSource && watched->isWidgetType() && RelayDrag(event))
            return true;
        if (contextHelp && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            contextHelp = false;
            QApplication::restoreOverrideCursor();
            return true;
        }
        break;
    case QEvent::ShortcutOverride:
        if (IsAltPressedAgainLate(*event)) {
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::changeEvent(QEvent* event)
{
    // A drag ends when the main window stops being the active one.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        EndDrag();
    QMainWindow::changeEvent(event);
}
