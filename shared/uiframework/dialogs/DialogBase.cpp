#include "uiframework/dialogs/DialogBase.h"

#include "uiframework/app/Commands.h"
#include "uiframework/asyncop/AsyncOpDialog.h"
#include "uiframework/asyncop/OperationGate.h"
#include "uiframework/core/Framework.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/controls/PressRule.h"
#include "uiframework/controls/TooltipBase.h"
#include "uiframework/core/WindowUtil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace MFCUtil {

CDialogBase::CDialogBase(int templateId, QWidget* parent)
    : QDialog(parent), CDialogHelper(this, templateId, parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint);
}

CDialogBase::~CDialogBase() = default;

void CDialogBase::operator delete(CDialogBase* dialog, std::destroying_delete_t)
{
    CAsyncOpDialog::StopOperationsWithin(dialog);
    void* block = dynamic_cast<void*>(dialog);
    dialog->~CDialogBase();
    ::operator delete(block);
}

void* CDialogBase::operator new(std::size_t size)
{
    return ::operator new(size);
}

void CDialogBase::operator delete(void* block)
{
    ::operator delete(block);
}

int CDialogBase::DoModal()
{
    mode = MODAL;
    CTooltipBase::Instance().Hide();
    QPointer<QWidget> activeBefore = QApplication::activeWindow();
    const QPointer<QWidget> focusedBefore = QApplication::focusWidget();

    Question question;
    question.kind = Question::Kind::Dialog;
    question.caption = windowTitle();
    question.text = QString::fromLatin1(metaObject()->className());
    question.dialogClass = metaObject();
    question.defaultAnswer = IDCANCEL;
    if (std::optional<Answer> answer = CResponder::Instance().Take(question)) {
        QTimer::singleShot(0, this, [this, result = answer->result, fill = answer->fill] {
            ApplyScriptedAnswer(result, fill);
        });
    }
    InitDialog();
    const int result = endedDuringInit ? this->result() : exec();
    // The dialog has ended; its object may live on with the caller.
    if (GetCurrentDialog() == this)
        SetCurrentDialog(nullptr);

    QPointer<QWidget> next = parentWindow ? parentWindow.data() : activeBefore ? activeBefore.data() : GetMainWnd();
    if (next) {
        next->activateWindow();
        // The keys go back to the control that had them, while it is still
        // there to take them.
        if (focusedBefore && focusedBefore->window() == next->window() && focusedBefore->isVisible() &&
            focusedBefore->isEnabled())
            focusedBefore->setFocus(Qt::OtherFocusReason);
        else
            next->setFocus();
    }
    return result;
}

void CDialogBase::ApplyScriptedAnswer(int result, const std::function<void(QWidget*)>& fill)
{
    // A dialog that ended while it was initialised was never up to answer.
    if (endedDuringInit)
        return;
    if (fill)
        fill(this);
    if (!isVisible())
        return;
    if (result == IDOK)
        OnOK();
    else if (result == IDCANCEL)
        OnCancel();
    else
        EndDialog(result);
    // A scripted answer the dialog refused (its validation failed) must not
    // leave the test waiting.
    if (isVisible())
        EndDialog(IDCANCEL);
}

bool CDialogBase::Create(int mode)
{
    this->mode = mode;
    if (mode == EMBEDDED) {
        setParent(parentWindow, Qt::Widget);
    }
    InitDialog();
    show();
    return true;
}

bool CDialogBase::CreateEmbedded()
{
    if (!parentWindow)
        return false;
    Create(EMBEDDED);
    for (QWidget* sibling : ChildWindows(parentWindow)) {
        if (IsTabControl(sibling))
            SetBackgroundSource(sibling);
    }
    return true;
}

void CDialogBase::InitDialog()
{
    if (initialised)
        return;
    inInit = true;
    OnInitDialogMessage();
    ConnectCommandButtons();
    for (QWidget* control : DialogControls(this)) {
        const auto* line = qobject_cast<QLineEdit*>(control);
        const auto* plain = qobject_cast<QPlainTextEdit*>(control);
        const auto* rich = qobject_cast<QTextEdit*>(control);
        if ((line && line->isReadOnly()) || (plain && plain->isReadOnly()) || (rich && rich->isReadOnly()))
            control->setCursor(Qt::ArrowCursor);
    }
    OnInitDialog();
    inInit = false;
    initialised = true;
}

void CDialogBase::ConnectCommandButtons()
{
    for (QWidget* control : DialogControls(this)) {
        auto* button = qobject_cast<QAbstractButton*>(control);
        const int id = GetControlId(control);
        if (!button || id == 0 || button->property("orvaneCommandConnected").toBool())
            continue;
        button->setProperty("orvaneCommandConnected", true);
        connect(button, &QAbstractButton::clicked, this, [this, id, button] {
            // A button its page or window hides does nothing, however the
            // press came (a screen reader's, a key's, a timer's). Only a
            // screen reader's press gets past a modal window: the press
            // waits for that window, and the user is told so.
            if (!TakesPress(*button))
                return;
            if (!TakesPressBehindModalWindow(id) && RefuseBehindModalWindow(this))
                return;
            OnCommand(id);
        });
    }
}

bool CDialogBase::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void CDialogBase::DoDataExchange(CDataExchange*) {}

namespace {

constexpr const char* kShowsOwnedData = "orvaneShowsOwnedData";

}  // namespace

bool CDialogBase::Exchange(bool saveAndValidate, const std::set<const QWidget*>* changed)
{
    CDataExchange exchange(this, saveAndValidate);
    exchange.changed = changed;
    try {
        DoDataExchange(&exchange);
    } catch (const CDataExchange::Failure&) {
        return false;
    }
    return true;
}

bool CDialogBase::UpdateData(bool saveAndValidate)
{
    if (!ShowsOwnedData())
        return Exchange(saveAndValidate, nullptr);
    // The controls are the user's word only where the user changed them
    // since the data was last shown; everything else shows the data as it
    // now stands, whatever changed it meanwhile.
    if (saveAndValidate) {
        const std::set<const QWidget*> changed = shown.Changed(*this);
        if (!changed.empty() && !Exchange(true, &changed))
            return false;
    }
    const bool loaded = Exchange(false, nullptr);
    NoteShown();
    return loaded;
}

void CDialogBase::SetShowsOwnedData(QWidget& window)
{
    window.setProperty(kShowsOwnedData, true);
}

bool CDialogBase::ShowsOwnedData() const
{
    // Up to the window the dialog is part of: a dialog of its own (a
    // question a page asks) exchanges as any dialog does.
    for (const QWidget* at = this; at; at = at->isWindow() ? nullptr : at->parentWidget())
        if (at->property(kShowsOwnedData).toBool())
            return true;
    return false;
}

void CDialogBase::NoteShown()
{
    shown.Record(*this);
}

void CDialogBase::EndDialog(int result)
{
    if (inInit)
        endedDuringInit = true;
    done(result);
}

void CDialogBase::OnOK()
{
    switch (mode) {
    case MODAL:
        if (UpdateData(true))
            EndDialog(IDOK);
        break;
    case MODELESS:
        if (GetDlgItem(this, IDOK))
            DestroyWindow();
        break;
    default:
        break;
    }
}

void CDialogBase::OnCancel()
{
    switch (mode) {
    case MODAL:
        EndDialog(IDCANCEL);
        break;
    case MODELESS:
        DestroyWindow();
        break;
    default:
        break;
    }
}

bool CDialogBase::OnCommand(int id)
{
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return CCommands::Instance().Execute(id, this);
}

void CDialogBase::accept()
{
    OnOK();
}

void CDialogBase::reject()
{
    OnCancel();
}

void CDialogBase::DestroyWindow()
{
    if (windowDestroyed)
        return;
    windowDestroyed = true;
    hide();
    if (GetCurrentDialog() == this)
        SetCurrentDialog(nullptr);
    PostNcDestroy();
}

void CDialogBase::PostNcDestroy()
{
    if (mode != MODELESS)
        return;
    if (clearOwner)
        clearOwner();
    deleteLater();
}

bool CDialogBase::event(QEvent* event)
{
    if (CDialogHelper::OnEvent(event))
        return true;
    switch (event->type()) {
    case QEvent::WhatsThis:
        ShowHelpPopup(static_cast<QHelpEvent*>(event)->globalX(), static_cast<QHelpEvent*>(event)->globalY());
        return true;
    case QEvent::QueryWhatsThis:
        return true;
    case QEvent::LayoutRequest: {
        const bool handled = QDialog::event(event);
        if (isVisible())
            GrowToWrappedText();
        return handled;
    }
    default:
        return QDialog::event(event);
    }
}

// Qt sizes a window for the width its layout would like and then narrows it to
// fit the screen, without the height its wrapped text needs at the narrower
// width; nor does a shown window grow when its text comes to wrap into more
// lines. Either would leave the layout squeezing lines off the text. The
// layout's request after a show comes before the first paint.
void CDialogBase::GrowToWrappedText()
{
    QLayout* own = layout();
    if (!isWindow() || !own || !own->hasHeightForWidth())
        return;
    const int needed = own->totalHeightForWidth(width());
    if (needed <= height())
        return;
    int most = needed;
    if (const QScreen* shownOn = screen())
        most = shownOn->availableGeometry().height() - (frameGeometry().height() - height());
    // A size Qt chose stays Qt's to choose again at the next show.
    const bool sizedByCode = testAttribute(Qt::WA_Resized);
    resize(width(), std::max(height(), std::min(needed, most)));
    setAttribute(Qt::WA_Resized, sizedByCode);
}

void CDialogBase::setVisible(bool visible)
{
    if (visible)
        InitDialog();
    QDialog::setVisible(visible);
}

void CDialogBase::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        const QPoint at = QCursor::pos();
        ShowHelpPopup(at.x(), at.y());
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (!event->modifiers() || (event->modifiers() & Qt::KeypadModifier))) {
        // The dialog's own default button first: a page or pane inside it is a
        // dialog of its own whose buttons answer Enter only when the dialog has none.
        QPushButton* inner = nullptr;
        for (QPushButton* button : findChildren<QPushButton*>()) {
            if (!button->isDefault() || !button->isVisible())
                continue;
            QWidget* owner = button->parentWidget();
            while (owner && owner != this && !qobject_cast<QDialog*>(owner))
                owner = owner->parentWidget();
            if (owner != this) {
                inner = inner ? inner : button;
                continue;
            }
            if (button->isEnabled())
                button->click();
            return;
        }
        if (inner) {
            if (inner->isEnabled())
                inner->click();
            return;
        }
        OnCommand(IDOK);
        return;
    }
    // A dialog embedded in a window has no Cancel of its own: Escape goes on
    // to the window, which answers it as its Cancel button does.
    if (!isWindow() && event->key() == Qt::Key_Escape && !event->modifiers()) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDialogBase::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (height() > 600) {
        QPainter painter(this);
        painter.fillRect(QRect(0, 600, width(), height() - 600), palette().window());
    }
}

void CDialogBase::closeEvent(QCloseEvent* event)
{
    if (mode == MODELESS) {
        DestroyWindow();
        event->accept();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace MFCUtil

#include "moc_DialogBase.cpp"
