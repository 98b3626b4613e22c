/*
 * Presents the preset folders under a product's tuner as rows and turns ticks and cell edits into
 * writes on their items. Create has to find the tuner folder before there are rows; it hands the
 * folders to the base list, and later calls look items up by name through GetPresetItem. IsUsed
 * works out from the items whether a preset is in use, and Refresh copies that answer to the ticks
 * while the refreshing flag holds back writes. A user's tick goes the other way, through
 * SetItemCheck, which changes the items first and then the values derived from them.
 */
#include "ui/editors/TunerPresetList.h"

#include "model/items/DistanceItemType.h"
#include "model/items/EnumItemType.h"
#include "model/items/IntegerItem.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "uiframework/core/Text.h"

#include <QKeyEvent>
#include <QMouseEvent>

using namespace MFCUtil;

namespace {

// The item or a folder above it, below the root, carries the internal mark.
bool IsInternalItem(const CItem* item)
{
    for (const CItem* at = item; at && at->GetParent(); at = at->GetParent())
        if (at->IsInternal())
            return true;
    return false;
}

// Null for a missing item as well as for one whose type is not an integer type, so callers need a
// single test before they use the limits.
CIntegerItemType* IntegerTypeOf(CItem* item)
{
    return item ? dynamic_cast<CIntegerItemType*>(item->GetType()) : nullptr;
}

bool IsFmWaveband(const Util::String& text)
{
    return text == "FM" || text == "FM (Mono)" || text == "FM (Stereo)";
}

}  // namespace

// The waveband type starts without choices because GetEditType fills it for each edit. The audio
// mode type stands in where the mode is part of the waveband text; what is picked from it reaches
// SetCellText as "Mono" or "Stereo".
CTunerPresetList::CTunerPresetList(CProduct& product, QWidget* parent)
    : CPropertyList(false, false, parent),
      product(product),
      wavebandType(std::make_unique<CEnumItemType>(CEnumItemType::Choices{}, "Tuner preset waveband")),
      audioModeType(std::make_unique<CEnumItemType>(CEnumItemType::Choices{{"Mono", 0}, {"Stereo", 1}},
                                                    "Tuner preset audio mode"))
{
    SetEmptyText("No tuner presets are currently defined");
    ShowCheckImages(true);
    SetNoSortHeader(true);
}

CTunerPresetList::~CTunerPresetList() = default;

CItemType& CTunerPresetList::GetDabFrequencyType()
{
    static CDABFrequencyItemType type("DAB frequency");
    return type;
}

bool CTunerPresetList::HasDabTuner() const
{
    return product.HasTypeFlag(TypeFlags::DabTuner);
}

// May be called again: old columns are deleted and the rows replaced. Without a tuner folder it
// returns before touching either.
bool CTunerPresetList::Create()
{
    CItem* root = product.GetRootItem();
    tuner = root ? root->Find("Tuner") : nullptr;
    if (!tuner)
        return false;
    while (GetColumnCount() > 0)
        DeleteColumn(0);
    // Row n is the nth child folder of the tuner; children that are not folders get no row.
    // GetPreset later relies on these pointers being the row objects.
    std::vector<void*> presets;
    for (CItem* child = tuner->GetFirstChild(); child; child = child->GetNextSibling())
        if (child->IsFolder())
            presets.push_back(child);
    columnNames = {"Number"};
    // The first preset alone decides which columns exist. The names are tried in the order of the
    // COLUMN_ constants, which are used as positions, so a new name needs its constant at the same
    // place.
    CItem* first = presets.empty() ? nullptr : static_cast<CItem*>(presets.front());
    for (const char* name : {"Waveband", "Frequency", "Legend", "Audio Mode", "Gain"})
        if (first && first->Find(name))
            columnNames.push_back(name);
    for (std::size_t column = 0; column < columnNames.size(); ++column) {
        Util::String heading = columnNames[column];
        // Only the heading changes. columnNames keeps "Frequency", since GetCellItem uses those
        // names to find items.
        if (heading == "Frequency" && HasDabTuner())
            heading = "Frequency/Service ID";
        InsertColumn(static_cast<int>(column), heading);
    }
    ReplaceRows(presets);
    Refresh();
    return true;
}

Util::String CTunerPresetList::GetColumnName(int column) const
{
    return column >= 0 && column < static_cast<int>(columnNames.size()) ? columnNames[static_cast<std::size_t>(column)]
                                                                         : Util::String();
}

CItem* CTunerPresetList::GetPresetItem(int row, const char* name) const
{
    CItem* preset = GetPreset(row);
    return preset ? preset->Find(name) : nullptr;
}

// A "Used" item settles the matter alone. Without one, the preset counts as used when its
// frequency is a defined integer and its waveband is not "Undefined"; a valid frequency with an
// undefined waveband is therefore unused.
bool CTunerPresetList::IsUsed(int row) const
{
    if (CItem* used = GetPresetItem(row, "Used"))
        return used->GetText() == "Yes";
    CItem* frequency = GetPresetItem(row, "Frequency");
    CItem* waveband = GetPresetItem(row, "Waveband");
    const CIntegerItem* integer = frequency ? frequency->AsInteger() : nullptr;
    return integer && !integer->IsUndefined() && waveband && waveband->GetText() != "Undefined";
}

bool CTunerPresetList::IsDab(int row) const
{
    CItem* waveband = GetPresetItem(row, "Waveband");
    return waveband && waveband->GetText() == "DAB";
}

bool CTunerPresetList::IsAudioModeInternal(int row) const
{
    CItem* mode = GetPresetItem(row, "Audio Mode");
    return mode && IsInternalItem(mode);
}

CItem* CTunerPresetList::GetCellItem(int row, int column)
{
    if (column == COLUMN_NUMBER)
        return nullptr;
    if (column == COLUMN_FREQUENCY)
        return GetPresetItem(row, "Frequency");
    const Util::String name = GetColumnName(column);
    return name.empty() ? nullptr : GetPresetItem(row, name.c_str());
}

// The text is built from the items at each call. The number column counts from one, so row 0 reads
// "1", and it is filled even for an unticked row, whose other cells stay blank.
Util::String CTunerPresetList::GetCellText(int row, int column)
{
    if (column == COLUMN_NUMBER)
        return Util::String::Format("%d", row + 1);
    if (!GetItemCheck(row))
        return Util::String();
    CItem* frequency = GetPresetItem(row, "Frequency");
    CItem* legend = GetPresetItem(row, "Legend");
    const bool defined = frequency && frequency->AsInteger() && !frequency->AsInteger()->IsUndefined();
    Util::String legendText = legend ? legend->GetText() : Util::String();
    legendText.Trim();
    // A preset that is not used is still shown if it has a defined frequency and a legend that is
    // more than spaces. A ticked row failing both tests reads "Empty" in the waveband column.
    const bool shown = IsUsed(row) || (defined && !legendText.empty());
    CItem* item = GetCellItem(row, column);
    if (column == COLUMN_WAVEBAND) {
        if (!shown || !item)
            return shown ? Util::String() : Util::String("Empty");
        const Util::String text = item->GetText();
        return IsFmWaveband(text) ? Util::String("FM") : text;
    }
    if (!shown || !item)
        return Util::String();
    if (column == COLUMN_AUDIO_MODE) {
        if (IsDab(row))
            return "n/a";
        // One item feeds two columns here: "FM (Stereo)" shows as "FM" under waveband and "Stereo"
        // under audio mode, while "MW" has no mode and shows "n/a".
        if (IsAudioModeInternal(row)) {
            const Util::String waveband = GetPresetItem(row, "Waveband")->GetText();
            return waveband == "FM (Mono)" ? "Mono" : waveband == "FM (Stereo)" ? "Stereo" : "n/a";
        }
    }
    return item->GetText();
}

// Returns null for a cell that is not to be edited: the number column, a row unticked or unused,
// an item missing or not writable, and an audio mode that does not apply to the waveband.
CItemType* CTunerPresetList::GetEditType(int row, int column)
{
    if (column == COLUMN_NUMBER || !GetItemCheck(row) || !IsUsed(row))
        return nullptr;
    CItem* item = GetCellItem(row, column);
    if (!item || !item->IsWritable())
        return nullptr;
    switch (column) {
    case COLUMN_WAVEBAND: {
        CEnumItemType::Choices choices{{"FM", 0}};
        // A DAB tuner is offered FM and DAB only. Otherwise the region decides: "USA" gives FM and
        // AM, any other gives FM, MW and LW. AM and MW share the value 2, which SetCellText also
        // writes for both.
        if (HasDabTuner()) {
            choices.push_back({"DAB", 4});
        } else {
            CItem* region = product.GetItem("Tuner region");
            if (region && region->GetText() == "USA") {
                choices.push_back({"AM", 2});
            } else {
                choices.push_back({"MW", 2});
                choices.push_back({"LW", 3});
            }
        }
        // One type whose choices follow the product: editors keep copies of it.
        wavebandType->SetChoices(&choices);
        return wavebandType.get();
    }
    case COLUMN_FREQUENCY:
        return IsDab(row) ? &GetDabFrequencyType() : item->GetType();
    case COLUMN_AUDIO_MODE:
        if (IsDab(row))
            return nullptr;
        if (!IsAudioModeInternal(row))
            return item->GetType();
        // GetCellText folds the three FM texts into "FM", so this one comparison covers them all.
        if (GetCellText(row, COLUMN_WAVEBAND) != "FM")
            return nullptr;
        return audioModeType.get();
    default:
        return item->GetType();
    }
}

bool CTunerPresetList::IsCellDisabled(int row, int column)
{
    return column > 0 && GetItemCheck(row) && !CanEditCell(row, column);
}

// An internal mode would be lost if plain "FM" were written, so it is added back: "FM" with a mode
// of "Stereo" becomes "FM (Stereo)", and with any other mode "FM (Mono)". Other wavebands pass
// through unchanged. IsAudioModeInternal has already proved that the mode item exists.
Util::String CTunerPresetList::MergeAudioMode(int row, const Util::String& waveband) const
{
    if (waveband != "FM" || !IsAudioModeInternal(row))
        return waveband;
    CItem* mode = GetPresetItem(row, "Audio Mode");
    return mode->GetText() == "Stereo" ? "FM (Stereo)" : "FM (Mono)";
}

void CTunerPresetList::SetFrequencyToMinimum(int row)
{
    CItem* frequency = GetPresetItem(row, "Frequency");
    if (CIntegerItemType* type = IntegerTypeOf(frequency))
        frequency->SetValue(type->GetMinimum());
}

void CTunerPresetList::SetCellText(int row, int column, const Util::String& text)
{
    CItem* waveband = GetPresetItem(row, "Waveband");
    // Taken before any write, because the comparison further down decides from it whether the
    // frequency must be reset.
    const int32_t wavebandBefore = waveband ? waveband->GetValue() : 0;
    if (column == COLUMN_AUDIO_MODE && IsAudioModeInternal(row)) {
        // The mode lives in the waveband.
        if (waveband)
            waveband->SetText(text == "Stereo" ? "FM (Stereo)" : "FM (Mono)");
        // Calls the base version on purpose: the override would set every row's tick again.
        CPropertyList::Refresh();
    } else {
        CPropertyList::SetCellText(row, column, column == COLUMN_WAVEBAND ? MergeAudioMode(row, text) : text);
    }
    switch (column) {
    case COLUMN_WAVEBAND:
        if (!waveband)
            break;
        if (text == "Undefined") {
            SetItemCheck(row, false);
        } else if (text == "DAB") {
            if (CItem* frequency = GetPresetItem(row, "Frequency"))
                frequency->SetValue(0);
            waveband->SetValue(4);
        } else if (text == "MW" || text == "AM") {
            waveband->SetValue(2);
        } else if (text == "LW") {
            waveband->SetValue(3);
        }
        // A frequency from the old waveband means nothing in the new one, so it drops to the
        // minimum. Going from MW to LW changes 2 to 3 and resets it; choosing MW again leaves 2
        // and keeps the frequency.
        if (waveband->GetValue() != wavebandBefore) {
            SetFrequencyToMinimum(row);
            if (CItem* mode = GetPresetItem(row, "Audio Mode"))
                mode->Validate();
        }
        break;
    case COLUMN_FREQUENCY:
        // Clearing the frequency is a way to switch the preset off, so the row loses its tick.
        if (CItem* frequency = GetPresetItem(row, "Frequency"); frequency && frequency->AsInteger() &&
                                                                  frequency->AsInteger()->IsUndefined())
            SetItemCheck(row, false);
        break;
    case COLUMN_LEGEND:
        AutoSizeColumns(false);
        break;
    default:
        break;
    }
    UpdateDisplayLegend(row);
    InvalidateRow(row);
}

// Writes "Yes" when the legend has text and "No" when it is missing, empty or only spaces. Just
// the local copy is trimmed here; UpdateRowDerivedItems trims the item.
void CTunerPresetList::UpdateDisplayLegend(int row)
{
    CItem* display = GetPresetItem(row, "Display Legend");
    CItem* legend = GetPresetItem(row, "Legend");
    if (!display)
        return;
    Util::String text = legend ? legend->GetText() : Util::String();
    text.Trim();
    display->SetText(text.empty() ? "No" : "Yes");
}

void CTunerPresetList::UpdateLastPresetSaved()
{
    CItem* last = tuner ? tuner->Find("Last Preset saved") : nullptr;
    if (!last)
        return;
    // Holds the number of the highest used preset, not how many there are: with rows 0 and 4 used
    // it becomes 5. With none used it stays 1.
    int highest = 1;
    for (int row = 0; row < GetRowCount(); ++row)
        if (IsUsed(row))
            highest = row + 1;
    last->SetValue(highest);
}

void CTunerPresetList::SetItemCheck(int row, bool checked)
{
    // A refresh shows each preset as it is: the items change only when the
    // user ticks or clears a row, so that opening a document and showing its
    // pages leaves it as it was read.
    if (!refreshing) {
        CItem* frequency = GetPresetItem(row, "Frequency");
        CIntegerItemType* frequencyType = IntegerTypeOf(frequency);
        if (CItem* used = GetPresetItem(row, "Used")) {
            used->SetText(checked ? "Yes" : "No");
            if (checked)
                SetFrequencyToMinimum(row);
        } else {
            // With no "Used" item, the state lies in waveband and frequency. Ticking gives both a
            // defined value, as IsUsed demands; clearing makes the frequency undefined, which is
            // enough for IsUsed to say no.
            CItem* waveband = GetPresetItem(row, "Waveband");
            if (waveband && waveband->GetText() == "Undefined")
                waveband->SetValue(1);
            if (checked)
                SetFrequencyToMinimum(row);
            else if (frequency && frequencyType)
                frequency->SetValue(frequencyType->GetUndefined());
        }
        UpdateRowDerivedItems(row);
        // Must follow the writes above, since it asks IsUsed about the items and not about the
        // ticks.
        UpdateLastPresetSaved();
    }
    CPropertyList::SetItemCheck(row, checked);
}

void CTunerPresetList::UpdateRowDerivedItems(int row)
{
    UpdateDisplayLegend(row);
    if (CItem* legend = GetPresetItem(row, "Legend")) {
        Util::String text = legend->GetText();
        text.Trim();
        // Writes only when trimming changed something, so a clean legend is not set again.
        if (text != legend->GetText())
            legend->SetText(text);
    }
}

void CTunerPresetList::PresetsChanged()
{
    for (int row = 0; row < GetRowCount(); ++row)
        UpdateRowDerivedItems(row);
    UpdateLastPresetSaved();
    Refresh();
}

// SetItemCheck sees the flag and passes the tick straight to the base list. Columns are sized
// once, after the last row.
void CTunerPresetList::Refresh()
{
    refreshing = true;
    for (int row = 0; row < GetRowCount(); ++row)
        SetItemCheck(row, IsUsed(row));
    refreshing = false;
    AutoSizeColumns(false);
}

bool CTunerPresetList::IsRowPrinted(int row)
{
    return IsUsed(row);
}

void CTunerPresetList::OnDABStationChosen(const Util::String& stationName)
{
    const int row = GetSelectedRow();
    CItem* legend = row >= 0 ? GetPresetItem(row, "Legend") : nullptr;
    if (!legend)
        return;
    // A station name that the legend's type does not accept is dropped, and the old legend stays.
    if (legend->GetType() && legend->GetType()->IsValidText(stationName, nullptr))
        legend->SetText(stationName);
    UpdateDisplayLegend(row);
    AutoSizeColumns(false);
}

void CTunerPresetList::keyPressEvent(QKeyEvent* event)
{
    // The legend is read before the base class handles the key, but the tick is read again
    // afterwards because the space key can change it. A row that ends up ticked and had no legend
    // opens at once for editing, starting with the waveband.
    const int row = GetSelectedRow();
    const bool ticked = row >= 0 && GetItemCheck(row);
    CItem* legend = row >= 0 ? GetPresetItem(row, "Legend") : nullptr;
    const bool emptyLegend = !legend || legend->GetText().empty();
    if (event->key() == Qt::Key_F2 && ticked) {
        EditCell(row, COLUMN_WAVEBAND);
        return;
    }
    CPropertyList::keyPressEvent(event);
    if (event->key() == Qt::Key_Space && row >= 0 && GetItemCheck(row) && emptyLegend)
        EditCell(row, COLUMN_WAVEBAND);
}

void CTunerPresetList::mouseReleaseEvent(QMouseEvent* event)
{
    CPropertyList::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const int row = indexAt(point).row();
    CItem* legend = row >= 0 ? GetPresetItem(row, "Legend") : nullptr;
    // Ticking an unnamed preset with the mouse leads on to its waveband, as the space key does.
    // The row is -1 for a click below the last row, and an editor the base class has just opened
    // is left alone.
    if (row >= 0 && GetItemCheck(row) && (!legend || legend->GetText().empty()) && !IsCellEditActive())
        EditCell(row, COLUMN_WAVEBAND);
}

#include "moc_TunerPresetList.cpp"
