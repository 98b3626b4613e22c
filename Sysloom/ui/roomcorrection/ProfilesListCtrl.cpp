#include "ui/roomcorrection/ProfilesListCtrl.h"

#include "roomcorrection/Layout.h"
#include "roomcorrection/Profile.h"
#include "ui/roomcorrection/MenuChoice.h"
#include "ui/roomcorrection/RoomCorrectionImages.h"
#include "uiframework/app/Menus.h"
#include "uiframework/core/Text.h"
#include "uiframework/dialogs/SystemMessageBox.h"
#include "uiframework/lists/TextCellEdit.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace Tulme {

using namespace MFCUtil;


CProfilesListCtrl::CProfilesListCtrl(QWidget* parent) : CTListCtrlBase<CProfile>(parent)
{
    SetEmptyText("No profiles are present. Click Start... to perform measurements, build correction files and a "
                 "profile that will be stored to the product. Alternatively, right-click to create a profile "
                 "manually.");
    RegisterRoomCorrectionImages();
}

void CProfilesListCtrl::InsertColumns()
{
    for (const char* heading : {"Profile name", "Layout", "Filters", "Available"})
        InsertColumn(GetColumnCount(), heading);
}

void CProfilesListCtrl::Refresh()
{
    std::vector<void*> rows;
    for (int i = 0; i < CProfile::GetCount(); ++i)
        rows.push_back(CProfile::GetAt(i));
    ReplaceRows(rows);
    SortByColumn(-1, SORT_TEXT);
}

Util::String CProfilesListCtrl::GetCellText(int row, int column)
{
    const CProfile* profile = GetItemObject(row);
    if (!profile)
        return {};
    switch (column) {
    case 0: return profile->GetName();
    case 1: return CLayout::At(profile->GetLayout()).GetName();
    case 2: return Util::String::Format("%d", profile->GetTotalFilterCount());
    case 3:
        return Util::String::Format("%d", CLayout::At(profile->GetLayout()).GetMaxFilters() -
                                              profile->GetTotalFilterCount());
    default: return {};
    }
}

int CProfilesListCtrl::GetItemIconId(int /*row*/)
{
    return IDB_CORRECTION;
}

bool CProfilesListCtrl::CanEditCell(int /*row*/, int column)
{
    return column == 0;
}

void CProfilesListCtrl::EditCell(int /*row*/, int /*column*/)
{
    // Names are edited on the page's Rename command, not by a click.
}

void CProfilesListCtrl::BeginRename(int row)
{
    if (row < 0 || row >= GetRowCount())
        return;
    if (CEditCellEdit* editor = EditCellAsText(row, 0))
        editor->setMaxLength(maxNameLength);
}

bool CProfilesListCtrl::ValidateCellText(int row, int column, const Util::String& text)
{
    const CProfile* profile = GetItemObject(row);
    if (!profile || column != 0 || text.empty())
        return true;
    for (int i = 0; i < CProfile::GetCount(); ++i) {
        if (CProfile::GetAt(i) != profile && CProfile::GetAt(i)->GetName() == text) {
            // Another profile has that name: on OK the edit starts again on
            // the same row; on Cancel the profile keeps its name.
            const QString question =
                QStringLiteral("The profile name \"%1\" is already in use.\nPlease choose a unique name.")
                    .arg(ToQString(text));
            if (ShowMessageBox(question, QString(), MB_OKCANCEL | MB_ICONEXCLAMATION, this) == IDOK) {
                QPointer<CProfilesListCtrl> self(this);
                QTimer::singleShot(0, this, [self, row] {
                    if (self)
                        self->BeginRename(row);
                });
            }
            return false;
        }
    }
    return true;
}

void CProfilesListCtrl::SetCellText(int row, int column, const Util::String& text)
{
    if (CProfile* profile = GetItemObject(row); profile && column == 0 && !text.empty())
        profile->SetName(text);
}

void CProfilesListCtrl::keyPressEvent(QKeyEvent* event)
{
    if (GetSelectedRow() >= 0 && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_F2)) {
        emit Command(event->key() == Qt::Key_Delete ? ID_DELETE : ID_RENAME);
        return;
    }
    CTListCtrlBase<CProfile>::keyPressEvent(event);
}

void CProfilesListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    int row = -1;
    int column = -1;
    const QPoint point = event->position().toPoint();
    if (HitTestCell(point.x(), point.y(), row, column)) {
        SelectRow(row);
        emit Command(ID_EDIT);
    }
    CTListCtrlBase<CProfile>::mouseDoubleClickEvent(event);
}

int CProfilesListCtrl::ShowItemMenu(int x, int y, int row, int /*column*/, QMenu* /*menu*/)
{
    QMenu items;
    const unsigned roomLeft = GetRowCount() > maxRows - 1 ? MF_GRAYED : MF_STRING;
    AppendMenuItem(&items, roomLeft, ID_NEW, QStringLiteral("&New"), IDB_ADD);
    AppendMenuItem(&items, GetRowCount() == 0 ? MF_GRAYED : MF_STRING, ID_STORE, QStringLiteral("&Store"));
    if (const CProfile* profile = GetItemObject(row)) {
        AppendMenuSeparator(&items);
        AppendMenuItem(&items, MF_STRING, ID_RENAME, QStringLiteral("&Rename"));
        AppendMenuItem(&items, roomLeft, ID_COPY, QStringLiteral("&Copy"));
        AppendMenuItem(&items, MF_STRING, ID_DELETE, QStringLiteral("&Delete"), IDB_DELETE);
        AppendMenuItem(&items, MF_STRING, ID_EDIT, QStringLiteral("&Edit..."));
        AppendMenuItem(&items, profile->GetEditor() ? MF_GRAYED : MF_STRING, ID_BUILD, QStringLiteral("&Build..."));
    }
    AppendSortEntries(items);
    const int command = OfferedCommand(items, ShowContextMenu(&items, QPoint(x, y)));
    if (!HandleSortCommand(command) && command != 0)
        emit Command(command);
    return command;
}

}  // namespace Tulme

#include "moc_ProfilesListCtrl.cpp"
