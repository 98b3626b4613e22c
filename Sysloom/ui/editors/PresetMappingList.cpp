/*
 * Fills a table whose rows are source keys rather than items and whose cells are resolved to items
 * each time they are needed. Refresh stores each key in use as a row object; GetRowSource turns it
 * back into a key, and GetCellItem leads from key and column to the controller's item. GetEditType
 * joins that item with CanDeliver, and GetCellText follows its answer, so a stream cell that
 * cannot be edited shows no value. OnWndMsg writes an accepted choice back by number.
 * ReleasePreset works on the controller alone and needs no list.
 */
#include "ui/editors/PresetMappingList.h"

#include "model/items/EnumItemType.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/SourceKeys.h"
#include "model/products/SourceTable.h"
#include "model/system/Connection.h"
#include "ui/properties/ItemEditors.h"

#include <cstdint>
#include <cstdlib>

using namespace MFCUtil;

namespace {

// The source folder's item of each stream column.
constexpr const char* kColumnItems[CPresetMappingList::COLUMN_COUNT] = {
    nullptr, "Music2 preset", "Music6 preset", "Movie2 preset", "Movie6 preset"};

// Shifts the key by one so that key 0 does not become a null object: it is stored as 1, and
// GetRowSource takes the 1 off again. The pointer is only a number and must not be dereferenced.
void* KeyRowObject(int key)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(key + 1));
}

}  // namespace

CPresetMappingInfo::CPresetMappingInfo(CPresetMappingList& list, CProduct* controller)
    : CPropertyPageInfo(&list, controller)
{
}

Util::String CPresetMappingInfo::GetTitle() const
{
    return "Preset mapping";
}

Util::String CPresetMappingInfo::GetInfoText() const
{
    return "This page shows the mapping between audio stream types and DSP presets for each source. You can change "
           "an audio stream/preset mapping by clicking it.";
}

CPresetMappingList::CPresetMappingList(QWidget* parent)
    : CPropertyList(false, true, parent), pageInfo(*this, GetController())
{
    // The base class's columns go first, so that the new ones land on indexes 0 to 4, the values
    // of Column by which kColumnItems is read.
    while (GetColumnCount() > 0)
        DeleteColumn(0);
    InsertColumn(SOURCE, "Source");
    InsertColumn(MUSIC2, "2ch Music");
    InsertColumn(MUSIC6, "M/ch Music");
    InsertColumn(MOVIE2, "2ch Movie");
    InsertColumn(MOVIE6, "M/ch Movie");
    SetGridLines(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    SetNoSortHeader(false);
    SetEmptyText("The preset mapping is unavailable because no sources are currently connected to the surround "
                 "processor. You can define and connect sources on the products page.");
}

CPresetMappingList::~CPresetMappingList() = default;

CProduct* CPresetMappingList::GetController()
{
    return GetFirstProduct();
}

void CPresetMappingList::Refresh()
{
    std::vector<void*> rows;
    for (int key = 0; key < kSourceKeyCount; ++key) {
        if (IsSourceInUse(key))
            rows.push_back(KeyRowObject(key));
    }
    // Painting is held back until the rows are sized and sorted, so the steps between do not show.
    setUpdatesEnabled(false);
    ReplaceRows(rows);
    AutoSizeColumns(false);
    SortAgain();
    setUpdatesEnabled(true);
}

int CPresetMappingList::GetRowSource(int row) const
{
    // Calls the CListCtrlBase version by name to get the raw row object. A null object gives -1,
    // for which GetCellItem finds no folder.
    return static_cast<int>(reinterpret_cast<std::intptr_t>(CListCtrlBase::GetItemObject(row))) - 1;
}

CItem* CPresetMappingList::GetCellItem(int row, int column)
{
    CProduct* controller = GetController();
    const int key = GetRowSource(row);
    CItem* folder = controller && key >= 0 ? controller->GetSourceFolder(key) : nullptr;
    // The source column has no item name in kColumnItems, so it and columns out of range answer
    // with the folder itself.
    if (!folder || column <= SOURCE || column >= COLUMN_COUNT)
        return folder;
    return folder->Find(kColumnItems[column]);
}

bool CPresetMappingList::CanDeliver(int key, int column)
{
    if (column <= SOURCE || column >= COLUMN_COUNT)
        return false;
    const bool music = column == MUSIC2 || column == MUSIC6;
    const bool multichannel = column == MUSIC6 || column == MOVIE6;
    // A built-in tuner is settled here, before any wiring is looked at.
    if (const CProduct* source = CProduct::GetPexilKeyProduct(key); source && source->HasTypeFlag(TypeFlags::BuiltInTuner))
        return column == MUSIC2;
    const CProduct* controller = GetController();
    if (!controller)
        return true;
    // An input that nothing feeds limits nothing: the source may yet be wired
    // to another.
    const CConnection* input = controller->FindInputConnection(key, ConnectionKind::AudioMask);
    if (!input || !input->IsConnected() || !input->IsAudioKind())
        return true;
    // For an input whose spec has group set, only MUSIC6 passes; without it, only MUSIC2. Both
    // movie columns fail here.
    return music && multichannel == controller->GetInputSpec(key, ConnectionKind::AudioMask).group;
}

void CPresetMappingList::ReleasePreset(CProduct& controller, int number)
{
    for (int key = 0; key < kSourceKeyCount; ++key) {
        CItem* folder = controller.GetSourceFolder(key);
        for (int column = MUSIC2; folder && column < COLUMN_COUNT; ++column) {
            CItem* item = folder->Find(kColumnItems[column]);
            const auto* type = item ? dynamic_cast<const CEnumItemType*>(item->GetType()) : nullptr;
            const CEnumItemType::ChoiceList choices = type ? type->GetChoiceList() : nullptr;
            // The stored number: an item reads a number its choices lack as the first choice.
            const long stored = std::strtol(item->GetRawText().c_str(), nullptr, 10);
            // Only items whose choices no longer hold the number are changed, so the preset must
            // have left the choice list before this call.
            if (!choices || choices->empty() || stored != number || type->FindValue(number) >= 0)
                continue;
            // The default, by its name or its number, when it is offered.
            const Util::String defaultText = item->GetDefaultText();
            // With choices numbered 1, 2 and 3, none of them named "2", a default text of "2"
            // fails as a name, is read as a number and gives 2. The inner number hides the
            // parameter.
            int32_t fallback = type->FindValueOfName(defaultText);
            if (int number = 0; fallback < 0 && defaultText.ToInt(number) && type->FindValue(number) >= 0)
                fallback = number;
            item->SetValue(fallback >= 0 ? fallback : choices->front().second);
        }
    }
}

CItemType* CPresetMappingList::GetEditType(int row, int column)
{
    if (!CanDeliver(GetRowSource(row), column))
        return nullptr;
    CItem* item = GetCellItem(row, column);
    return item && item->IsWritable() ? item->GetType() : nullptr;
}

Util::String CPresetMappingList::GetCellText(int row, int column)
{
    if (column == SOURCE)
        return GetPexilKeyLegend(GetRowSource(row));
    CItem* item = GetCellItem(row, column);
    // An item that is not writable gives "n/a" too, since GetEditType answers null for it.
    return item && GetEditType(row, column) ? item->GetText() : Util::String("n/a");
}

int CPresetMappingList::GetItemIconId(int)
{
    // Rows stand for source keys, not items, so there is no item picture to show.
    return 0;
}

QIcon CPresetMappingList::GetItemIcon(int)
{
    return QIcon();
}

int CPresetMappingList::GetHelpText(const QPoint& point, Util::String& text)
{
    const QPoint at = viewport()->mapFrom(this, point);
    int row = -1;
    int column = -1;
    if (IsCellEditActive() || !HitTestCell(at.x(), at.y(), row, column) || column != SOURCE)
        return CPropertyList::GetHelpText(point, text);
    const int key = GetRowSource(row);
    const CProduct* source = CProduct::GetPexilKeyProduct(key);
    const Util::String name = source ? source->GetDescription()
                                     : Util::String(key >= 0 && key < kSourceKeyCount ? DefaultSourceLegends[key] : "");
    text = Util::String::Format("Preset assignment for %s.", name.c_str());
    // Row 0 answers 1, which keeps the first row's answer apart from 0.
    return row + 1;
}

bool CPresetMappingList::OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_CELLEDITDONE)
        return CPropertyList::OnWndMsg(message, wParam, lParam, result);
    auto* editor = reinterpret_cast<CCellEdit*>(lParam);
    const int row = GetEditRow();
    const int column = GetEditColumn();
    if (wParam == 1 && row >= 0) {
        auto* choice = dynamic_cast<CComboEdit*>(editor);
        CItem* item = GetCellItem(row, column);
        // The chosen entry's preset number: names of presets need not differ.
        if (choice && item && choice->GetComboSelectionData() >= 0)
            item->SetValue(static_cast<int32_t>(choice->GetComboSelectionData()));
        InvalidateCell(row, column);
    }
    // Passes 0, not wParam, even for an accepted edit, as the choice has already been stored
    // above.
    OnCellEditDone(0, editor);
    *result = 1;
    return true;
}

#include "moc_PresetMappingList.cpp"
