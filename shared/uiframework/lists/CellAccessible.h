#pragma once

// The cells of every list and tree as a screen reader finds them, and the one
// rule their states follow: a cell is invisible while its view is not shown
// (a page behind another), off the screen while scrolled out of the view, and
// focused only while its view is shown and holds the keys and the cell is the
// current one.

#include "uiframework/controls/LeafAccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QHeaderView>

namespace MFCUtil {

inline QAccessible::State ItemViewCellState(const QAbstractItemView& view, const QModelIndex& index)
{
    QAccessible::State state;
    state.invisible = !view.isVisible();
    state.offscreen = !view.viewport()->rect().intersects(view.visualRect(index));
    state.disabled = !view.isEnabled() || !(index.flags() & Qt::ItemIsEnabled);
    state.selectable = true;
    state.focusable = true;
    state.focused = !state.invisible && view.hasFocus() && view.currentIndex() == index;
    return state;
}

// Where a reader finds the cell, and a heading, on the screen.
inline QRect ItemViewCellRect(const QAbstractItemView& view, const QModelIndex& index)
{
    const QRect area = view.visualRect(index);
    return QRect(view.viewport()->mapToGlobal(area.topLeft()), area.size());
}
inline QRect HeadingRect(const QHeaderView& header, int column)
{
    const QRect area(header.sectionViewportPosition(column), 0, header.sectionSize(column), header.height());
    return QRect(header.mapToGlobal(area.topLeft()), area.size());
}

// A heading or a cell of a list or tree: a cell tells its place in the table,
// and a cell with a tick is ticked by its action or the space bar.
class CCellAccessible : public CLeafAccessible, public QAccessibleTableCellInterface {
public:
    CCellAccessible(QWidget* view, int column) : CLeafAccessible(view), column(column) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface && !IsHeading())
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface && IsTick())
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    QStringList actionNames() const override { return IsTick() ? QStringList{toggleAction()} : QStringList{}; }
    QStringList keyBindingsForAction(const QString& action) const override
    {
        return action == toggleAction() ? QStringList{QStringLiteral("Space")} : QStringList{};
    }

    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column; }
    QAccessibleInterface* table() const override { return parent(); }

protected:
    virtual bool IsHeading() const = 0;
    virtual bool IsTick() const = 0;

    int column;
};

}  // namespace MFCUtil
