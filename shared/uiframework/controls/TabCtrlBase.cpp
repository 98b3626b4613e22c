/*
 * Keeps an integer per tab in Qt's tab data and offers the bar to a parent dialog as background
 * source. Construction and every resize make that offer; showing and hiding repaint the parent
 * beneath the bar.
 */
#include "uiframework/controls/TabCtrlBase.h"

#include "uiframework/dialogs/DialogHelper.h"

#include <QVariant>

namespace MFCUtil {

CTabCtrlBase::CTabCtrlBase(QWidget* parent) : CWndMixin<QTabBar>(parent)
{
    BecomeBackgroundSource();
}

bool CTabCtrlBase::SetItemData(int index, std::intptr_t value)
{
    // setTabData ignores a bad index silently, so only this check lets the caller learn of it.
    if (index < 0 || index >= count())
        return false;
    setTabData(index, QVariant::fromValue<qlonglong>(value));
    return true;
}

std::intptr_t CTabCtrlBase::GetItemData(int index) const
{
    // A tab without data gives an invalid QVariant, which reads as 0.
    return static_cast<std::intptr_t>(tabData(index).toLongLong());
}

void CTabCtrlBase::BecomeBackgroundSource()
{
    if (auto* dialog = dynamic_cast<CDialogHelper*>(CWndHelper::FromWindow(parentWidget())))
        dialog->SetBackgroundSource(this);
}

void CTabCtrlBase::InvalidateParentArea()
{
    if (parentWidget())
        parentWidget()->update(geometry());
}

void CTabCtrlBase::resizeEvent(QResizeEvent* event)
{
    CWndMixin<QTabBar>::resizeEvent(event);
    BecomeBackgroundSource();
}

void CTabCtrlBase::showEvent(QShowEvent* event)
{
    CWndMixin<QTabBar>::showEvent(event);
    InvalidateParentArea();
}

void CTabCtrlBase::hideEvent(QHideEvent* event)
{
    CWndMixin<QTabBar>::hideEvent(event);
    InvalidateParentArea();
}

}  // namespace MFCUtil

#include "moc_TabCtrlBase.cpp"
