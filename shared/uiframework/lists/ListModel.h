#pragma once

// The item model behind CListCtrlBase: it owns the row records and the column
// headings and asks the list for every text, image and colour.

#include "uiframework/lists/ListCtrlBase.h"

#include <QAbstractTableModel>

#include <functional>
#include <memory>
#include <vector>

namespace MFCUtil {

class CListModel : public QAbstractTableModel {
public:
    explicit CListModel(CListCtrlBase& list);
    ~CListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    CListCtrlBase::Info* GetInfo(int row) const;
    int AppendRow(std::unique_ptr<CListCtrlBase::Info> info);
    void RemoveRow(int row);
    void RemoveAllRows();
    void ReplaceRows(std::vector<std::unique_ptr<CListCtrlBase::Info>> newRows);
    bool InsertColumn(int index, const QString& heading, int format);
    bool RemoveColumn(int index);
    QString GetHeading(int column) const;
    // The column's texts and heading: its format's side, centred vertically.
    Qt::Alignment Alignment(int column) const;
    // Reorders the rows by less; the selection follows its rows.
    void SortRows(const std::function<bool(const CListCtrlBase::Info*, const CListCtrlBase::Info*)>& less);
    void RowChanged(int row);

private:
    struct Column {
        QString heading;
        int format;
    };

    CListCtrlBase& list;
    std::vector<std::unique_ptr<CListCtrlBase::Info>> rows;
    std::vector<Column> columns;
};

}  // namespace MFCUtil
