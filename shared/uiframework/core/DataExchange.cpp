#include "uiframework/core/DataExchange.h"

#include "foundation/Exception.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QWidget>

namespace MFCUtil {

QWidget* CDataExchange::PrepareCtrl(int id)
{
    m_lastControl = GetDlgItem(m_pDlgWnd, id);
    return m_lastControl;
}

void CDataExchange::Fail()
{
    if (m_lastControl)
        m_lastControl->setFocus();
    throw Failure();
}

void DDX_Text(CDataExchange* exchange, int id, Util::String& text)
{
    QWidget* control = exchange->PrepareCtrl(id);
    if (exchange->m_bSaveAndValidate)
        text = GetWindowText(control);
    else
        SetWindowText(control, ToQString(text));
}

void DDV_MaxChars(CDataExchange* exchange, const Util::String& text, int maximum)
{
    Util::Check(maximum > 0);
    if (exchange->m_bSaveAndValidate && text.size() > static_cast<size_t>(maximum))
        exchange->Fail();
}

}  // namespace MFCUtil
