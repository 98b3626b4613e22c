/*
 * Routes input and private messages through a helper attached to a window, and carries out that
 * helper's services: menus, positions, child texts, clipping, clipboard and closing the gap after
 * a removed control. PreTranslateInput gets an input event first, stores a mouse event's position
 * in g_messagePos, then offers the event to the helpers of the receiver and its parents until one
 * consumes it. Private messages come through the widget's event() instead, where OnEvent unpacks
 * them for OnWndMsg. The base hooks decline what they are given, so a window class overrides those
 * it needs. A helper holds a plain pointer to its window and does not own it.
 */
#include "uiframework/core/WndHelper.h"

#include "uiframework/core/Framework.h"
#include "uiframework/core/Responder.h"
#include "uiframework/dialogs/SystemMessageBox.h"
#include "uiframework/core/Text.h"
#include "uiframework/controls/ReaderEvents.h"
#include "uiframework/controls/TooltipBase.h"
#include "uiframework/core/WindowUtil.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <climits>
#include <optional>
#include <set>

namespace MFCUtil {

namespace {

// Screen position of the last mouse button or move event seen by PreTranslateInput; empty until
// the first one, and left alone by keys and the wheel.
std::optional<QPoint> g_messagePos;

// Whether the menu, or a submenu the user can open, offers the command as an
// item that can be chosen; each menu takes its items' state as it would
// when shown.
bool Offers(QMenu& menu, int command)
{
    emit menu.aboutToShow();
    for (const QAction* item : menu.actions()) {
        // A disabled entry is passed over before its submenu is looked at, so commands below a
        // greyed submenu count as not offered.
        if (item->isSeparator() || !item->isEnabled())
            continue;
        if (QMenu* submenu = item->menu()) {
            if (Offers(*submenu, command))
                return true;
        } else if (item->data().toInt() == command) {
            return true;
        }
    }
    return false;
}

// The Menu key or Shift+F10 on a control outside a menu: the control is
// asked for its menu as the platform asks for it, with a context-menu event
// from the keyboard, which goes on to its parents while none answers. True
// when the key was one of them.
bool ShowMenuForKey(QWidget& widget, const QKeyEvent& event)
{
    const int key = event.key();
    if (key != Qt::Key_Menu && !(key == Qt::Key_F10 && event.modifiers() == Qt::ShiftModifier))
        return false;
    // Inside a popup the key is left to the popup itself.
    if (widget.window()->windowType() == Qt::Popup)
        return false;
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(0, 0), widget.mapToGlobal(QPoint(0, 0)));
    QCoreApplication::sendEvent(&widget, &menu);
    // True even if no widget accepted the menu event, so the key press goes no further either way.
    return true;
}

}  // namespace

CWndHelper::CWndHelper(QWidget* window) : hostWindow(window) {}

CWndHelper::~CWndHelper() = default;

bool CWndHelper::OnWndMsg(unsigned, WPARAM, LPARAM, LRESULT*)
{
    return false;
}

// Creates the shared tooltip on first use and hides it on a mouse press. An override that still
// wants this must call the base; the false answer lets the event travel on to the parents'
// helpers.
bool CWndHelper::PreTranslateMessage(QEvent* event)
{
    CTooltipBase& popup = CTooltipBase::Instance();
    if (!popup.IsCreated())
        popup.Create(nullptr);
    if (event->type() == QEvent::MouseButtonPress)
        popup.Hide();
    return false;
}

int CWndHelper::GetHelpText(const QPoint&, Util::String&)
{
    return 0;
}

int CWndHelper::ShowContextMenu(QMenu* menu, QPoint point)
{
    if (point == QPoint(-1, -1))
        point = hostWindow->mapToGlobal(QPoint(0, 0));
    Question question;
    question.kind = Question::Kind::Menu;
    question.caption = menu->title();
    question.defaultAnswer = 0;
    // Paired with the call that clears it below, so no path in between may return early.
    SetContextMenuOpen(true);
    int command = 0;
    // The items take their state as when the menu shows; a scripted answer
    // can no more choose a greyed item, or one the menu lacks, than the user
    // can.
    emit menu->aboutToShow();
    if (std::optional<Answer> answer = CResponder::Instance().Take(question)) {
        command = answer->result;
        if (command != 0 && !Offers(*menu, command))
            command = 0;
    } else {
        // The keys come back from the menu before the chosen command runs:
        // a reader hears where they are once it has (a dialog it opened, or
        // here again), not both.
        CTellFocusOnceShown tellFocus(*hostWindow);
        if (QAction* chosen = menu->exec(point))
            command = chosen->data().toInt();
        // Zero stands for a dismissed menu and equally for an item without a command id; in both
        // cases no later announcement is requested.
        if (command != 0)
            tellFocus.TellAfterwards();
    }
    SetContextMenuOpen(false);
    return command;
}

bool CWndHelper::OnEvent(QEvent* event)
{
    if (event->type() != CMessageEvent::EventType())
        return false;
    auto* message = static_cast<CMessageEvent*>(event);
    // The answer and the handled flag are written into the event itself, where the sender can read
    // them. A false answer lets the mixin pass the event on to the Qt class.
    message->handled = OnWndMsg(message->message, message->wParam, message->lParam, &message->result);
    return message->handled;
}

CWndHelper* CWndHelper::FromWindow(QWidget* window)
{
    // A cross-cast from the widget to its second base class: null for a null window and for plain
    // Qt widgets that carry no helper.
    return dynamic_cast<CWndHelper*>(window);
}

void CWndHelper::GetCursorPos(QPoint& point) const
{
    point = hostWindow->mapFromGlobal(QCursor::pos());
}

void CWndHelper::GetMessagePos(QPoint& point) const
{
    // Differs from GetCursorPos when the mouse has moved on since the event being handled.
    point = hostWindow->mapFromGlobal(g_messagePos.value_or(QCursor::pos()));
}

Util::String CWndHelper::GetWindowText() const
{
    return MFCUtil::GetWindowText(hostWindow);
}

const Util::String& CWndHelper::GetClassName()
{
    // Looked up once and then kept, so a class name given to the window has to be set before the
    // first call.
    if (className.empty())
        className = GetWindowClassName(hostWindow);
    return className;
}

Util::String CWndHelper::GetDlgItemText(int id) const
{
    return MFCUtil::GetWindowText(GetDlgItem(hostWindow, id));
}

void CWndHelper::SetDlgItemTextIfChanged(int id, const Util::String& text)
{
    QWidget* control = GetDlgItem(hostWindow, id);
    const QString newText = ToQString(text);
    // Both sides are compared as Qt strings, and an equal text is not set again, which spares the
    // control a needless change.
    if (control && WindowText(control) != newText)
        SetWindowText(control, newText);
}

int CWndHelper::GetUnusedControlId() const
{
    // Controls without an id put 0 in the set, which does no harm because the search starts at 1.
    // With 0, 1, 2 and 5 in use the answer is 3.
    std::set<int> used;
    ForEachWindow(
        hostWindow, [&used](QWidget* child) { return used.insert(GetControlId(child)), true; }, FEW_SKIP_START);
    int id = 1;
    while (used.count(id))
        ++id;
    return id;
}

bool CWndHelper::TakePlaceholder(int id, QRect& rectangle)
{
    QWidget* placeholder = GetDlgItem(hostWindow, id);
    if (!placeholder)
        return false;
    // The placeholder may sit deeper than a direct child, so its corner is mapped up to this
    // window. This must be read before the delete, after which pointers to the placeholder are
    // invalid.
    rectangle = QRect(placeholder->mapTo(hostWindow, QPoint(0, 0)), placeholder->size());
    delete placeholder;
    return true;
}

void CWndHelper::ExcludeChildrenFromClip(QPainter& painter) const
{
    QRegion region = painter.hasClipping() ? painter.clipRegion() : QRegion(hostWindow->rect());
    for (QWidget* child : ChildWindows(hostWindow)) {
        // Group boxes stay paintable because their rectangle also spans the area around the
        // controls they frame.
        if (child->isVisible() && !IsGroupBox(child))
            region -= child->geometry();
    }
    painter.setClipRegion(region);
}

void CWndHelper::InvalidateSegment(int x1, int y1, int x2, int y2)
{
    if (x1 == x2 && y1 == y2)
        return;
    // Sorting the ends lets the segment run in either direction. From (10, 20) to (4, 20) the box
    // covers x 4 to 10 and y 20, and the extra pixel on each side makes it x 3 to 11 and y 19 to
    // 21.
    const QRect box = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
    hostWindow->update(box.adjusted(-1, -1, 1, 1));
}

void CWndHelper::CopyToClipboard(const Util::String& text)
{
    Util::String windowsText;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            windowsText += "\r\n";
            // A CR LF pair counts as one break, so its LF is skipped; a lone CR or LF also becomes
            // CR LF.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            windowsText += text[i];
        }
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        ShowMessageBox(QStringLiteral("Cannot open the Clipboard"), QString(), 0, hostWindow);
        return;
    }
    clipboard->setText(ToQString(windowsText));
    // Reading the text back is how a failed write is noticed, since setText reports nothing.
    if (clipboard->text() != ToQString(windowsText))
        ShowMessageBox(QStringLiteral("Unable to set Clipboard data"), QString(), 0, hostWindow);
}

// Closes the gap in one direction only: controls to the right in the same row slide left, or, if
// the control was alone in its row, everything below moves up. With neighbours only to its left
// nothing moves. The child is destroyed and the window's height fitted to what remains.
void CWndHelper::RemoveControl(QWidget* child)
{
    if (!child)
        return;
    const QRect removed = child->geometry();
    bool somethingLeft = false;
    int nearestRight = INT_MAX;
    int nearestBelow = INT_MAX;
    std::vector<QWidget*> others;
    for (QWidget* other : ChildWindows(hostWindow)) {
        if (other == child)
            continue;
        others.push_back(other);
        const QRect r = other->geometry();
        // A control belongs to the row when its top edge lies within the removed control's height,
        // whatever its own height.
        if (r.top() >= removed.top() && r.top() <= removed.bottom()) {
            if (r.left() < removed.left())
                somethingLeft = true;
            else
                nearestRight = std::min(nearestRight, r.left());
        } else if (r.top() > removed.bottom()) {
            nearestBelow = std::min(nearestBelow, r.top());
        }
    }
    if (nearestRight != INT_MAX) {
        // The nearest neighbour lands on the removed control's left edge and the others keep their
        // distances: removed at 10, neighbours at 90 and 170, shift 80, new positions 10 and 90.
        const int shift = nearestRight - removed.left();
        for (QWidget* other : others) {
            const QRect r = other->geometry();
            if (r.top() >= removed.top() && r.top() <= removed.bottom() && r.left() >= removed.left())
                other->move(r.left() - shift, r.top());
        }
    } else if (nearestBelow != INT_MAX && !somethingLeft) {
        const int shift = nearestBelow - removed.top();
        for (QWidget* other : others) {
            const QRect r = other->geometry();
            if (r.top() >= removed.top())
                other->move(r.left(), r.top() - shift);
        }
    }
    delete child;
    int lowest = 0;
    // QRect's bottom() is the last row inside the rectangle, hence the added 1.
    for (QWidget* other : others)
        lowest = std::max(lowest, other->geometry().bottom() + 1);
    // The frame's height is measured from the window's top; the client area
    // loses what the frame adds.
    const int frameExtra = hostWindow->frameGeometry().height() - hostWindow->height();
    const int clientTop = hostWindow->geometry().top() - hostWindow->frameGeometry().top();
    // Leaves 7 pixels below the lowest control. Without a frame, a lowest edge of 200 gives a
    // height of 207; the width stays.
    hostWindow->resize(hostWindow->width(), clientTop + lowest + 7 - frameExtra);
}

CWndHelper CWndHelper::GetFirstChild() const
{
    const std::vector<QWidget*> children = ChildWindows(hostWindow);
    // The result is a plain helper without the child's own overrides, and its window is null when
    // there are no children, so check GetWindow() before calling anything else.
    return CWndHelper(children.empty() ? nullptr : children.front());
}

bool PreTranslateInput(QObject* receiver, QEvent* event)
{
    if (!receiver || !receiver->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // Stored before the helpers run, so GetMessagePos already answers this event's position
        // inside their hooks.
        g_messagePos = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        break;
    case QEvent::KeyPress:
        // The Menu key and Shift+F10 open the menu of whichever control has
        // the keys.
        if (ShowMenuForKey(*static_cast<QWidget*>(receiver), *static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        break;
    default:
        return false;
    }
    // parentWidget() also leads from a dialog to its owner, so the owner's helper sees the
    // dialog's input too. A hook that answers false must leave its widget alive, because the walk
    // reads its parent next.
    for (QWidget* widget = static_cast<QWidget*>(receiver); widget; widget = widget->parentWidget()) {
        if (CWndHelper* helper = CWndHelper::FromWindow(widget)) {
            if (helper->PreTranslateMessage(event))
                return true;
        }
    }
    return false;
}

CWndBase::CWndBase(QWidget* parent) : CWndMixin<QWidget>(parent) {}

}  // namespace MFCUtil

#include "moc_WndHelper.cpp"
