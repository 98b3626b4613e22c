/*
 * Decides whether an in-place edit may end, by testing the control's text against a private clone
 * of the item type. Key presses and focus losses pass through here first; a refused text is held
 * back with a beep, and what is not held back goes on to CCellEdit, which runs the protocol. The
 * busy flag and the peer window mark focus moves that belong to the editor itself.
 */
#include "ui/properties/ItemEdit.h"

#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "uiframework/core/Beep.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

CItemEdit::CItemEdit(QWidget& window, const CItemType* type)
    : CCellEdit(&window, true), type(type ? type->Clone() : nullptr)
{
}

CItemEdit::~CItemEdit() = default;

void CItemEdit::SetType(const CItemType* newType)
{
    type.reset();
    if (newType)
        type.reset(newType->Clone());
}

// Without a type no text passes.
bool CItemEdit::Validate(const Util::String& text)
{
    return type && type->IsValidText(text, nullptr);
}

bool CItemEdit::IsTextRefused() const
{
    return !type || !type->IsValidText(GetText(), nullptr);
}

bool CItemEdit::PreTranslateMessage(QEvent* event)
{
    if (event->type() == QEvent::KeyPress && IsInPlace() && !IsEnding()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* combo = qobject_cast<QComboBox*>(GetEditorWindow());
        const bool listOpen = combo && combo->view()->isVisible();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Asked for Enter alone, because the call clears the flag. The Enter that closed the list
        // is swallowed, so it does not end the edit as well.
        if (enter && TakeListClosingKey())
            return true;
        if (enter && !listOpen && IsTextRefused()) {
            MFCUtil::MessageBeep();
            return true;
        }
    }
    return CCellEdit::PreTranslateMessage(event);
}

bool CItemEdit::OnWndMsg(QEvent* event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    if (busy)
        return true;
    if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
        return false;
    QWidget* next = QApplication::focusWidget();
    QWidget* window = GetEditorWindow();
    // A drop list's open list is a window of its own: the edit goes on.
    if (auto* combo = qobject_cast<QComboBox*>(window);
        combo && (combo->view()->isVisible() || (next && combo->view()->window()->isAncestorOf(next))))
        return false;
    QWidget* peer = GetPeerWindow();
    const bool staysWithEditor =
        next && ((window && window->isAncestorOf(next)) || (peer && (next == peer || peer->isAncestorOf(next))));
    // An empty text goes on to CCellEdit even when the type refuses it.
    if (IsActive() && !IsEnding() && !staysWithEditor && !GetText().empty() && IsTextRefused()) {
        MFCUtil::MessageBeep();
        return true;
    }
    return CCellEdit::OnWndMsg(event);
}

int CItemEdit::HelpText(Util::String& text) const
{
    if (!editedItem)
        return 0;
    text = editedItem->GetTooltip();
    // The low 31 bits of the address with bit 0 set: a positive number that cannot be mistaken for
    // the 0 of "no tooltip".
    return text.empty() ? 0 : static_cast<int>(reinterpret_cast<std::uintptr_t>(editedItem) & 0x7FFFFFFF) | 1;
}
