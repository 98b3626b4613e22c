#include "uiframework/core/DataExchange.h"

#include "foundation/Exception.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QWidget>

namespace MFCUtil {

QWidget* CDataExchange::PrepareCtrl(int id)
{
    lastControl = GetDlgItem(dialog, id);
    return lastControl;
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
    if (exchange->saveAndValidate)
        text = GetWindowText(control);
    else
        SetWindowText(control, ToQString(text));
}

void DDV_MaxChars(CDataExchange* exchange, const Util::String& text, int maximum)
{
    Util::Check(maximum > 0);
    if (exchange->saveAndValidate && text.size() > static_cast<size_t>(maximum))
        exchange->Fail();
}

}  // namespace MFCUtil
