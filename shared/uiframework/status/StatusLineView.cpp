/*
 * Stores the lines of a status list and draws them one row at a time. The model brackets its edits
 * with the change signals Qt requires, and the view answers by asking the delegate for sizes and
 * for painting. Measuring and painting both run through DrawLine, so the inset, the frame and the
 * icon take the same room in either pass. The delegate keeps references to the model and the view,
 * so both must stay alive while it is in use.
 */
#include "uiframework/status/StatusLineView.h"

#include "uiframework/resources/Icon.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WrappedTextRole.h"

#include <QListView>
#include <QPainter>

#include <algorithm>

namespace MFCUtil {

namespace {

constexpr int LINE_ICON_SIZE = 16;
constexpr int INSET = 2;
const QColor FRAME_COLOUR(0xFF, 0x00, 0x00);

}  // namespace

int StatusLineModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is itself a line, and lines have no children.
    return parent.isValid() ? 0 : Count();
}

QVariant StatusLineModel::data(const QModelIndex& index, int role) const
{
    if ((role != Qt::DisplayRole && role != WrappedTextRole) || !index.isValid() || index.row() >= Count())
        return {};
    // The line as it stands, for a screen reader and a copy: the joiners that
    // keep its paths whole are the drawing's alone.
    const QString text = ShownText(At(index.row()).text);
    return role == WrappedTextRole ? WithWholePaths(text) : text;
}

void StatusLineModel::Append(Entry entry)
{
    Insert(Count(), std::move(entry));
}

void StatusLineModel::Insert(int row, Entry entry)
{
    // The view must hear of the new row before the vector grows and again afterwards, or its own
    // row count goes wrong. A row equal to Count() appends.
    beginInsertRows(QModelIndex(), row, row);
    entries.InsertAt(static_cast<size_t>(row), std::move(entry));
    endInsertRows();
}

void StatusLineModel::Replace(int row, Entry entry)
{
    // The row must exist already; SetStatus compares it with Count() before it calls this.
    entries[static_cast<size_t>(row)] = std::move(entry);
    const QModelIndex changed = index(row);
    // The height may change with the text: the view lays the row out again.
    emit layoutAboutToBeChanged();
    emit dataChanged(changed, changed);
    emit layoutChanged();
}

void StatusLineModel::Remove(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    entries.erase(entries.begin() + row);
    endRemoveRows();
}

void StatusLineModel::RemoveAll()
{
    // A reset also suits an empty list, where a row removal would need the range 0 to -1.
    beginResetModel();
    entries.clear();
    endResetModel();
}

StatusLineDelegate::StatusLineDelegate(const StatusLineModel& lines, QListView& view)
    : QStyledItemDelegate(&view), lines(lines), view(view)
{
}

void StatusLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    DrawLine(painter, index.row(), option.rect, false);
}

QSize StatusLineDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int width = view.viewport()->width();
    // Only the width counts here: 200 pixels leave 196 for the text of a plain line, 194 with a
    // frame, and 20 fewer again with an icon.
    const int height = DrawLine(nullptr, index.row(), QRect(0, 0, width, 0), true);
    return QSize(width, std::min(height, CStatusListBox::MAXIMUM_LINE_HEIGHT));
}

int StatusLineDelegate::DrawLine(QPainter* painter, int row, QRect rectangle, bool measureOnly) const
{
    if (row < 0 || row >= lines.Count())
        return 0;
    const CStatusListBox::Entry& line = lines.At(row);

    if (!measureOnly) {
        painter->save();
        // Alternating rows in the palette's base colours (white and light grey
        // on a light desktop), so that the text colour always contrasts.
        const QPalette& palette = view.palette();
        painter->fillRect(rectangle, palette.color(row % 2 == 0 ? QPalette::Base : QPalette::AlternateBase));
        painter->setFont(view.font());
    }

    QRect area = rectangle.adjusted(INSET, INSET, -INSET, -INSET);
    int extra = 2 * INSET;
    if (line.flags & CStatusListBox::FLAG_FRAME) {
        if (!measureOnly) {
            painter->setPen(FRAME_COLOUR);
            // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and
            // height, so the rectangle is shrunk to keep the right and bottom sides inside the
            // area.
            painter->drawRect(area.adjusted(0, 0, -1, -1));
        }
        area.adjust(1, 1, -1, -1);
        extra += 2;
    }

    int minimumHeight = 0;
    if (line.icon) {
        if (!measureOnly) {
            const int top = area.top() + (area.height() - LINE_ICON_SIZE) / 2;
            painter->drawPixmap(area.left() + 2, top, line.icon->Pixmap(LINE_ICON_SIZE));
        }
        // The icon stands 2 pixels in and 2 pixels away from the text: 2 + 16 + 2 = 20.
        area.setLeft(area.left() + LINE_ICON_SIZE + 4);
        minimumHeight = LINE_ICON_SIZE;
    }

    int flags = Qt::TextWordWrap | Qt::AlignTop;
    flags |= (line.flags & CStatusListBox::FLAG_CENTRE) ? Qt::AlignHCenter : Qt::AlignLeft;
    const QString text = lines.data(lines.index(row), WrappedTextRole).toString();
    if (measureOnly) {
        const QFontMetrics metrics(view.font());
        // Text and flags are those of drawText below, so both passes wrap alike. A view too narrow
        // for the icon would give a width of zero or less, hence the minimum of 1.
        const int textHeight = metrics.boundingRect(QRect(0, 0, std::max(area.width(), 1), 0), flags, text).height();
        // A framed line with an icon and text 15 pixels high needs max(15, 16) + 4 + 2 = 22
        // pixels.
        return std::max(textHeight, minimumHeight) + extra;
    }
    // The frame, if drawn, has left its red pen set.
    painter->setPen(view.palette().color(QPalette::Text));
    painter->drawText(area, flags, text);
    painter->restore();
    return rectangle.height();
}

}  // namespace MFCUtil
