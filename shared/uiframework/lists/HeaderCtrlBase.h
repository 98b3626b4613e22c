#pragma once

// The header of every list control: sort arrows, heading texts and the tips
// that offer sorting by a column.

#include "foundation/String.h"
#include "uiframework/core/WndHelper.h"

#include <QHeaderView>

#include <map>

namespace MFCUtil {

class CListCtrlBase;

class CHeaderCtrlBase : public CWndMixin<QHeaderView> {
    Q_OBJECT

public:
    explicit CHeaderCtrlBase(CListCtrlBase* owner);
    ~CHeaderCtrlBase() override;
    Q_DISABLE_COPY_MOVE(CHeaderCtrlBase)

    enum SortDirection { SORT_ASCENDING = 0, SORT_DESCENDING = 1, SORT_NONE = -1 };

    // direction 0 ascending, 1 descending, anything else none.
    void SetSortArrow(int column, int direction);
    // 0 ascending, 1 descending, -1 none.
    int GetSortDirection(int column) const;
    Util::String GetItemText(int column) const;
    // "Click to sort by <heading>." for the column under the point (client
    // coordinates); answers the column plus 1, 0 when there is no tip.
    virtual int GetTipText(const QPoint& point, Util::String& text) const;

protected:
    bool viewportEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CListCtrlBase* owner;
    std::map<int, int> directions;
};

}  // namespace MFCUtil
