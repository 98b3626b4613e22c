/*
 * Lists the connected speakers and subwoofers with the order in which they are calibrated and
 * their output settings. OnCreate sets up the columns, some of them only if the first output has
 * such a setting, and Refresh fills the rows with pointers to the speakers. Text, editing and
 * disabling then all start from the row's speaker and look up its output item through GetCellItem,
 * so no setting is stored in the list.
 */
#include "ui/editors/SpeakerCalibrationList.h"

#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/system/Speaker.h"
#include "model/products/ProductType.h"
#include "model/system/SpeakerPositions.h"

#include <array>

namespace {

// Front left, the heights, front centre, then round to the right.
constexpr std::array<int, 10> kCalibrationPositions{7, 8, 9, 0, 1, 2, 3, 4, 5, 6};

CItem* FirstOutputFolder()
{
    // Each step passes a null on, so a system without a product or without outputs gives null, and
    // OnCreate then leaves out the optional columns.
    const CProduct* controller = GetFirstProduct();
    CItem* root = controller ? controller->GetRootItem() : nullptr;
    CItem* outputs = root ? root->Find("Outputs") : nullptr;
    return outputs ? outputs->GetFolder(0) : nullptr;
}

}  // namespace

CSpeakerCalibrationList::CSpeakerCalibrationList(QWidget* parent) : CPropertyList(false, false, parent)
{
    SetEmptyText("No speakers are currently connected to the surround processor. You can add speakers on the "
                 "products page.");
}

void CSpeakerCalibrationList::OnCreate()
{
    SetNoSortHeader(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    SetGridLines(true);
    DeleteAll();
    // The rest move down after each deletion, so deleting column 0 repeatedly removes them all.
    // Without this, a second OnCreate would add the columns twice.
    while (GetColumnCount() > 0)
        DeleteColumn(0);
    int column = 0;
    orderColumn = column++;
    speakerColumn = column++;
    distanceColumn = column++;
    levelColumn = column++;
    InsertColumn(orderColumn, "Calibration Order");
    InsertColumn(speakerColumn, "Speaker");
    InsertColumn(distanceColumn, "Distance");
    InsertColumn(levelColumn, "Level");
    // The first output folder decides for the whole list. Phase takes column 4 if it is present,
    // and Size then gets 5; without Phase, Size moves up to 4.
    CItem* first = FirstOutputFolder();
    if (first && first->Find("Phase")) {
        phaseColumn = column++;
        InsertColumn(phaseColumn, "Phase");
    }
    if (first && first->Find("Size")) {
        sizeColumn = column++;
        InsertColumn(sizeColumn, "Size");
    }
    // An existing sort choice is kept; the calibration order applies only when no sort column is
    // set.
    if (GetSortColumn() == -1)
        SortByColumn(orderColumn, SORT_TEXT);
}

void CSpeakerCalibrationList::Refresh()
{
    // Without products the rows stay as they are.
    if (SystemProducts().empty())
        return;
    std::vector<void*> rows;
    // The first pass collects the speakers and the second the subwoofers. Positions without one
    // are skipped, so the list has no empty rows.
    for (int column = 0; column < 2; ++column)
        for (int position = 0; position < kSpeakerPositionCount; ++position)
            if (CSpeaker* speaker = column ? CSpeaker::GetSubwooferAt(position) : CSpeaker::GetSpeakerAt(position))
                rows.push_back(speaker);
    ReplaceRows(rows);
    AutoSizeColumns(false);
    // ReplaceRows delivers the speakers in position order, so the chosen sorting has to be applied
    // again.
    SortAgain();
}

CSpeaker* CSpeakerCalibrationList::GetSpeaker(int row) const
{
    return static_cast<CSpeaker*>(CListCtrlBase::GetItemObject(row));
}

int CSpeakerCalibrationList::CalibrationOrder(const CSpeaker& speaker)
{
    int place = 0;
    // Places are counted over occupied positions only, speakers before subwoofers. With speakers
    // at 7, 0 and 1 and one subwoofer, position 7 is 1, position 0 is 2, position 1 is 3 and the
    // subwoofer is 4. The count is made afresh for each call, so later numbers close up when a
    // speaker goes.
    for (int column = 0; column < 2; ++column)
        for (int position : kCalibrationPositions) {
            const CSpeaker* here = column ? CSpeaker::GetSubwooferAt(position) : CSpeaker::GetSpeakerAt(position);
            if (!here)
                continue;
            ++place;
            if (here == &speaker)
                return place;
        }
    // Zero means the speaker is at none of the positions searched.
    return 0;
}

CItem* CSpeakerCalibrationList::GetCellItem(int row, int column)
{
    const CSpeaker* speaker = GetSpeaker(row);
    CItem* folder = speaker ? speaker->GetOutputItem() : nullptr;
    if (!folder || column < 0)
        return nullptr;
    if (column == orderColumn)
        return folder;
    if (column == distanceColumn)
        return folder->Find("Distance");
    if (column == delayColumn)
        return folder->Find("Delay");
    if (column == phaseColumn)
        return folder->Find("Phase");
    if (column == sizeColumn)
        return folder->Find("Size");
    if (column == levelColumn) {
        // Outputs without a "Level" item show and edit their "Gain" in the same column.
        CItem* level = folder->Find("Level");
        return level ? level : folder->Find("Gain");
    }
    return nullptr;
}

Util::String CSpeakerCalibrationList::GetCellText(int row, int column)
{
    const CSpeaker* speaker = GetSpeaker(row);
    if (!speaker)
        return {};
    // Tested before the item is read, because the output may well have a size item that does not
    // apply to this speaker. GetEditType makes the same test, so "n/a" cannot be edited.
    if (column == sizeColumn && !speaker->NeedsCrossover())
        return "n/a";
    if (column == speakerColumn) {
        const int position = speaker->GetPosition();
        // A position outside the code table gives empty brackets after the product name instead of
        // reading past the table.
        return Util::String::Format("%s [%s]", CProductType::GetName(speaker->GetProductType()).c_str(),
                                    position >= 0 && position < kPositionCount ? SpeakerPositionCodes[position] : "");
    }
    if (column == orderColumn)
        return Util::String::Format("%d", CalibrationOrder(*speaker));
    const CItem* item = GetCellItem(row, column);
    return item ? item->GetText() : Util::String();
}

CItemType* CSpeakerCalibrationList::GetEditType(int row, int column)
{
    const CSpeaker* speaker = GetSpeaker(row);
    // A null type means the cell cannot be edited. IsCellDisabled relies on this, so a column
    // excluded here is also shown as disabled.
    if (!speaker || column == orderColumn || column == delayColumn || column == speakerColumn)
        return nullptr;
    if (column == sizeColumn && !speaker->NeedsCrossover())
        return nullptr;
    CItem* item = GetCellItem(row, column);
    return item ? item->GetType() : nullptr;
}

bool CSpeakerCalibrationList::IsCellDisabled(int row, int column)
{
    return GetEditType(row, column) == nullptr;
}

int CSpeakerCalibrationList::GetItemIconId(int row)
{
    const CSpeaker* speaker = GetSpeaker(row);
    CItem* folder = speaker ? speaker->GetOutputItem() : nullptr;
    if (!folder)
        return IDB_LOUDSPEAKER;
    const CProduct* controller = GetFirstProduct();
    bool subwoofer = false;
    // The two controller families mark a subwoofer differently: one by the index of the output
    // folder, the other by a nonzero "Sub" item. Where that item is missing, the loudspeaker icon
    // is used.
    if (controller && controller->IsFalvoFamily()) {
        subwoofer = folder->GetFolderIndex() == 3;
    } else {
        const CItem* sub = folder->Find("Sub");
        subwoofer = sub && sub->GetValue() != 0;
    }
    return subwoofer ? IDB_SUBWOOFER : IDB_LOUDSPEAKER;
}

QIcon CSpeakerCalibrationList::GetItemIcon(int row)
{
    return CListCtrlBase::GetItemIcon(row);
}

#include "moc_SpeakerCalibrationList.cpp"
