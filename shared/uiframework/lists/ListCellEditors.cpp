// The list base's ready-made cell editors.

#include "uiframework/lists/CellEditors.h"
#include "uiframework/lists/ListCtrlBase.h"

#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <algorithm>

namespace MFCUtil {

namespace {

// Wide enough for hours, minutes and seconds with their spins: a narrower
// cell's editor reaches beyond it to the right.
QRect WidenedForTime(QRect rectangle)
{
    rectangle.setWidth(std::max(rectangle.width(), DialogUnitsToPixelsX(120)));
    return rectangle;
}

template <class Editor>
Editor* StartEditor(CListCtrlBase& list, Editor* editor, int row, int column)
{
    SetControlId(editor, list.GetUnusedControlId());
    list.BeginCellEdit(editor, row, column);
    return editor;
}

}  // namespace

CEditCellEdit* CListCtrlBase::EditCellAsText(int row, int column)
{
    return StartEditor(*this, new CEditCellEdit(viewport(), GetCellRect(row, column)), row, column);
}

CIntCellEdit* CListCtrlBase::EditCellAsInteger(int row, int column)
{
    return StartEditor(*this, new CIntCellEdit(viewport(), GetCellRect(row, column)), row, column);
}

CTimeCellEdit* CListCtrlBase::EditCellAsTime(int row, int column)
{
    return StartEditor(*this, new CTimeCellEdit(viewport(), WidenedForTime(GetCellRect(row, column))), row, column);
}

CSMPTECellEdit* CListCtrlBase::EditCellAsTimecode(int row, int column)
{
    auto* editor = new CSMPTECellEdit(viewport(), WidenedForTime(GetCellRect(row, column)));
    editor->ShowUnitLabel(false);
    return StartEditor(*this, editor, row, column);
}

CComboCellEdit* CListCtrlBase::EditCellAsChoice(int row, int column, const NameValueArray& choices)
{
    const Util::String cellText = GetCellText(row, column);
    auto* editor = StartEditor(*this, new CComboCellEdit(viewport(), GetCellRect(row, column)), row, column);
    editor->AddChoices(choices);
    // The last of equal names stays selected; a combo box would select its
    // first entry by itself.
    int selected = -1;
    for (size_t index = 0; index < choices.size(); ++index) {
        if (choices[index].name == cellText)
            selected = static_cast<int>(index);
    }
    editor->setCurrentIndex(selected);
    return editor;
}

bool CListCtrlBase::IsCellEditActive()
{
    const CCellEdit* editor = GetCurrentCellEdit();
    return editor && editor->IsActive();
}

}  // namespace MFCUtil
