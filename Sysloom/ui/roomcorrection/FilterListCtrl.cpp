/*
 * Lists a profile's filters in rows that carry the filter pointers, so cell text is formatted from
 * a filter's present values when asked for. The constructor only stores the profile; SetProfile
 * fills the rows. Row selection and the Delete key are handed to the editor if there is one.
 */
#include "ui/roomcorrection/FilterListCtrl.h"

#include "roomcorrection/Biquad.h"
#include "roomcorrection/Layout.h"
#include "roomcorrection/Profile.h"
#include "ui/roomcorrection/EditFiltersDialog.h"
#include "ui/roomcorrection/RoomCorrectionImages.h"

#include <QKeyEvent>

namespace Tulme {

namespace {

// An entry's position is its column number in GetCellText, so both must keep the same order.
constexpr const char* columnNames[] = {
    "Centre freq. (Hz)",        "Gain (dB)", "Filter bandwidth (Hz)", "Room mode bandwidth (Hz)",
    "Equalised bandwidth (Hz)", "RT60 (s)",  "Target RT60 (s)",       "Channels",
};

}  // namespace

CFilterListCtrl::CFilterListCtrl(CProfile* profile, CEditFiltersDialog* editor, QWidget* parent)
    : CTListCtrlBase<CBiquad>(parent), profile(profile), editor(editor)
{
    SetEmptyText("No filters are present.");
    RegisterRoomCorrectionImages();
}

void CFilterListCtrl::InsertColumns()
{
    for (const char* name : columnNames)
        InsertColumn(GetColumnCount(), name, LVCFMT_LEFT);
}

void CFilterListCtrl::SetProfile(CProfile* newProfile)
{
    profile = newProfile;
    std::vector<void*> rows;
    if (profile)
        for (int i = 0; i < profile->GetBiquadCount(); ++i)
            rows.push_back(profile->GetBiquad(i));
    // A null profile arrives here with no rows, which empties the list.
    ReplaceRows(rows);
}

int CFilterListCtrl::FindRow(const CBiquad* filter) const
{
    // Compares addresses, so two filters with equal values remain distinct.
    for (int row = 0; row < GetRowCount(); ++row)
        if (GetItemObject(row) == filter)
            return row;
    return -1;
}

Util::String CFilterListCtrl::GetCellText(int row, int column)
{
    const CBiquad* filter = GetItemObject(row);
    if (!filter)
        return {};
    switch (column) {
    case 0: return Util::String::Format("%d", filter->Fc);
    case 1: return Util::String::Format("%.1f", filter->G);
    case 2: return Util::String::Format("%.1f", filter->Fp);
    case 3: return Util::String::Format("%.1f", filter->Fr);
    case 4: return Util::String::Format("%.1f", filter->Fe);
    case 5: return Util::String::Format("%.3f", filter->RT60);
    case 6: return Util::String::Format("%.3f", filter->TRT60);
    case 7: {
        const CLayout& layout = CLayout::At(profile ? profile->GetLayout() : -1);
        Util::String names;
        for (int k = 0; k < CLayout::channelCount; ++k) {
            // A channel is named only when the layout has it and the filter's bit is set: mask 5
            // names channels 0 and 2 if both exist in the layout.
            if (!layout.HasChannel(k) || !((filter->channels >> k) & 1u))
                continue;
            if (!names.empty())
                names += ", ";
            names += layout.GetChannelShortName(k);
        }
        return names;
    }
    default: return {};
    }
}

int CFilterListCtrl::GetItemIconId(int /*row*/)
{
    return IDB_CORRECTION;
}

void CFilterListCtrl::OnSelectRow(int row)
{
    if (editor)
        editor->SelectFilter(GetItemObject(row));
}

void CFilterListCtrl::keyPressEvent(QKeyEvent* event)
{
    // With an editor, Delete is used up here; without one it goes to the base class like other
    // keys.
    if (event->key() == Qt::Key_Delete && editor) {
        editor->OnCommand(ID_DELETE);
        return;
    }
    CTListCtrlBase<CBiquad>::keyPressEvent(event);
}

}  // namespace Tulme

#include "moc_FilterListCtrl.cpp"
