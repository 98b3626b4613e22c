/*
 * Fills combo boxes with name and value pairs, and places one of them over a list cell as its
 * editor.
 */
#include "uiframework/controls/ComboBoxBase.h"

#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

namespace MFCUtil {

CComboBoxBase::CComboBoxBase(QWidget* parent) : CWndMixin<QComboBox>(parent)
{
    SetWindowClassName(this, "ComboBox");
}

void CComboBoxBase::AddChoices(const NameValueArray& choices)
{
    // The value is stored as uintptr_t, so code that reads the item data has to ask for that type.
    // A negative value wraps: -1 becomes the largest uintptr_t.
    for (const NameValue& choice : choices)
        addItem(ToQString(choice.name),
                QVariant::fromValue(static_cast<std::uintptr_t>(static_cast<std::intptr_t>(choice.value))));
}

CComboCellEdit::CComboCellEdit(QWidget* parent, const QRect& rectangle, const NameValueArray& choices)
    : CComboBoxBase(parent), CCellEdit(this, true)
{
    AddChoices(choices);
    // Without its frame the box fits the list's row; its list opens below it.
    setFrame(false);
    setGeometry(rectangle);
}

void CComboCellEdit::SetText(const Util::String& text)
{
    // findText gives -1 when nothing matches, and setCurrentIndex(-1) clears the selection.
    setCurrentIndex(findText(ToQString(text), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

}  // namespace MFCUtil

#include "moc_ComboBoxBase.cpp"
