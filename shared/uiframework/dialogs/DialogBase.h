#pragma once

// CDialogBase is the base of every dialog of the programs: a QDialog with the
// dialog helper mixed in. A dialog builds its controls (its template) in its
// constructor, giving the controls that behaviour depends on their control ids
// (SetControlId), and runs in one of three ways:
//  - modal: DoModal, which every test can answer through the responder;
//  - modeless: CreateModeless with the owner's variable that points to the
//    dialog; the dialog deletes itself when closed and clears that variable;
//  - embedded: CreateEmbedded as a child window of its parent (a page of a tab
//    control); OK and Cancel do nothing there.
// Buttons with control ids send their id to OnCommand (unless pressed behind
// a modal window, as a screen reader may); IDOK and IDCANCEL go to OnOK and
// OnCancel, other ids to the command handlers. A modal dialog that
// ends while it is initialised (nothing to choose) is never shown: DoModal
// answers that result at once.

#include "uiframework/core/DataExchange.h"
#include "uiframework/dialogs/DialogHelper.h"
#include "uiframework/dialogs/ShownControls.h"

#include <QDialog>
#include <QPointer>

#include <new>

namespace MFCUtil {

class CDialogBase : public QDialog, public CDialogHelper {
    Q_OBJECT
public:
    explicit CDialogBase(int templateId, QWidget* parent = nullptr);
    ~CDialogBase() override;

    // However a dialog, page or sheet is deleted (by its owner, a sheet that
    // removes its pages, a deferred delete, its parent window), the
    // operations running within it are stopped before its most derived
    // destructor: a worker never reaches into a half-destroyed window.
    static void operator delete(CDialogBase* dialog, std::destroying_delete_t);
    // The allocation that pairs with the deletion, and its release when a
    // constructor threw: nothing ran within the block.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);
    // Made in place (as Qt's meta types do): destroyed in place by the maker.
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    virtual int DoModal();

    // The owner's variable may be null. Answers whether the dialog was created.
    template <class Dialog>
    bool CreateModeless(Dialog** owner)
    {
        clearOwner = owner ? std::function<void()>([owner] { *owner = nullptr; }) : std::function<void()>();
        return Create(MODELESS);
    }
    bool CreateEmbedded();

    virtual void OnOK();
    virtual void OnCancel();
    // A command from one of the dialog's controls or its menu; true when handled.
    virtual bool OnCommand(int id);

    // Whether the control's press is taken while a modal window stands in
    // front of the dialog (one it or its work opened), as a screen reader
    // may press it; by default it waits for that window.
    virtual bool TakesPressBehindModalWindow(int /*id*/) const { return false; }

    // Called once when the dialog is initialised, after the layout work;
    // answers true.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(CDataExchange* exchange);
    // Saves (true) or loads (false) the controls through DoDataExchange; false
    // when the exchange failed. A dialog that shows data owned elsewhere saves
    // only the controls the user changed since it last showed the data (none
    // changed: it saves nothing), and then shows the data again.
    bool UpdateData(bool saveAndValidate = true);
    // Marks the widget as one that shows data owned elsewhere (the main
    // window's page area over a document's settings), for every dialog
    // inside it that is not a window of its own.
    static void SetShowsOwnedData(QWidget& window);
    bool ShowsOwnedData() const;
    // What the controls show now is the data: a dialog that wrote a change
    // of its own through at once says so.
    void NoteShown();
    void EndDialog(int result);
    // Closes a modeless dialog: its window goes, the owner's variable is cleared
    // and the object deletes itself.
    void DestroyWindow();

    void accept() override;
    void reject() override;
    // The dialog is initialised (OnInitDialog included) before Qt shows it, so
    // that the controls it creates there are shown with the others.
    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Modeless dialogs: clears the owner's variable and deletes the object.
    virtual void PostNcDestroy();

    // Initialises the dialog once: layout work, then OnInitDialog.
    void InitDialog();

private:
    bool Create(int mode);
    void ConnectCommandButtons();
    // Makes a window as tall as its word-wrapped text needs at its width, as
    // far as the screen allows.
    void GrowToWrappedText();
    void ApplyScriptedAnswer(int result, const std::function<void(QWidget*)>& fill);

    bool Exchange(bool saveAndValidate, const std::set<const QWidget*>* changed);

    bool windowDestroyed = false;
    bool endedDuringInit = false;
    CShownControls shown;
};

}  // namespace MFCUtil
