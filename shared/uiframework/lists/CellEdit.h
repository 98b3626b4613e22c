#pragma once

// The in-place cell editor mix-in. Any edit or combo-box window becomes an
// editor placed over a list cell: it intercepts Tab, Shift+Tab, Enter and
// Escape, ends the edit when the focus leaves while it holds text, and tells
// its parent by WM_CELLEDITDONE whether the text was accepted.
//
// The notice (SendMessage to the parent; the editor window's owning list when
// the editor sits in the list's viewport): wParam 1 = accepted (Validate said
// yes), 0 = refused or cancelled; lParam = the CCellEdit. The parent reads the
// text with GetText while handling it. An in-place editor's window then goes
// away, which sends the notice once more with wParam 0.

#include "foundation/String.h"
#include "uiframework/core/Messages.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <memory>

class QEvent;
class QKeyEvent;

namespace MFCUtil {

enum : unsigned { WM_CELLEDITDONE = WM_APP + 11 };

class CCellEdit {
public:
    CCellEdit(QWidget* editorWindow, bool deleteWithWindow);
    CCellEdit(const CCellEdit&) = delete;
    CCellEdit& operator=(const CCellEdit&) = delete;

    // Key handling of every event the editor window receives; true eats it.
    virtual bool PreTranslateMessage(QEvent* event);
    virtual bool Validate(const Util::String& text);
    virtual void SetText(const Util::String& text);
    // The size the editor's content needs; (0, 0) in the base.
    virtual QSize GetNeededSize(int width, int height);
    virtual ~CCellEdit();
    // Focus loss of the editor window; true when handled.
    virtual bool OnWndMsg(QEvent* event);

    Util::String GetText() const;
    QWidget* GetEditorWindow() const { return editorWindow; }
    QWidget* GetPeerWindow() const { return peerWindow; }
    void SetPeerWindow(QWidget* peer) { peerWindow = peer; }
    // The window the notices go to.
    QWidget* GetNotifyWindow() const;

    // Ends the edit, accepting the text when Validate does; answers the
    // parent's answer to the notice (0 when the edit was already ending).
    LRESULT EndEdit();
    // Ends the edit without validation (notice with wParam 0).
    void CancelEdit();

    // Called by the list when the editor becomes the current one.
    void BeginEdit();

    bool IsActive() const { return active; }
    bool IsEnding() const { return ending; }
    bool IsInPlace() const { return inPlace; }
    // An editor that stays in a dialog: no key handling, its window stays.
    void SetInPlace(bool value) { inPlace = value; }
    int GetLastKey() const { return lastKey; }

private:
    class EventFilter;

    LRESULT Notify(WPARAM accepted);
    // Takes the editor window away (hidden, deleted later when the editor
    // deletes itself with it) and tells the parent.
    void DestroyEditorWindow();
    void HandleTab(bool backwards);

    int lastKey = 0;
    int messageCount = 0;
    bool active = false;
    QPointer<QWidget> editorWindow;
    bool deleteWithWindow;
    bool inPlace = true;
    QPointer<QWidget> peerWindow;
    bool ending = false;
    bool windowGone = false;
    std::unique_ptr<EventFilter> filter;
};

// The editor the last BeginCellEdit started; null when there is none or it
// has gone away.
CCellEdit* GetCurrentCellEdit();
void SetCurrentCellEdit(CCellEdit* editor);
// Ends the current edit, accepting its text, when one is active.
void EndActiveCellEdit();

}  // namespace MFCUtil
