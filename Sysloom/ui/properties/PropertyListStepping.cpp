// Stepping a property list's values with the keyboard and the mouse, and its
// context menu.

#include "ui/properties/PropertyList.h"

#include "model/items/EnumItem.h"
#include "model/items/IntegerItem.h"
#include "model/products/SourceTable.h"
#include "ui/properties/MenuStates.h"
#include "uiframework/core/Beep.h"
#include "uiframework/core/Text.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimerEvent>

#include <cstdlib>
#include <typeinfo>

using namespace MFCUtil;

// Works out the next value and its text, lets ValidateCellText accept the text, and then stores
// it. Rows that cannot be edited and items that are neither enumerations nor integers are left as
// they are. The direction counts for integers only.
void CPropertyList::StepValue(int row, bool up)
{
    const int column = GetValueColumn();
    CItemType* type = GetEditType(row, column);
    CItem* item = GetCellItem(row, column);
    if (!type || !item)
        return;
    int32_t value = 0;
    Util::String text;
    if (item->AsEnum()) {
        const auto* choices = dynamic_cast<const CEnumItemType*>(type);
        const CEnumItemType::ChoiceList list = choices ? choices->GetChoiceList() : nullptr;
        if (!list || list->empty())
            return;
        // The stored value, which the item reads as its first choice when
        // the choices (of a dynamic type) no longer hold it.
        const long stored = std::strtol(item->GetRawText().c_str(), nullptr, 10);
        const int count = static_cast<int>(list->size());
        // The search compares stored numbers, not texts, and stays at -1 when no choice has the
        // number.
        int index = -1;
        for (int at = 0; at < count && index == -1; ++at) {
            if ((*list)[static_cast<std::size_t>(at)].second == stored)
                index = at;
        }
        // The modulo wraps the last choice round to the first: of three choices, index 2 leads to
        // (2 + 1) % 3 = 0. An unmatched -1 leads to 0 as well.
        const auto& next = (*list)[static_cast<std::size_t>((index + 1) % count)];
        value = next.second;
        text = next.first;
    } else if (item->AsInteger()) {
        const auto* integer = dynamic_cast<const CIntegerItemType*>(type);
        if (!integer)
            return;
        // When the type refuses the step, the value stays and a beep tells the user.
        if (!integer->Step(item->GetValue(), up, value)) {
            MessageBeep();
            return;
        }
        text = integer->Format(value);
    } else {
        return;
    }
    // Validation may ask the user or change other products, and a refusal has to leave the item
    // untouched, so it precedes the storing.
    if (!ValidateCellText(row, column, text))
        return;
    item->SetValue(value);
    // Called for what follows a change, the product update and the refresh; the text itself is
    // stored only if the item does not already read the same.
    SetCellText(row, column, text);
    InvalidateRow(row);
}

void CPropertyList::keyPressEvent(QKeyEvent* event)
{
    const int row = GetSelectedRow();
    if (row != -1) {
        const bool control = event->modifiers() & Qt::ControlModifier;
        switch (event->key()) {
        case Qt::Key_Space:
            // With check images shown, Space is left to the base list.
            if (!AreCheckImagesShown()) {
                StepValue(row, true);
                return;
            }
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (control) {
                StepValue(row, event->key() == Qt::Key_Up);
                return;
            }
            break;
        case Qt::Key_F2:
            // F2 edits the first editable cell to the right of the name. The inner break leaves
            // only this loop, so the key still reaches the base class.
            for (int column = 1; column < GetColumnCount(); ++column) {
                if (CanEditCell(row, column)) {
                    EditCell(row, column);
                    break;
                }
            }
            break;
        default: break;
        }
    }
    CTListCtrlBase::keyPressEvent(event);
}

void CPropertyList::mousePressEvent(QMouseEvent* event)
{
    CTListCtrlBase::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const int row = HitTestRow(point.x(), point.y());
    // Stepping by mouse is limited to lists with just the name and value columns.
    if (row == -1 || GetColumnCount() != 2)
        return;
    const QRect bounds = GetCellRect(row, -1);
    steppingRow = row;
    // The upper half of the row steps up and the lower half down. For a row from 40 to 59 the
    // middle is 49, so a press at 45 goes up and one at 55 goes down.
    steppingUp = point.y() < (bounds.top() + bounds.bottom()) / 2;
    StepValue(row, steppingUp);
    // The type is asked for after the step, because the step may have rebuilt the rows.
    CItemType* type = GetEditType(row, GetValueColumn());
    StopRepeat();
    // The exact type is compared, so types derived from CIntegerItemType and enumerations step
    // once per press and do not repeat.
    if (type && typeid(*type) == typeid(CIntegerItemType))
        repeatTimer = startTimer(REPEAT_MS);
}

void CPropertyList::mouseReleaseEvent(QMouseEvent* event)
{
    steppingRow = -1;
    StopRepeat();
    CTListCtrlBase::mouseReleaseEvent(event);
}

void CPropertyList::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != repeatTimer || repeatTimer == 0) {
        CTListCtrlBase::timerEvent(event);
        return;
    }
    // A step can open a message box, which keeps handling events; a tick that arrives meanwhile is
    // dropped.
    if (ticksRunning > 0)
        return;
    ++ticksRunning;
    // The timer is stopped for the length of the step and started anew afterwards, so slow steps
    // do not pile up.
    StopRepeat();
    // When the button was released during a step, steppingRow is -1 and the timer is not started
    // again.
    if (steppingRow != -1) {
        StepValue(steppingRow, steppingUp);
        repeatTimer = startTimer(REPEAT_MS);
        // Painting at once shows each value while the button is still held.
        viewport()->repaint();
    }
    --ticksRunning;
}

void CPropertyList::StopRepeat()
{
    if (repeatTimer != 0)
        killTimer(repeatTimer);
    repeatTimer = 0;
}

void CPropertyList::BuildItemMenu(QMenu& menu, int row, int& column)
{
    // The column is passed by reference, so ShowItemMenu acts on the same cell as the entries
    // built here.
    if (column == 0 && GetColumnCount() == 2 && !CanEditCell(row, 0))
        column = GetValueColumn();
    CItem* item = row == -1 ? nullptr : GetCellItem(row, column);
    // A plain folder has no value and gets no entries; an optional folder has one.
    if (!item || (item->IsFolder() && !item->AsOptionalFolder()))
        return;
    const bool editable = CanEditCell(row, column);
    const Util::String defaultText = item->GetDefaultText();
    CItemType* type = item->GetType();
    // Reverting is offered only when the type accepts the default text. Folders of source keys are
    // left out, as they are in the tree's revert.
    if (editable && type && type->IsValidText(defaultText, nullptr) && !IsSourceKeyFolder(item)) {
        Util::String shown = defaultText;
        // A menu takes a single ampersand as a shortcut mark, so a default of "A&B" is written as
        // "A&&B".
        shown.ReplaceAll("&", "&&");
        QAction* revert = menu.addAction(ToQString(Util::String::Format("Re&vert to Default [%s]", shown.c_str())));
        revert->setData(ID_REVERT);
        revert->setEnabled(GetCellText(row, column) != defaultText);
    }
    QAction* edit = menu.addAction(QStringLiteral("&Edit"));
    edit->setData(ID_EDIT);
    edit->setEnabled(editable);
}

int CPropertyList::ShowItemMenu(int x, int y, int row, int column, QMenu* menu)
{
    BuildItemMenu(*menu, row, column);
    KeepMenuStates(*menu);
    const int command = ShowContextMenu(menu, QPoint(x, y));
    CItem* item = row == -1 ? nullptr : GetCellItem(row, column);
    if (!item)
        return command;
    // The cell is checked again because its state may have changed while the menu was open.
    if (command == ID_EDIT && CanEditCell(row, column)) {
        SelectRow(row);
        EditCell(row, column);
    } else if (command == ID_REVERT && CanEditCell(row, column)) {
        // The text is read first and handed to SetCellText, which brings the products and the rows
        // up to date after the item has been restored.
        const Util::String defaultText = item->GetDefaultText();
        item->RestoreDefault();
        SetCellText(row, column, defaultText);
        InvalidateRow(row);
    }
    return command;
}
