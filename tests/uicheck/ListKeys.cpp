/*
 * Walks the visible lists under a widget, tries their first rows with synthetic key events and
 * gathers each mismatch as a line of text instead of stopping at the first. Two checks append to
 * one fault vector: ticks are compared between the accessibility tree and the list, then editable
 * cells are opened and closed by key. Both lean on state shared by the whole process (the reader's
 * listener, the current cell edit, the focus widget), so the listener is taken off and a leftover
 * editor cancelled before the next step.
 */
#include "uicheck/ListKeys.h"

#include "uiframework/controls/ReaderEvents.h"
#include "uiframework/core/Text.h"
#include "uiframework/lists/CellEdit.h"
#include "uiframework/lists/ListCtrlBase.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace UiCheck {

namespace {

constexpr int kRowsChecked = 4;

// A key pressed and let go in the widget, as the keyboard sends them.
void Press(QWidget& widget, Qt::Key key)
{
    // sendEvent delivers at once and returns after the widget has handled the event, so callers
    // can read the result on their next line and the events can live on the stack.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &up);
}

std::string NameOf(MFCUtil::CListCtrlBase& list)
{
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&list);
    const QString name = node ? node->text(QAccessible::Name) : QString();
    return "\"" + (name.isEmpty() ? list.objectName() : name).toStdString() + "\"";
}

// Children are counted row by row after a first run of one child per column, which the + 1 skips:
// with 5 columns, row 2, column 1 is child (2 + 1) * 5 + 1 = 16. Null when the list has no
// accessible interface.
QAccessibleInterface* CellNode(MFCUtil::CListCtrlBase& list, int row, int column)
{
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&list);
    return node ? node->child((row + 1) * list.GetColumnCount() + column) : nullptr;
}

// The first loop only reads, over all the checked rows; the second presses keys, and only on the
// first enabled row.
void CheckTicks(MFCUtil::CListCtrlBase& list, std::vector<std::string>& faults)
{
    const int rows = std::min(list.GetRowCount(), kRowsChecked);
    for (int row = 0; row < rows; ++row) {
        QAccessibleInterface* cell = CellNode(list, row, 0);
        const std::string where = NameOf(list) + " row " + std::to_string(row) + ": ";
        if (!cell || cell->role() != QAccessible::CheckBox || !cell->state().checkable) {
            faults.push_back(where + "no check box");
            continue;
        }
        if (bool(cell->state().checked) != list.GetItemCheck(row))
            faults.push_back(where + "reads ticked as it is not drawn");
    }
    for (int row = 0; row < rows; ++row) {
        if (!list.isEnabled() || !list.GetItemEnabled(row))
            continue;
        // The space bar, twice: the row's tick comes back as it was.
        for (int press = 0; press < 2; ++press) {
            int told = 0;
            QAccessibleInterface* cell = CellNode(list, row, 0);
            // The listener holds references to told and cell, which live for one press only, so it
            // must be replaced by the empty one below before this round ends.
            MFCUtil::ListenToReader([&](QAccessibleEvent& event) {
                if (event.type() == QAccessible::StateChanged && event.accessibleInterface() == cell &&
                    static_cast<QAccessibleStateChangeEvent&>(event).changedStates().checked)
                    ++told;
            });
            const bool before = list.GetItemCheck(row);
            list.SelectRow(row);
            Press(list, Qt::Key_Space);
            MFCUtil::ListenToReader({});
            // The fault is a tick that changed without an event; a row whose tick the key leaves
            // alone passes.
            if (list.GetItemCheck(row) != before && told == 0)
                faults.push_back(NameOf(list) + " row " + std::to_string(row) + ": the space bar ticks it untold");
        }
        break;
    }
}

void CheckEditors(MFCUtil::CListCtrlBase& list, std::vector<std::string>& faults)
{
    const int rows = std::min(list.GetRowCount(), kRowsChecked);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < list.GetColumnCount(); ++column) {
            if (!list.CanEditCell(row, column))
                continue;
            // Each key gets an editor of its own, because the key before it has closed the last
            // one.
            for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
                const std::string where = NameOf(list) + " row " + std::to_string(row) + " column " +
                                          std::to_string(column) + (key == Qt::Key_Escape ? " Escape" : " Enter") +
                                          ": ";
                list.SelectRow(row);
                list.EditCell(row, column);
                MFCUtil::CCellEdit* editor = MFCUtil::GetCurrentCellEdit();
                QWidget* window = editor && editor->IsInPlace() ? editor->GetEditorWindow() : nullptr;
                // A cell whose editor is not in place, or does not show, is passed over without a
                // fault.
                if (!window || !window->isVisible())
                    continue;
                const QString name = window->accessibleName();
                // none_of is true for an empty range, so an empty name is a fault just as a name
                // like "12" is.
                if (std::none_of(name.begin(), name.end(), [](QChar c) { return c.isLetter(); }))
                    faults.push_back(where + "the editor is named \"" + name.toStdString() + "\"");
                QWidget* focused = QApplication::focusWidget();
                Press(focused ? *focused : *window, key);
                // The current editor is asked for again, since the key may have ended the one
                // opened above. One still active is cancelled so that the next round starts
                // without it.
                if (MFCUtil::CCellEdit* left = MFCUtil::GetCurrentCellEdit(); left && left->IsActive())
                    left->CancelEdit();
                if (QApplication::focusWidget() != &list)
                    faults.push_back(where + "the keys are on " +
                                     (QApplication::focusWidget()
                                          ? std::string(QApplication::focusWidget()->metaObject()->className())
                                          : std::string("nothing")));
            }
        }
    }
}

}  // namespace

std::vector<std::string> ListKeysFaults(QWidget& window)
{
    std::vector<std::string> faults;
    QList<MFCUtil::CListCtrlBase*> lists = window.findChildren<MFCUtil::CListCtrlBase*>();
    // findChildren looks at descendants only, so a list passed in as the window itself has to be
    // added by hand.
    if (auto* itself = dynamic_cast<MFCUtil::CListCtrlBase*>(&window))
        lists.prepend(itself);
    for (MFCUtil::CListCtrlBase* list : lists) {
        if (!list->isVisible())
            continue;
        if (list->AreCheckImagesShown())
            CheckTicks(*list, faults);
        CheckEditors(*list, faults);
    }
    return faults;
}

}  // namespace UiCheck
