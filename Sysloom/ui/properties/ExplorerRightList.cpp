/*
 * Maps a fixed set of item fields onto a changing set of list columns. Each field has a pointer to
 * a bool held by ProgramSettings, and the fields whose bool is true become the columns, in field
 * order. Column numbers are turned back into fields by counting those bools, so a changed switch
 * has to be followed by RebuildColumns or headings and cells no longer agree. Cell text comes from
 * the row's item and the field found this way.
 */
#include "ui/properties/ExplorerRightList.h"

#include "model/items/BinaryItemType.h"
#include "model/items/EnumItemType.h"
#include "model/items/FolderItem.h"
#include "model/items/StringItemType.h"
#include "ui/properties/MenuStates.h"
#include "uiframework/core/Text.h"
#include "model/products/ProgramSettings.h"

#include <QMenu>

using namespace MFCUtil;

namespace {

// The order must match the Field enum, which indexes this table. The texts serve as headings and
// menu entries and also look up the switches in ProgramSettings, so rewording one changes that
// lookup too.
constexpr const char* fieldNames[] = {"Number",       "Property",     "Value",   "Description",
                                      "Type",         "Raw Value",    "Byte Address", "Word Address",
                                      "Initial",      "Default",      "Memory Address"};

// Folders and items without a type give an empty text. Enum types are kept out of the integer
// branch and show their name without limits; an integer type "Level" from 0 to 7 gives "Level
// [min=0 max=7]".
Util::String TypeText(CItem& item)
{
    CItemType* type = item.GetType();
    if (item.IsFolder() || !type)
        return Util::String();
    Util::String text = type->GetName();
    if (const auto* textType = dynamic_cast<const CStringItemType*>(type))
        text += Util::String::Format(" [maxl=%d]", textType->GetMaxLength());
    else if (const auto* binary = dynamic_cast<const CBinaryItemType*>(type))
        text += Util::String::Format(" [len=%d]", binary->GetLength());
    else if (const auto* integer = dynamic_cast<const CIntegerItemType*>(type);
             integer && !dynamic_cast<const CEnumItemType*>(type))
        text += Util::String::Format(" [min=%d max=%d]", integer->GetMinimum(), integer->GetMaximum());
    return text;
}

// Adds the byte offset of the item's first address to the start of the image buffer. An item
// without addresses gives the start itself; a missing or empty image gives zero.
Util::String MemoryAddress(const CItem& item)
{
    const Util::Buffer* image = item.GetImage();
    if (!image || image->empty())
        return "0x00000000";
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(image->data());
    const std::uintptr_t offset = item.GetAddressCount() > 0 ? static_cast<std::uintptr_t>(item.GetAddress(0).byte) : 0;
    return Util::String::Format("0x%08llx", static_cast<unsigned long long>(base + offset));
}

}  // namespace

CExplorerRightList::CExplorerRightList(QWidget* parent) : CPropertyList(true, true, parent)
{
    // Number, Property and Value pass true as the second argument, the other fields false. The
    // pointers must be set before RebuildColumns reads through them.
    for (int field = 0; field < FIELD_COUNT; ++field)
        switches[static_cast<std::size_t>(field)] =
            &ProgramSettings::ExplorerColumns.At(fieldNames[field], field <= VALUE);
    RebuildColumns();
}

const char* CExplorerRightList::GetFieldName(int field)
{
    return field >= 0 && field < FIELD_COUNT ? fieldNames[field] : "";
}

bool CExplorerRightList::IsColumnVisible(int index) const
{
    return index >= 0 && index < FIELD_COUNT && *switches[static_cast<std::size_t>(index)];
}

void CExplorerRightList::SetColumnVisible(int index, bool on)
{
    if (index < 0 || index >= FIELD_COUNT || IsColumnVisible(index) == on)
        return;
    *switches[static_cast<std::size_t>(index)] = on;
    RebuildColumns();
    Refresh();
}

void CExplorerRightList::RebuildColumns()
{
    DeleteAll();
    int column = 0;
    for (int field = 0; field < FIELD_COUNT; ++field) {
        if (IsColumnVisible(field))
            InsertColumn(column++, fieldNames[field], LVCFMT_LEFT);
    }
}

// Counts down over the visible fields; the && keeps hidden ones from using up a count. With
// Property, Value and Type shown, column 2 drops to 1 at Property, to 0 at Value, and matches at
// Type.
int CExplorerRightList::GetColumnField(int column) const
{
    for (int field = 0; field < FIELD_COUNT; ++field) {
        if (IsColumnVisible(field) && column-- == 0)
            return field;
    }
    return -1;
}

// The position moves with the Number column: Value is column 2 when Number and Property precede
// it, 1 when Number is hidden.
int CExplorerRightList::GetValueColumn()
{
    for (int column = 0; column < GetColumnCount(); ++column) {
        if (GetColumnField(column) == VALUE)
            return column;
    }
    return -1;
}

void CExplorerRightList::SetFolder(CItem* newFolder)
{
    if (newFolder != GetFolder()) {
        // The Number column follows the folder, and this writes the shared setting itself. A null
        // folder or one that is no folder item switches it off.
        CFolderItem* asFolder = newFolder ? newFolder->AsFolder() : nullptr;
        *switches[NUMBER] = asFolder && asFolder->GetShowIndex();
        RebuildColumns();
    }
    CPropertyList::SetFolder(newFolder);
}

CItemType* CExplorerRightList::GetEditType(int row, int column)
{
    CItem* item = GetCellItem(row, column);
    // A plain folder has no value to edit; an optional folder does, and goes on to the base class.
    if (item && item->IsFolder() && !item->AsOptionalFolder())
        return nullptr;
    return CPropertyList::GetEditType(row, column);
}

bool CExplorerRightList::IsCellDisabled(int row, int column)
{
    return column == GetValueColumn() && !CanEditCell(row, column);
}

Util::String CExplorerRightList::GetCellText(int row, int column)
{
    return GetFieldText(row, GetColumnField(column));
}

// Works in absolute bits, so one calculation serves both unit sizes. Byte 3, bit 2, length 10
// covers bits 26 to 35: in bytes " 0x0003.02 .. 0x0004.03 [10 bits]", in words " 0x0001.10 ..
// 0x0002.03 [10 bits]". The unit is hexadecimal, the bit decimal.
Util::String CExplorerRightList::FormatAddresses(const CItem& item, int unitBits)
{
    Util::String text;
    int total = 0;
    for (int index = 0; index < item.GetAddressCount(); ++index) {
        const CItem::Address address = item.GetAddress(index);
        const long long first = static_cast<long long>(address.byte) * 8 + address.bit;
        const long long last = first + address.length - 1;
        text += index == 0 ? " " : ",";
        if (address.length == 1)
            text += Util::String::Format("0x%04llx.%02lld", first / unitBits, first % unitBits);
        else
            text += Util::String::Format("0x%04llx.%02lld .. 0x%04llx.%02lld", first / unitBits, first % unitBits,
                                         last / unitBits, last % unitBits);
        total += address.length;
    }
    if (item.GetAddressCount() > 0 && total >= 2)
        text += Util::String::Format(" [%d bits]", total);
    return text;
}

Util::String CExplorerRightList::GetFieldText(int row, int field)
{
    CItem* item = GetCellItem(row, 0);
    if (!item)
        return Util::String();
    switch (field) {
    case NUMBER: return Util::String::Format("%2d", row + 1);
    case PROPERTY: return item->IsModified() ? item->GetName() + "*" : item->GetName();
    case VALUE: return item->GetText();
    case DESCRIPTION: return item->GetDescription();
    case TYPE: return TypeText(*item);
    case RAW_VALUE: return item->GetRawText();
    case BYTE_ADDRESS: return FormatAddresses(*item, 8);
    case WORD_ADDRESS: return FormatAddresses(*item, 16);
    case INITIAL: return item->GetRevertText();
    case DEFAULT: return item->GetDefaultText();
    case MEMORY_ADDRESS: return MemoryAddress(*item);
    default: return Util::String();
    }
}

void CExplorerRightList::BuildItemMenu(QMenu& menu, int, int&)
{
    // Number, Property and Value are not offered here. The field number stored as data is what
    // ShowItemMenu expects back as the command.
    for (int field = DESCRIPTION; field < FIELD_COUNT; ++field) {
        QAction* entry = menu.addAction(ToQString(fieldNames[field]));
        entry->setData(field);
        entry->setCheckable(true);
        entry->setChecked(IsColumnVisible(field));
    }
}

int CExplorerRightList::ShowItemMenu(int x, int y, int row, int column, QMenu* menu)
{
    BuildItemMenu(*menu, row, column);
    KeepMenuStates(*menu);
    const int command = ShowContextMenu(menu, QPoint(x, y));
    // Commands outside this range belong to other entries of the menu and are just returned to the
    // caller.
    if (command >= DESCRIPTION && command < FIELD_COUNT)
        SetColumnVisible(command, !IsColumnVisible(command));
    return command;
}

#include "moc_ExplorerRightList.cpp"
