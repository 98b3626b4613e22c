/*
 * Keeps one sort direction per column beside the toolkit's single arrow, and offers a tip and a
 * resize for the list that owns the header. The list's sorting sets the directions and its click
 * handler reads them back to decide whether to reverse.
 */
#include "uiframework/lists/HeaderCtrlBase.h"

#include "uiframework/lists/ListCtrlBase.h"
#include "uiframework/core/Text.h"

#include <QHelpEvent>
#include <QToolTip>

namespace MFCUtil {

CHeaderCtrlBase::CHeaderCtrlBase(CListCtrlBase* owner) : CWndMixin<QHeaderView>(Qt::Horizontal, owner), owner(owner)
{
    setSortIndicatorShown(true);
    setSortIndicator(-1, Qt::AscendingOrder);
}

CHeaderCtrlBase::~CHeaderCtrlBase() = default;

void CHeaderCtrlBase::SetSortArrow(int column, int direction)
{
    if (direction == SORT_ASCENDING || direction == SORT_DESCENDING) {
        directions[column] = direction;
        setSortIndicator(column, direction == SORT_ASCENDING ? Qt::AscendingOrder : Qt::DescendingOrder);
        return;
    }
    directions.erase(column);
    // The arrow is hidden only if it still stands on this column. When sorting moves from column 2
    // to column 0, the arrow is already on 0 by the time 2 is cleared, and must stay.
    if (sortIndicatorSection() == column)
        setSortIndicator(-1, Qt::AscendingOrder);
}

int CHeaderCtrlBase::GetSortDirection(int column) const
{
    const auto found = directions.find(column);
    return found == directions.end() ? SORT_NONE : found->second;
}

Util::String CHeaderCtrlBase::GetItemText(int column) const
{
    const QVariant heading = model() ? model()->headerData(column, Qt::Horizontal, Qt::DisplayRole) : QVariant();
    return ToLatin1(heading.toString().left(255));
}

int CHeaderCtrlBase::GetTipText(const QPoint& point, Util::String& text) const
{
    if (owner && owner->HasNoSortHeader())
        return 0;
    const int column = logicalIndexAt(point);
    if (column < 0)
        return 0;
    text = Util::String::Format("Click to sort by %s.", GetItemText(column).c_str());
    // Adding 1 keeps column 0 (answer 1) apart from "no tip" (answer 0).
    return column + 1;
}

bool CHeaderCtrlBase::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        Util::String text;
        if (GetTipText(help->pos(), text))
            QToolTip::showText(help->globalPos(), ToQString(text), this);
        else
            QToolTip::hideText();
        // Handled even without a tip, so that the base class does not show one of its own.
        return true;
    }
    return CWndMixin<QHeaderView>::viewportEvent(event);
}

void CHeaderCtrlBase::mouseDoubleClickEvent(QMouseEvent* event)
{
    CWndMixin<QHeaderView>::mouseDoubleClickEvent(event);
    if (owner)
        owner->AutoSizeColumns(false);
}

}  // namespace MFCUtil

#include "moc_HeaderCtrlBase.cpp"
