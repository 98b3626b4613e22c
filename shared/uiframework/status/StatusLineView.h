#pragma once

// The line records of a status list and their drawing: the model holds the
// lines, the delegate measures and paints them.

#include "uiframework/status/StatusListBox.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

class QListView;

namespace MFCUtil {

class StatusLineModel : public QAbstractListModel {
public:
    using Entry = CStatusListBox::Entry;

    explicit StatusLineModel(QObject* parent) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int Count() const { return static_cast<int>(entries.size()); }
    const Entry& At(int row) const { return entries[static_cast<size_t>(row)]; }
    void Append(Entry entry);
    void Insert(int row, Entry entry);
    void Replace(int row, Entry entry);
    void Remove(int row);
    void RemoveAll();

private:
    Util::Vector<Entry> entries;
};

class StatusLineDelegate : public QStyledItemDelegate {
public:
    StatusLineDelegate(const StatusLineModel& lines, QListView& view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // Draws the line into the rectangle, or with measureOnly answers the
    // height it needs at the rectangle's width.
    int DrawLine(QPainter* painter, int row, QRect rectangle, bool measureOnly) const;

    const StatusLineModel& lines;
    QListView& view;
};

}  // namespace MFCUtil
