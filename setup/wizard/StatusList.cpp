/*
 * Shows one component's record as a table with a fixed set of rows, a property name beside its
 * value. The rows are added once, with no data of their own, and the cell texts are worked out
 * from the record each time they are asked for. SetRecord therefore only has to swap the pointer
 * and refresh. The record is not owned, so it must outlive its display or be replaced first.
 */
#include "setup/wizard/StatusList.h"

#include "setup/engine/InstallInfo.h"

namespace {

// PROPERTY_ROWS is the row count, so a new property goes before it and needs a name and a case in
// GetCellText.
enum : int { ROW_INSTALLED, ROW_AVAILABLE, ROW_DOWNLOAD, ROW_SIZE, PROPERTY_ROWS };

const Util::Version zeroVersion(0, 0, 0, 0);

}  // namespace

CStatusList::CStatusList(QWidget* parent) : MFCUtil::CListCtrlBase(parent)
{
    InsertColumn(0, "Property");
    InsertColumn(1, "Value");
    for (int row = 0; row < PROPERTY_ROWS; ++row)
        AddItem(nullptr);
    InitList();
}

void CStatusList::SetRecord(const CInstallInfo* shown)
{
    record = shown;
    Refresh();
}

Util::String CStatusList::GetCellText(int row, int column)
{
    static const char* const names[PROPERTY_ROWS] = {"Installed Version", "Available Version", "Download", "Size"};
    if (row < 0 || row >= PROPERTY_ROWS)
        return {};
    if (column == 0)
        return names[row];
    // With no record the names still show and the values stay blank.
    if (!record)
        return {};
    switch (row) {
    case ROW_INSTALLED:
        return record->installedVersion == zeroVersion ? Util::String("None") : record->installedVersion.ToString(true);
    case ROW_AVAILABLE:
        return record->version == zeroVersion ? Util::String() : record->version.ToString(true);
    case ROW_DOWNLOAD:
        return record->IsLocal() ? Util::String("Not required") : Setup::SizeText(record->KnownDownloadSize());
    default:
        return Setup::SizeText(record->KnownInstalledSize());
    }
}

int CStatusList::GetItemIconId(int)
{
    return 0;
}

bool CStatusList::IsCellDisabled(int, int)
{
    return false;
}

#include "moc_StatusList.cpp"
