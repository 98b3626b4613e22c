/*
 * Runs an edit over a list cell from BeginEdit to the closing notice. An event filter on the
 * editor window hands events first to PreTranslateMessage, for the keys, and those not eaten to
 * OnWndMsg, for the loss of focus. Both can lead to EndEdit, and Escape to CancelEdit; these send
 * WM_CELLEDITDONE and, for an in-place editor, go on to DestroyEditorWindow. Notices and focus
 * changes can call back into the editor, so the flags active, ending and windowGone stop a step
 * from running twice. BeginEdit resets them for the next use.
 */
#include "uiframework/lists/CellEdit.h"

#include "uiframework/controls/MaskedEdit.h"
#include "uiframework/core/Beep.h"
#include "uiframework/lists/ListCtrlBase.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/core/WndHelper.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace MFCUtil {

namespace {

CCellEdit* currentEditor = nullptr;
// Turns null by itself when the window is deleted, so that GetCurrentCellEdit does not hand out
// the plain pointer beside it after that.
QPointer<QWidget> currentEditorWindow;

}  // namespace

CCellEdit* GetCurrentCellEdit()
{
    return currentEditorWindow ? currentEditor : nullptr;
}

void SetCurrentCellEdit(CCellEdit* editor)
{
    currentEditor = editor;
    currentEditorWindow = editor ? editor->GetEditorWindow() : nullptr;
}

void EndActiveCellEdit()
{
    if (CCellEdit* editor = GetCurrentCellEdit(); editor && editor->IsActive())
        editor->EndEdit();
}

class CCellEdit::EventFilter : public QObject {
public:
    explicit EventFilter(CCellEdit& editor) : editor(editor) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Once windowGone is set, the events of hiding and losing the focus pass by untouched and
        // cannot end the edit again.
        if (watched != editor.editorWindow || editor.windowGone)
            return false;
        if (editor.PreTranslateMessage(event))
            return true;
        return editor.OnWndMsg(event);
    }

private:
    CCellEdit& editor;
};

CCellEdit::CCellEdit(QWidget* editorWindow, bool deleteWithWindow)
    : editorWindow(editorWindow), deleteWithWindow(deleteWithWindow), filter(std::make_unique<EventFilter>(*this))
{
    if (editorWindow)
        editorWindow->installEventFilter(filter.get());
}

CCellEdit::~CCellEdit()
{
    if (editorWindow)
        editorWindow->removeEventFilter(filter.get());
    // An editor destroyed in mid-edit still sends the notice. The derived part is already gone by
    // then, so virtual calls made by the receiver run the base versions.
    if (!windowGone && inPlace && editorWindow) {
        // The window is going with the editor: the parent learns that the edit is over.
        windowGone = true;
        Notify(0);
    }
    if (currentEditor == this)
        SetCurrentCellEdit(nullptr);
}

bool CCellEdit::PreTranslateMessage(QEvent* event)
{
    // The first event after BeginEdit makes the edit active; until then a loss of focus does not
    // end it.
    if (messageCount++ == 0) {
        active = true;
        ending = false;
    }
    // Each event clears the key first, so GetLastKey names a key only for the press being handled.
    // A notice sent by EndEdit on Enter can still read it.
    lastKey = 0;
    if (!inPlace || event->type() != QEvent::KeyPress)
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    lastKey = keyEvent->key();
    switch (keyEvent->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        HandleTab(keyEvent->key() == Qt::Key_Backtab || (keyEvent->modifiers() & Qt::ShiftModifier));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With the drop list open, Enter belongs to the list and picks an entry, so the edit goes
        // on.
        if (auto* combo = qobject_cast<QComboBox*>(editorWindow.data()); combo && combo->view()->isVisible())
            return false;
        EndEdit();
        return true;
    case Qt::Key_Escape:
        CancelEdit();
        return true;
    default:
        return false;
    }
}

void CCellEdit::HandleTab(bool backwards)
{
    // A line edit with refused text keeps the focus and stays open; EndEdit would close it and
    // lose the text.
    if (qobject_cast<QLineEdit*>(editorWindow.data()) && !Validate(GetText())) {
        MessageBeep();
        return;
    }
    auto* list = dynamic_cast<CListCtrlBase*>(GetNotifyWindow());
    if (!list) {
        EndEdit();
        return;
    }
    int row = -1;
    int column = -1;
    // The next cell is sought while this editor is still in place, and EndEdit must come before
    // EditCell starts the next edit. A row still at -1 means there is no further cell, and the
    // edit just ends.
    list->FindNextEditableCell(row, column, backwards);
    EndEdit();
    if (row != -1) {
        list->SelectRow(row);
        list->EditCell(row, column);
    }
}

bool CCellEdit::Validate(const Util::String&)
{
    return true;
}

void CCellEdit::SetText(const Util::String& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(editorWindow.data())) {
        // Text that matches no entry of a fixed drop list leaves the choice as it was.
        const int index = combo->findText(ToQString(text));
        if (index >= 0)
            combo->setCurrentIndex(index);
        else if (combo->isEditable())
            combo->setEditText(ToQString(text));
        return;
    }
    SetWindowText(editorWindow, ToQString(text));
}

QSize CCellEdit::GetNeededSize(int, int)
{
    return QSize(0, 0);
}

bool CCellEdit::OnWndMsg(QEvent* event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    // The message about a refused character takes the focus: the edit goes on.
    if (auto* masked = qobject_cast<CMaskedEdit*>(editorWindow.data()); masked && masked->IsRefusing())
        return true;
    auto* focusEvent = static_cast<QFocusEvent*>(event);
    if (focusEvent->reason() == Qt::PopupFocusReason)
        return false;  // the combo box's own list opened
    // Null when no widget of this application has the focus; the two tests below are then skipped
    // and the edit can end.
    QWidget* next = QApplication::focusWidget();
    if (next && peerWindow && (next == peerWindow || peerWindow->isAncestorOf(next)))
        return false;
    if (next && editorWindow->isAncestorOf(next))
        return false;
    // An empty editor stays open when it loses the focus, and one whose edit is already over is
    // not ended again.
    if (!active || GetText().empty())
        return false;
    EndEdit();
    return true;
}

Util::String CCellEdit::GetText() const
{
    if (auto* combo = qobject_cast<QComboBox*>(editorWindow.data()))
        return ToLatin1(combo->currentText());
    // A composite editor answers for the text of its inner edits.
    if (CWndHelper* helper = CWndHelper::FromWindow(editorWindow)) {
        LRESULT length = 0;
        if (helper->OnWndMsg(WM_GETTEXTLENGTH, 0, 0, &length)) {
            // One byte more than the length leaves room for the closing null. For "abc" the length
            // is 3 and the buffer 4; WM_GETTEXT counts 3 copied, and the resize cuts the null off.
            std::string text(static_cast<size_t>(length) + 1, '\0');
            LRESULT copied = 0;
            helper->OnWndMsg(WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), &copied);
            text.resize(static_cast<size_t>(copied));
            return text;
        }
    }
    return MFCUtil::GetWindowText(editorWindow);
}

QWidget* CCellEdit::GetNotifyWindow() const
{
    QWidget* parent = editorWindow ? editorWindow->parentWidget() : nullptr;
    if (!parent)
        return nullptr;
    // An editor in a list's viewport reports to the list, one elsewhere to its direct parent.
    auto* area = qobject_cast<QAbstractScrollArea*>(parent->parentWidget());
    return area && area->viewport() == parent ? area : parent;
}

LRESULT CCellEdit::Notify(WPARAM accepted)
{
    return SendMessage(GetNotifyWindow(), WM_CELLEDITDONE, accepted, reinterpret_cast<LPARAM>(this));
}

void CCellEdit::BeginEdit()
{
    // Reset before show() below, whose events already pass through the filter and make the edit
    // active.
    messageCount = 0;
    active = false;
    ending = false;
    windowGone = false;
    if (editorWindow) {
        // A list row is lower than a framed edit: an editor over a cell grows
        // to the height it needs, centred on the row, so that its text is not
        // cut off. A drop-down list keeps to its row (it has no frame there).
        const int missing = editorWindow->sizeHint().height() - editorWindow->height();
        // With a hint of 23 and a height of 18, missing is 5: the top moves up 2 and the bottom
        // down 3, so an odd pixel is not lost.
        if (inPlace && missing > 0 && !qobject_cast<QComboBox*>(editorWindow.data()))
            editorWindow->setGeometry(editorWindow->geometry().adjusted(0, -missing / 2, 0, missing - missing / 2));
        editorWindow->show();
        editorWindow->raise();
    }
}

LRESULT CCellEdit::EndEdit()
{
    if (ending)
        return 0;
    // Both flags are set before Validate and Notify: a message box or a handler that takes the
    // focus, or calls EndEdit again, then finds the edit over. Refused text also ends the edit,
    // with wParam 0.
    active = false;
    ending = true;
    const bool accepted = Validate(GetText());
    if (!accepted)
        MessageBeep();
    const LRESULT result = Notify(accepted ? 1 : 0);
    if (inPlace) {
        messageCount = 0;
        DestroyEditorWindow();
    }
    return result;
}

// An in-place editor sends wParam 0 here and again from DestroyEditorWindow, so the receiver must
// bear the repeat.
void CCellEdit::CancelEdit()
{
    if (ending)
        return;
    active = false;
    ending = true;
    Notify(0);
    if (inPlace) {
        messageCount = 0;
        DestroyEditorWindow();
    }
}

void CCellEdit::DestroyEditorWindow()
{
    if (windowGone || !editorWindow)
        return;
    // Set before the focus moves and the window hides, as both send events to the filter, and the
    // notice may lead back here.
    windowGone = true;
    // The keys go back to where the edit began; hiding the editor with the
    // focus would hand them to whatever control comes next in the window.
    QWidget* focused = QApplication::focusWidget();
    if (QWidget* owner = GetNotifyWindow();
        owner && owner->focusPolicy() != Qt::NoFocus && focused &&
        (focused == editorWindow || editorWindow->isAncestorOf(focused) ||
         (peerWindow && (focused == peerWindow || peerWindow->isAncestorOf(focused)))))
        owner->setFocus(Qt::OtherFocusReason);
    if (peerWindow)
        peerWindow->hide();
    // Taken in the parent's coordinates, with a pixel more on each side, to repaint the cells that
    // the editor covered.
    const QRect area = editorWindow->geometry().adjusted(-1, -1, 1, 1);
    QWidget* parent = editorWindow->parentWidget();
    editorWindow->hide();
    Notify(0);
    if (parent)
        parent->update(area);
    // Deferred because this often runs inside one of the window's own events, with its code still
    // on the stack.
    if (deleteWithWindow)
        editorWindow->deleteLater();
}

}  // namespace MFCUtil
