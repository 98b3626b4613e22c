/*
 * Sets what the cells of the window's item views report through accessibility against what the
 * widgets themselves say: the view's visibility, the focus widget and the current index. Each
 * disagreement adds a line, so a hidden cell that reads both focused and shown adds two.
 */
#include "uicheck/CellStates.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>

namespace UiCheck {

namespace {

// Enough rows to meet the current one of any list a page holds; a palette's
// hundreds of rows read as its first ones do.
constexpr int kCellsRead = 600;

// Matches by place on the screen: a current cell at (0,20) in a viewport at (300,200) must have
// its box at (300,220), with the same size. A current index without a visible area matches
// nothing.
bool IsCurrent(const QAbstractItemView& view, const QRect& cellOnScreen)
{
    const QModelIndex current = view.currentIndex();
    if (!current.isValid())
        return false;
    const QRect area = view.visualRect(current);
    return !area.isEmpty() && QRect(view.viewport()->mapToGlobal(area.topLeft()), area.size()) == cellOnScreen;
}

}  // namespace

std::vector<std::string> CellStateFaults(QWidget& window)
{
    std::vector<std::string> faults;
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(view);
        if (!node)
            continue;
        const bool shown = view->isVisible();
        const bool keys = shown && QApplication::focusWidget() == view;
        const std::string name = std::string(view->metaObject()->className()) + " \"" +
                                 view->objectName().toStdString() + "\"" + (shown ? "" : " (hidden)");
        // The limit counts children, not rows: in a three-column table 600 children are at most
        // 200 rows.
        for (int index = 0; index < node->childCount() && index < kCellsRead; ++index) {
            QAccessibleInterface* child = node->child(index);
            QAccessibleTableCellInterface* cell = child ? child->tableCellInterface() : nullptr;
            if (!cell)
                continue;
            const QAccessible::State state = child->state();
            const bool focused = keys && IsCurrent(*view, child->rect());
            const std::string place =
                name + " cell " + std::to_string(cell->rowIndex()) + "," + std::to_string(cell->columnIndex());
            if (bool(state.focused) != focused)
                faults.push_back(place + (focused ? " does not read focused" : " reads focused"));
            if (!shown && !state.invisible)
                faults.push_back(place + " reads shown");
        }
    }
    return faults;
}

}  // namespace UiCheck
