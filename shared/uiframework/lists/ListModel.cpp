/*
 * Presents a vector of owned row records and a vector of columns to Qt views as a flat table.
 * Reads arrive through data() and headerData(), which fetch texts, icons and colours from the list
 * on each call, so no copy of them is held here. Each change to the rows or columns runs between
 * the matching begin and end calls, or the layout signals when sorting, so that views and
 * persistent indexes stay in step. Where a record's content changes in place, RowChanged has to be
 * called for views to repaint it.
 */
#include "uiframework/lists/ListModel.h"

#include "uiframework/resources/ImageList.h"
#include "uiframework/core/Text.h"

#include <QPalette>

#include <algorithm>
#include <map>

namespace MFCUtil {

// The list is also the QObject parent, so it owns the model.
CListModel::CListModel(CListCtrlBase& list) : QAbstractTableModel(&list), list(list)
{
}

CListModel::~CListModel() = default;

int CListModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children: a valid parent must give 0, or views would take the table for a
    // tree.
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

int CListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns.size());
}

QVariant CListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    const int column = index.column();
    // An invalid index has row -1 and ends here. The column is not checked, so it must be one of
    // this model's.
    if (!GetInfo(row))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return ToQString(list.GetCellText(row, column));
    case Qt::DecorationRole: {
        if (column != 0)
            return QVariant();
        CImageListBase& images = GetRowImageList();
        const QIcon icon = list.GetItemIcon(row);
        // An icon of the row's own wins over an icon id, and id 0 counts as none. With neither,
        // image stays -1 and the cell gets no decoration.
        int image = -1;
        if (!icon.isNull())
            image = images.AddIcon(icon);
        else if (const int id = list.GetItemIconId(row))
            image = images.AddIconId(id);
        return image < 0 ? QVariant() : QVariant(images.GetImage(image));
    }
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        // A cell looks enabled only when both the list and the cell are.
        const bool enabled = list.isEnabled() && !list.IsCellDisabled(row, column);
        const QPalette& palette = list.palette();
        if (role == Qt::ForegroundRole)
            return enabled ? palette.color(QPalette::Active, QPalette::ButtonText)
                           : palette.color(QPalette::Disabled, QPalette::Text);
        // The condition groups as (enabled or grid lines): a disabled cell turns to the button
        // colour only in a list without grid lines.
        return enabled || list.HasGridLines() ? palette.color(QPalette::Base) : palette.color(QPalette::Button);
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Alignment(column));
    default:
        return QVariant();
    }
}

QVariant CListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QVariant();
    // A heading stands over its column the way the column's texts do.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Alignment(section));
    if (role != Qt::DisplayRole)
        return QVariant();
    return columns[static_cast<std::size_t>(section)].heading;
}

Qt::Alignment CListModel::Alignment(int column) const
{
    // Only the two low bits choose the side, so higher flags are ignored: 0x802 leaves 2. A value
    // that matches neither constant below aligns left.
    const int format = columns[static_cast<std::size_t>(column)].format & 3;
    const Qt::Alignment horizontal = format == CListCtrlBase::LVCFMT_RIGHT    ? Qt::AlignRight
                                     : format == CListCtrlBase::LVCFMT_CENTER ? Qt::AlignHCenter
                                                                              : Qt::AlignLeft;
    return horizontal | Qt::AlignVCenter;
}

// The model keeps ownership; the pointer holds until its row is removed or replaced. Sorting moves
// the owning pointers, not the records, so it survives that.
CListCtrlBase::Info* CListModel::GetInfo(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    return rows[static_cast<std::size_t>(row)].get();
}

int CListModel::AppendRow(std::unique_ptr<CListCtrlBase::Info> info)
{
    // The old count is the new row's number: with 3 rows the record becomes row 3. Views must be
    // told before the vector grows.
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    rows.push_back(std::move(info));
    endInsertRows();
    return row;
}

void CListModel::RemoveRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    rows.erase(rows.begin() + row);
    endRemoveRows();
}

void CListModel::RemoveAllRows()
{
    // With no rows the range below would be 0 to -1, which Qt does not accept.
    if (rows.empty())
        return;
    beginRemoveRows(QModelIndex(), 0, rowCount() - 1);
    rows.clear();
    endRemoveRows();
}

void CListModel::ReplaceRows(std::vector<std::unique_ptr<CListCtrlBase::Info>> newRows)
{
    // Views see a removal and then an insertion, so a selection on the old rows is lost rather
    // than carried over to the new ones.
    RemoveAllRows();
    if (newRows.empty())
        return;
    beginInsertRows(QModelIndex(), 0, static_cast<int>(newRows.size()) - 1);
    rows = std::move(newRows);
    endInsertRows();
}

bool CListModel::InsertColumn(int index, const QString& heading, int format)
{
    if (index < 0)
        return false;
    // An index past the end appends: with 3 columns, 10 becomes 3.
    index = std::min(index, columnCount());
    beginInsertColumns(QModelIndex(), index, index);
    columns.insert(columns.begin() + index, Column{heading, format});
    endInsertColumns();
    return true;
}

bool CListModel::RemoveColumn(int index)
{
    if (index < 0 || index >= columnCount())
        return false;
    beginRemoveColumns(QModelIndex(), index, index);
    columns.erase(columns.begin() + index);
    endRemoveColumns();
    return true;
}

QString CListModel::GetHeading(int column) const
{
    if (column < 0 || column >= columnCount())
        return QString();
    return columns[static_cast<std::size_t>(column)].heading;
}

// The order given by less must be strict (false for equal records), as std::stable_sort requires.
// Equal records keep their present order.
void CListModel::SortRows(const std::function<bool(const CListCtrlBase::Info*, const CListCtrlBase::Info*)>& less)
{
    // This must come before the persistent indexes are read, because views may create some in
    // answer to the signal.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Row numbers lose their meaning once the rows are sorted, so each index is remembered by its
    // record.
    std::vector<const CListCtrlBase::Info*> records;
    for (const QModelIndex& index : before)
        records.push_back(GetInfo(index.row()));
    std::stable_sort(rows.begin(), rows.end(),
                     [&less](const auto& a, const auto& b) { return less(a.get(), b.get()); });
    std::map<const CListCtrlBase::Info*, int> newRows;
    for (std::size_t row = 0; row < rows.size(); ++row)
        newRows[rows[row].get()] = static_cast<int>(row);
    QModelIndexList after;
    // Both lists must match entry by entry. If a record went from row 2 to row 0, its index (2, 1)
    // becomes (0, 1).
    for (int i = 0; i < before.size(); ++i)
        after.append(index(newRows[records[static_cast<std::size_t>(i)]], before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CListModel::RowChanged(int row)
{
    // Without columns there is no cell to name as the end of the changed range.
    if (row < 0 || row >= rowCount() || columns.empty())
        return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

}  // namespace MFCUtil
