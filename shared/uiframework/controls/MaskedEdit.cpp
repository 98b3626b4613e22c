/*
 * A line edit that takes back changes its checks refuse. OnTextChanged runs when the edit already
 * shows the new text, so a refusal writes back lastAcceptedText and the cursor place kept in
 * selectionStart; both are renewed when a text is accepted.
 */
#include "uiframework/controls/MaskedEdit.h"

#include "uiframework/core/Beep.h"
#include "uiframework/core/DataExchange.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QKeyEvent>

namespace MFCUtil {

CMaskedEdit::CMaskedEdit(int textLimit, QWidget* parent) : CWndMixin<QLineEdit>(parent), textLimit(textLimit)
{
    SetWindowClassName(this, "Edit");
    if (textLimit != INT_MAX)
        setMaxLength(textLimit);
    connect(this, &QLineEdit::textChanged, this, &CMaskedEdit::OnTextChanged);
}

void CMaskedEdit::SetTextQuietly(const QString& text)
{
    // setText emits textChanged at once, which enters OnTextChanged again; the flag makes that
    // nested call return.
    updating = true;
    setText(text);
    updating = false;
}

void CMaskedEdit::OnTextChanged(const QString& text)
{
    if (updating)
        return;
    // The text is kept in Latin-1: a character it cannot hold is refused with
    // a message instead of being stored as "?".
    if (!FitsLatin1(text)) {
        SetTextQuietly(ToQString(lastAcceptedText));
        setCursorPosition(selectionStart);
        refusing = true;
        if (!ExplainRefusal(text))
            RefuseNotLatin1(text, this);
        refusing = false;
        return;
    }
    const Util::String changed = ToLatin1(text);
    if (IsValidText(changed)) {
        lastAcceptedText = changed;
        selectionStart = cursorPosition();
        return;
    }
    // An invalid text with a zero in it is not refused: each zero becomes the letter O, so A0B
    // turns into AOB.
    if (text.contains(QLatin1Char('0'))) {
        selectionStart = cursorPosition();
        QString replaced = text;
        replaced.replace(QLatin1Char('0'), QLatin1Char('O'));
        SetTextQuietly(replaced);
        lastAcceptedText = ToLatin1(replaced);
        setCursorPosition(selectionStart);
        return;
    }
    if (isEnabled() && isVisible()) {
        SetTextQuietly(ToQString(lastAcceptedText));
        setCursorPosition(selectionStart);
        refusing = true;
        if (!ExplainRefusal(text))
            MessageBeep();
        refusing = false;
    }
}

bool CMaskedEdit::ExplainRefusal(const QString&)
{
    return false;
}

void CMaskedEdit::keyPressEvent(QKeyEvent* event)
{
    CWndMixin<QLineEdit>::keyPressEvent(event);
    // Arrow keys move the cursor without a text change, so its place is noted here too. This must
    // follow the base call, since a refusal inside it still needs the earlier place.
    selectionStart = cursorPosition();
}

}  // namespace MFCUtil

#include "moc_MaskedEdit.cpp"
