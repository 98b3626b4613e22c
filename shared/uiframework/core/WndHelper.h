#pragma once

// CWndHelper is mixed into every window class of the programs as its second
// base class (the first is the Qt widget class). It knows its window and gives
// every window the same services: a message hook that runs before the widget's
// own event handling, hover and context help texts, context menus, cursor
// positions in client coordinates, text and clipboard helpers and the closing
// of gaps when a control is removed.
//
// CWndMixin<QtWidget> is the usual combination: the widget class first, the
// helper second, with the helper's hook wired into event(). CWndBase is the
// mixin over a plain QWidget, for custom-drawn windows.

#include "foundation/FileName.h"
#include "foundation/String.h"
#include "uiframework/core/Messages.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <type_traits>
#include <utility>

class QEvent;
class QMenu;
class QPainter;

namespace MFCUtil {

class CWndHelper {
public:
    explicit CWndHelper(QWidget* window);
    CWndHelper(const CWndHelper&) = default;
    CWndHelper& operator=(const CWndHelper&) = default;
    virtual ~CWndHelper();

    // Private messages (SendMessage/PostMessage) before the window's own
    // handling; true when handled, with the answer in result.
    virtual bool OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Input on its way to this window or one of its children, before it is
    // delivered; true consumes it.
    virtual bool PreTranslateMessage(QEvent* event);
    // The hover or context help text for a point in client coordinates; answers
    // an item code, 0 when there is no text.
    virtual int GetHelpText(const QPoint& point, Util::String& text);
    // Runs the menu at the screen point ((-1, -1): the window's top-left corner)
    // and answers the chosen command id, 0 when none. The command is not executed.
    virtual int ShowContextMenu(QMenu* menu, QPoint point);

    // Every event of the window, before the widget handles it: private messages
    // go to OnWndMsg. True when handled.
    virtual bool OnEvent(QEvent* event);

    QWidget* GetWindow() const { return hostWindow; }
    static CWndHelper* FromWindow(QWidget* window);

    void GetCursorPos(QPoint& point) const;
    void GetMessagePos(QPoint& point) const;
    Util::String GetWindowText() const;
    const Util::String& GetClassName();
    Util::String GetDlgItemText(int id) const;
    void SetDlgItemTextIfChanged(int id, const Util::String& text);
    int GetUnusedControlId() const;
    // The child's rectangle in client coordinates; the child is destroyed.
    // False (and nothing done) when there is no child with the id.
    bool TakePlaceholder(int id, QRect& rectangle);
    // Clips every visible child that is not a group box out of the painter.
    void ExcludeChildrenFromClip(QPainter& painter) const;
    void InvalidateSegment(int x1, int y1, int x2, int y2);
    void CopyToClipboard(const Util::String& text);
    // The clipboard's plain text; empty (after a message) when there is none.
    Util::String GetClipboardText() const;
    // The child's text with every "&" removed.
    Util::String GetDlgItemTextNoMnemonic(int id) const;
    // The window text as a file name: trimmed; a name in double quotes is
    // taken as it stands, any other without an extension gets the default one.
    Util::FileName GetWindowFileName(const char* defaultExtension = nullptr) const;
    // Writes a name without an extension in double quotes, so that reading it
    // back adds no default extension.
    void SetWindowFileName(const Util::FileName& name);
    // The innermost visible descendant under the point (client coordinates):
    // a deeper match wins over its ancestors, a later sibling only inside the
    // earlier match; nothing inside a combo box. Null when there is none.
    QWidget* ChildFromPoint(const QPoint& point) const;
    void RemoveControl(QWidget* child);
    CWndHelper GetFirstChild() const;

private:
    QWidget* hostWindow;
    Util::String className;
};

// Delivers input to the helpers of the receiver and its parents, innermost
// first, through PreTranslateMessage; true when one consumed it. Called by the
// application for every input event; also remembers the event's position for
// CWndHelper::GetMessagePos. The Menu key and Shift+F10 ask the control with
// the keys for its menu, as the platform asks for it (a context-menu event
// from the keyboard, going on to its parents while none answers).
bool PreTranslateInput(QObject* receiver, QEvent* event);

template <class QtWidget, class Helper = CWndHelper>
class CWndMixin : public QtWidget, public Helper {
public:
    template <class... Arguments>
        requires std::is_constructible_v<QtWidget, Arguments...>
    explicit CWndMixin(Arguments&&... arguments)
        : QtWidget(std::forward<Arguments>(arguments)...), Helper(static_cast<QWidget*>(this))
    {
    }

protected:
    bool event(QEvent* event) override
    {
        if (Helper::OnEvent(event))
            return true;
        return QtWidget::event(event);
    }
};

class CWndBase : public CWndMixin<QWidget> {
    Q_OBJECT
public:
    explicit CWndBase(QWidget* parent = nullptr);
};

}  // namespace MFCUtil
