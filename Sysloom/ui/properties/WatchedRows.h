#pragma once

// The watches of a list whose rows show cards or connectors, one for each
// row's object: a row whose object goes (a run took the card out, a put-back
// system took the product) leaves the list before the object is freed, so
// that neither a paint nor a reader reads it afterwards.

#include "model/products/ProductWatch.h"
#include "uiframework/lists/ListCtrlBase.h"

#include <vector>

template <class Part>
class CWatchedRows {
public:
    explicit CWatchedRows(MFCUtil::CListCtrlBase& list) : list(list) {}
    CWatchedRows(const CWatchedRows&) = delete;
    CWatchedRows& operator=(const CWatchedRows&) = delete;

    // After the rows were made anew: watches the object of every row.
    void WatchRows()
    {
        watches.clear();
        watches.reserve(static_cast<std::size_t>(list.GetRowCount()));
        for (int row = 0; row < list.GetRowCount(); ++row) {
            const void* object = list.GetItemObject(row);
            watches.emplace_back(static_cast<const Part*>(object), [this, object] { DropRowOf(object); });
        }
    }

private:
    void DropRowOf(const void* object)
    {
        for (int row = list.GetRowCount(); row-- > 0;)
            if (list.GetItemObject(row) == object)
                list.DeleteRow(row);
    }

    MFCUtil::CListCtrlBase& list;
    std::vector<CPartWatch<Part>> watches;
};
