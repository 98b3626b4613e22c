/*
 * Moves values between a dialog's controls and its variables, in the direction saveAndValidate
 * gives. Each DDX function calls PrepareCtrl first, so a later Fail knows which control to focus.
 * Fail throws, which skips the exchanges after it; values already stored are not rolled back here.
 */
#include "uiframework/core/DataExchange.h"

#include "foundation/Exception.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QWidget>

namespace MFCUtil {

QWidget* CDataExchange::PrepareCtrl(int id)
{
    lastControl = GetDlgItem(dialog, id);
    return lastControl;
}

bool CDataExchange::UserChanged(const QWidget* control) const
{
    if (!saveAndValidate)
        return false;
    if (!changed)
        return true;
    // Walks up from each changed widget, so a composite control counts as changed when only an
    // edit inside it was.
    for (const QWidget* each : *changed)
        for (const QWidget* at = each; at; at = at->parentWidget())
            if (at == control)
                return true;
    return false;
}

bool CDataExchange::UserChanged(int id) const
{
    const QWidget* control = GetDlgItem(dialog, id);
    return control && UserChanged(control);
}

void CDataExchange::Fail()
{
    if (lastControl)
        lastControl->setFocus();
    throw Failure();
}

void DDX_Text(CDataExchange* exchange, int id, Util::String& text)
{
    QWidget* control = exchange->PrepareCtrl(id);
    if (exchange->saveAndValidate) {
        // An untouched control leaves the variable alone, so an outdated display cannot overwrite
        // newer data.
        if (exchange->UserChanged(control))
            text = GetWindowText(control);
    } else {
        SetWindowText(control, ToQString(text));
    }
}

void DDX_Path(CDataExchange* exchange, int id, Util::String& path)
{
    QWidget* control = exchange->PrepareCtrl(id);
    if (exchange->saveAndValidate) {
        if (exchange->UserChanged(control))
            path = EditedPath(WindowText(control), path);
    } else {
        SetWindowText(control, PathToQString(path));
    }
}

void DDV_MaxChars(CDataExchange* exchange, const Util::String& text, int maximum)
{
    Util::Check(maximum > 0);
    // Call this right after the text's own DDX call, or Fail focuses another control. A text of
    // exactly maximum characters passes.
    if (exchange->saveAndValidate && text.size() > static_cast<size_t>(maximum))
        exchange->Fail();
}

Util::String DDX_Latin1(CDataExchange* exchange, int id, const QString& text)
{
    exchange->PrepareCtrl(id);
    if (exchange->saveAndValidate && !FitsLatin1(text)) {
        // The message must come first, because Fail does not return.
        RefuseNotLatin1(text);
        exchange->Fail();
    }
    return ToLatin1(text);
}

void RefuseNotLatin1(const QString& text, QWidget* owner)
{
    QString refused;
    // Collects each refused character once: é (0xE9) passes, while two Ł (0x141) are listed as
    // one.
    for (const QChar character : text)
        if (character.unicode() >= 0x100 && !refused.contains(character))
            refused += character;
    ShowMessageBox(QStringLiteral("The text may only hold Western European (Latin-1) characters; \"%1\" cannot be "
                                  "stored.")
                       .arg(refused),
                   QString(), MB_OK | MB_ICONEXCLAMATION, owner);
}

}  // namespace MFCUtil
