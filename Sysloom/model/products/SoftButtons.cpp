/*
 * Keeps a product's rows of soft keys and the labels of its twelve sources, both stored as items
 * over the product's image. Build finds the folders once; if something is missing the product is
 * left without rows and sources. Cells differ in length, so GetCellItem walks a row from its start
 * and moves the items to where the cell lies now. Keys are read and written through it, and a
 * changed key means rewriting its whole row. EnsureSourceKey and ResetKeys choose cells from the
 * state of the system's sources, and the functions at the end place the items for writers of the
 * whole tree.
 */
#include "model/products/SoftButtons.h"
#include "model/products/SoftKeyCells.h"

#include "catalogues/ButtonInfo.h"
#include "catalogues/Catalogues.h"
#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/items/Item.h"
#include "model/items/StringItem.h"
#include "model/products/MainWindowPages.h"
#include "model/products/ModelApplication.h"
#include "model/products/Product.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The order in which ResetKeys hands out keys: for the Hovan family source 8 gets the first free
// cell, then 1, then 3. Each table must name all of 0 to 11 once, as a source left out would get
// no key at a reset.
constexpr std::array<int, CSoftButtons::kSourceCount> kHovanKeyOrder = {8, 1, 3, 9, 6, 4, 11, 5, 2, 0, 10, 7};
constexpr std::array<int, CSoftButtons::kSourceCount> kFalvoKeyOrder = {8, 1, 3, 9, 2, 0, 4, 11, 5, 6, 10, 7};
constexpr std::array<int, CSoftButtons::kSourceCount> kOtherKeyOrder = {0, 1, 3, 9, 8, 6, 4, 2, 11, 5, 10, 7};

// Rows of the soft-key function table named by the rules below.
constexpr int kZone2Row = 13;
constexpr int kDspRow = 15;
constexpr int kSpkrRow = 30;

constexpr int kRowBytes = 42;
constexpr int kCaptionPixels = 30;
constexpr int kMaxLabelLength = 5;

// What Build demands of a cell folder before it accepts the row. "Command" alone may lack an
// address, because GetCellItem does not move it.
const char* const kCellItems[] = {"Source", "Command", "Label", "Justification offset", "Very small font"};

void TraceIncomplete(const CProduct& product, const char* what)
{
    if (GetModelApplication().IsDeveloperMode())
        Util::GetTraceStream().Printf("Soft keys of \"%s\": %s; the product shows no soft keys\n",
                                      product.GetName().c_str(), what);
}

bool HasItems(CItem* folder, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (!folder->Find(name))
            return false;
    return true;
}

bool IsCommandItem(const char* name)
{
    return strcasecmp(name, "Command") == 0;
}

std::vector<unsigned char> ItemBytes(const CItem& item)
{
    // Bits are rounded up to whole bytes, 12 bits to 2, and one spare byte is added. The callers
    // read byte 0, which therefore exists even for an item of no bits.
    std::vector<unsigned char> bytes(static_cast<std::size_t>((item.GetBitCount() + 7) / 8) + 1, 0);
    item.GetBits(bytes.data());
    return bytes;
}

// Writes raw bytes (zero after the given ones) into a byte-buffer item and
// lets the item take them up as its value.
void WriteItemBytes(CItem& item, std::initializer_list<unsigned char> leading)
{
    // The given bytes must fit the buffer. Callers pass one at most, and the spare byte leaves
    // room for it.
    std::vector<unsigned char> bytes(static_cast<std::size_t>((item.GetBitCount() + 7) / 8) + 1, 0);
    std::copy(leading.begin(), leading.end(), bytes.begin());
    item.SetBits(bytes.data());
    item.ReadFromImage();
}

}  // namespace

// A number outside 0 to 11 gives an empty key. The function table is indexed by the source itself,
// so its first twelve rows must stay in source order.
CSoftButtons::Key CSoftButtons::Key::ForSource(int source)
{
    if (source < 0 || source >= kSourceCount)
        return {};
    return {source, SoftKeyFunctions()[static_cast<std::size_t>(source)].GetKeyCode()};
}

// The key stores the low byte of the code, though the lookup gets the code whole. A code without a
// function in the table gives an empty key, so unknown bytes in an image read as no key.
CSoftButtons::Key CSoftButtons::Key::ForCommand(unsigned code)
{
    if ((code & 0xFF) == kNoCommand || !CButtonInfo::FindByKeyCode(code))
        return {};
    return {kNoSource, static_cast<std::uint8_t>(code & 0xFF)};
}

CSoftButtons::CSoftButtons(CProduct* product) : product(product), keyOrder(&kOtherKeyOrder)
{
    if (!Util::Check(product != nullptr))
        return;
    if (product->IsHovanFamily())
        keyOrder = &kHovanKeyOrder;
    else if (product->IsFalvoFamily())
        keyOrder = &kFalvoKeyOrder;
    // Build may fail after it has collected some sources or rows. Dropping them keeps the other
    // methods from working on half a table.
    if (!Build()) {
        rows.clear();
        sources.clear();
        return;
    }
    ClearKeys();
}

CSoftButtons::~CSoftButtons() = default;

bool CSoftButtons::Build()
{
    CItem* root = product->GetRootItem();
    if (!root)
        return false;
    CItem* buttons = root->Find("Buttons");
    CItem* sourceInfo = buttons ? buttons->Find("Source info") : nullptr;
    CItem* rowInfo = buttons ? buttons->Find("Row info") : nullptr;
    if (!sourceInfo || !rowInfo) {
        TraceIncomplete(*product, "no \"Buttons\" folder with \"Source info\" and \"Row info\"");
        return false;
    }
    if (sourceInfo->GetFolderCount() < kSourceCount) {
        TraceIncomplete(*product, "fewer than twelve source entries");
        return false;
    }
    for (int source = 0; source < kSourceCount; ++source) {
        CItem* entry = sourceInfo->GetFolder(source);
        Entry found{entry->Find("Label"), entry->Find("Justification offset"), entry->Find("Enabled")};
        if (!found.label || !found.justification || !found.enabled) {
            TraceIncomplete(*product, "a source entry lacks its items");
            return false;
        }
        sources.push_back(found);
    }
    // The address is read only after its count is tested; an entry without one ends the build.
    CItem* first = sourceInfo->GetFolder(0)->GetFirstChild();
    if (!first || first->GetAddressCount() == 0) {
        TraceIncomplete(*product, "the first source entry has no address");
        return false;
    }
    baseOffset = first->GetAddress(0).byte;

    // The size is compared in 64 bits with the end of each row, so the sum cannot overflow an int.
    // In an image of 1000 bytes a row starting at 958 ends at 1000 and is kept, while one starting
    // at 959 is left out.
    const auto imageSize = static_cast<std::int64_t>(product->GetImage().size());
    for (int row = 0; row < rowInfo->GetFolderCount(); ++row) {
        CItem* rowFolder = rowInfo->GetFolder(row);
        bool complete = rowFolder->GetFolderCount() >= kCellsPerRow && HasItems(rowFolder, {"Row 3x8", "Row empty"});
        for (int cell = 0; complete && cell < kCellsPerRow; ++cell) {
            CItem* cellFolder = rowFolder->GetFolder(cell);
            // After the first miss the && stops further lookups. The address count matters because
            // GetCellItem reads address 0 of the items it moves.
            for (const char* name : kCellItems)
                complete = complete && cellFolder->Find(name) && (IsCommandItem(name) || cellFolder->Find(name)->GetAddressCount() > 0);
        }
        if (!complete) {
            TraceIncomplete(*product, "a key row lacks its cells or items");
            return false;
        }
        // A row whose record would end past the image is left out.
        if (std::int64_t{RowStart(row)} + kRowBytes <= imageSize && RowStart(row) >= 0)
            rows.push_back(rowFolder);
    }
    return true;
}

// A cell's place depends on the lengths of the cells before it: after a source key and a normal
// command key the third cell begins 2 + 6 = 8 bytes into the row. The walk reads those lengths
// from the image at each call. It also readdresses and rereads the items it passes, so a call
// changes the item tree although the method is const.
CItem* CSoftButtons::GetCellItem(int row, int cell, const char* name) const
{
    if (!Util::Check(row >= 0 && row < GetRowCount() && cell >= 0 && cell < kCellsPerRow))
        return nullptr;
    int offset = RowStart(row);
    for (int earlier = 0; earlier <= cell; ++earlier) {
        CItem* cellFolder = rows[static_cast<std::size_t>(row)]->GetFolder(earlier);
        const auto place = [&](const char* itemName, int labelBytes = 0) {
            CItem* item = cellFolder ? cellFolder->Find(itemName) : nullptr;
            if (!item)
                return item;
            // "Command" keeps its address and is merely read again. Other items go to the cell's
            // first byte, a label to the byte after it; the bit is brought within its byte, so bit
            // 13 becomes 5.
            if (!IsCommandItem(itemName)) {
                CItem::Address address = item->GetAddress(0);
                address.byte = offset + (labelBytes > 0 ? 1 : 0);
                address.bit %= 8;
                if (labelBytes > 0)
                    address.length = 8 * labelBytes;
                item->AddAddress(address, 0);
            }
            item->ReadFromImage();
            return item;
        };
        // The cell's first byte says how long it is: 2 bytes with a source
        // key, 7 in the very small font and 6 otherwise.
        CItem* source = place("Source");
        const bool selectsSource = source && source->GetValue() != 0;
        CItem* verySmall = place("Very small font");
        // A source key overrides the font flag, as its cell has 2 bytes whatever the flag says.
        // The label lengths below are the cell's length less its first byte: 1, 6 or 5.
        const bool small = !selectsSource && verySmall && verySmall->GetValue() != 0;
        if (earlier == cell) {
            // The label ends with its cell: one longer would reach into the
            // next key, which a label cleared as too long, or written back,
            // would overwrite.
            if (strcasecmp(name, "Label") == 0)
                return place(name, selectsSource ? 1 : small ? 6 : 5);
            return place(name);
        }
        offset += selectsSource ? 2 : small ? 7 : 6;
    }
    return nullptr;
}

// Matches folders by address. The loops count in row and cell themselves, so after false they name
// no cell and must not be used.
bool CSoftButtons::FindCell(const CItem& folder, int& row, int& cell) const
{
    for (row = 0; row < GetRowCount(); ++row)
        if (rows[static_cast<std::size_t>(row)] == folder.GetParent())
            for (cell = 0; cell < kCellsPerRow; ++cell)
                if (rows[static_cast<std::size_t>(row)]->GetFolder(cell) == &folder)
                    return true;
    return false;
}

CSoftButtons::Key CSoftButtons::GetKey(int row, int cell) const
{
    CItem* source = GetCellItem(row, cell, "Source");
    if (!source)
        return {};
    // With the source flag set, the label's first byte is the source's number and not text: 8
    // gives source 8, and 0xFF reads as -1 and gives an empty key.
    if (source->GetValue() != 0) {
        CItem* label = GetCellItem(row, cell, "Label");
        // The byte is signed in the image; only 0..11 name a source.
        return label ? Key::ForSource(static_cast<std::int8_t>(ItemBytes(*label)[0])) : Key{};
    }
    CItem* command = GetCellItem(row, cell, "Command");
    return command ? Key::ForCommand(static_cast<unsigned>(command->GetValue())) : Key{};
}

Util::String CSoftButtons::GetKeyText(int row, int cell) const
{
    const Key key = GetKey(row, cell);
    if (key.IsSource())
        return GetLabel(key.source);
    if (key.IsEmpty())
        return {};
    const CButtonInfo* function = CButtonInfo::FindByKeyCode(key.command);
    return function ? CaptionOf(*function) : Util::String();
}

Util::String CSoftButtons::CaptionOf(const CButtonInfo& function) const
{
    // The row is recognised by its address in the function table, so a copy of it would get its
    // plain caption.
    if (&function != &SoftKeyFunctions()[kZone2Row])
        return function.GetCaption();
    const char* word = Zone2RowWord(product->GetProductType());
    return word ? word : "Zone2";
}

// Null means that the model has no word of its own. CaptionOf then falls back to the same "Zone2"
// the Hovan family gets, but a caller testing for null can tell the two apart.
const char* CSoftButtons::Zone2RowWord(const CProductType* type)
{
    if (!type)
        return nullptr;
    if (type->IsHovanFamily())
        return "Zone2";
    if (type->IsLurvoModel1() || type->IsLurvoModel2() || type->IsLurvoModel3())
        return "Copy";
    return nullptr;
}

void CSoftButtons::WriteCell(int row, int cell, Key key)
{
    // The source flag is written before the rest, because it decides how long the cell is and how
    // many bytes its label takes.
    SetValueIfPresent(GetCellItem(row, cell, "Source"), key.source != kNoSource);
    SetValueIfPresent(GetCellItem(row, cell, "Command"), key.command);
    if (key.IsEmpty()) {
        // The label is cleared while the old font flag still stands. A very small label has six
        // bytes, and the sixth lies beyond the cell once the flag is cleared.
        if (CItem* label = GetCellItem(row, cell, "Label"))
            WriteItemBytes(*label, {});
        SetValueIfPresent(GetCellItem(row, cell, "Justification offset"), 0);
        SetValueIfPresent(GetCellItem(row, cell, "Very small font"), 0);
        return;
    }
    if (key.IsSource()) {
        if (CItem* label = GetCellItem(row, cell, "Label"))
            WriteItemBytes(*label, {static_cast<unsigned char>(key.source)});
        return;
    }
    const CButtonInfo* function = CButtonInfo::FindByKeyCode(key.command);
    if (!function)
        return;
    const Util::String caption = CaptionOf(*function);
    const ButtonFont font = function->GetFont();
    const int width = static_cast<int>(caption.size()) * GlyphWidth(font);
    // Centres the caption in 30 pixels: a width of 24 gives 3. Kind bit 0x10 gives 30 + 2 - 24 = 8
    // instead, bit 0x20 gives 0, and 0x10 wins when both are set.
    int justification = (kCaptionPixels - width) / 2;
    if (function->GetKind() & 0x10)
        justification = kCaptionPixels + 2 - width;
    else if (function->GetKind() & 0x20)
        justification = 0;
    // The font first: it decides how long a label the cell's item takes.
    SetValueIfPresent(GetCellItem(row, cell, "Very small font"), font == ButtonFont::VerySmall);
    if (CItem* label = GetCellItem(row, cell, "Label"))
        label->SetText(caption);
    SetValueIfPresent(GetCellItem(row, cell, "Justification offset"), justification);
}

void CSoftButtons::AssignKey(int row, int cell, Key key)
{
    if (!Util::Check(row >= 0 && row < GetRowCount() && cell >= 0 && cell < kCellsPerRow))
        return;
    if (!Util::Check(key.source >= 0 && key.source <= kNoSource))
        return;
    // Every cell is rewritten, in order: the sizes of the earlier cells place
    // the later ones.
    std::array<Key, kCellsPerRow> keys;
    // The old keys are read before the first cell is written. Turning a normal command key into a
    // source key shortens its cell from 6 bytes to 2, after which the later cells would be sought
    // 4 bytes too early.
    for (int i = 0; i < kCellsPerRow; ++i)
        keys[static_cast<std::size_t>(i)] = i == cell ? key : GetKey(row, i);
    bool empty = true;
    for (int i = 0; i < kCellsPerRow; ++i) {
        const Key& k = keys[static_cast<std::size_t>(i)];
        empty = empty && k.IsEmpty();
        WriteCell(row, i, k);
    }
    // The flag is worked out from the whole row, so clearing the last remaining key sets it and
    // adding a key clears it. EnsureSourceKey relies on it.
    SetValueIfPresent(rows[static_cast<std::size_t>(row)]->Find("Row empty"), empty);
    // The items the keys did not write follow their cells too.
    PlaceSoftKeyRow(*this, row);
}

// Cells are blanked from left to right, so each is placed after cells that already have the 6
// bytes of an empty key.
void CSoftButtons::ClearKeys()
{
    for (int row = 0; row < GetRowCount(); ++row) {
        for (int cell = 0; cell < kCellsPerRow; ++cell)
            WriteCell(row, cell, Key{});
        SetValueIfPresent(rows[static_cast<std::size_t>(row)]->Find("Row 3x8"), 0);
        SetValueIfPresent(rows[static_cast<std::size_t>(row)]->Find("Row empty"), 1);
    }
}

void CSoftButtons::RemoveSourceKeys(int source)
{
    if (!Util::Check(source >= 0 && source < kSourceCount))
        return;
    // The search does not stop at the first hit, since a source may have several keys. Clearing
    // one moves the cells after it, which GetKey allows for by walking the row anew.
    for (int row = 0; row < GetRowCount(); ++row)
        for (int cell = 0; cell < kCellsPerRow; ++cell)
            if (GetKey(row, cell).source == source)
                AssignKey(row, cell, Key{});
}

// Takes a key row and returns a row of the function table, or -1 when the model has no companion
// key. For Lurvo model 3 key row 1 gets table row 30 and the others row 13.
int CSoftButtons::CompanionRow(int row) const
{
    if (product->IsHovanFamily())
        return kDspRow;
    if (product->IsLurvoModel1() || product->GetProductType()->IsLurvoModel2())
        return kZone2Row;
    if (product->IsLurvoModel3())
        return row == 1 ? kSpkrRow : kZone2Row;
    return -1;
}

void CSoftButtons::EnsureSourceKey(int source)
{
    if (!Util::Check(source >= 0 && source < kSourceCount))
        return;
    const bool enabled = IsSourceEnabled(source);
    int freeRow = -1;
    int freeCell = -1;
    for (int row = 0; row < GetRowCount(); ++row) {
        for (int cell = 0; cell < kCellsPerRow; ++cell) {
            const Key key = GetKey(row, cell);
            if (key.source == source && enabled)
                return;
            // A key whose source slot is no longer used counts as free and may be overwritten. The
            // first free cell is remembered, but the scan goes on because the source's own key may
            // stand further along.
            const bool free = key.IsEmpty() || (key.IsSource() && !SystemSources()[static_cast<std::size_t>(key.source)].used);
            if (free && freeRow < 0) {
                freeRow = row;
                freeCell = cell;
            }
        }
    }
    if (freeRow >= 0) {
        const int companion = CompanionRow(freeRow);
        CItem* rowEmpty = rows[static_cast<std::size_t>(freeRow)]->Find("Row empty");
        // Read before AssignKey, which rewrites the flag. The companion key goes into the last
        // cell, and only into a row that was empty until now, so keys already set there are not
        // replaced.
        const bool wasEmpty = rowEmpty && rowEmpty->GetValue() != 0;
        AssignKey(freeRow, freeCell, Key::ForSource(source));
        if (wasEmpty && companion >= 0)
            AssignKey(freeRow, kCellsPerRow - 1,
                      Key::ForCommand(SoftKeyFunctions()[static_cast<std::size_t>(companion)].GetKeyCode()));
    }
    // Reached also when no cell was free; the early return for a key already present skips the
    // reload.
    GetMainWindowPages().ReloadSoftKeyPages();
}

void CSoftButtons::ResetKeys()
{
    ClearKeys();
    // Sources are placed one by one into the first free cell, so the order table decides the
    // layout. Slots without a product get no key.
    for (int source : *keyOrder)
        if (SystemSources()[static_cast<std::size_t>(source)].product)
            EnsureSourceKey(source);
}

// The member pointer picks which of an entry's items to return. The list is empty after a failed
// build, and null then makes the callers give a blank label or do nothing.
CItem* CSoftButtons::SourceItem(int source, CItem* Entry::*item) const
{
    if (!Util::Check(source >= 0 && source < kSourceCount) || sources.empty())
        return nullptr;
    return sources[static_cast<std::size_t>(source)].*item;
}

Util::String CSoftButtons::GetLabel(int source) const
{
    CItem* label = SourceItem(source, &Entry::label);
    if (!label)
        return {};
    return CStringItem::WithoutPadding(label->GetText());
}

void CSoftButtons::SetLabel(int source, const Util::String& text)
{
    CItem* label = SourceItem(source, &Entry::label);
    if (!label)
        return;
    // A legend's blanks before it are its own, as a packed text's are: only
    // those after it would be padding.
    const Util::String caption = CStringItem::WithoutPadding(text).Left(kMaxLabelLength);
    const int width = static_cast<int>(caption.size()) * GlyphWidth(ButtonFont::Normal);
    // Centres the shortened caption: a width of 18 pixels gives (30 - 18) / 2 = 6. The item needs
    // no test, as Build refuses an entry without it.
    sources[static_cast<std::size_t>(source)].justification->SetValue((kCaptionPixels - width) / 2);
    // The label's item pads its field with blanks as it writes it.
    label->SetText(caption);
}

bool CSoftButtons::IsSourceEnabled(int source) const
{
    CItem* enabled = SourceItem(source, &Entry::enabled);
    return enabled && enabled->GetValue() != 0;
}

void CSoftButtons::SetSourceEnabled(int source, bool on)
{
    CItem* enabled = SourceItem(source, &Entry::enabled);
    // Both sides are compared as yes or no, so a stored value other than 0 or 1 counts as on and
    // is not rewritten.
    if (enabled && (enabled->GetValue() != 0) != on)
        enabled->SetValue(on ? 1 : 0);
}

static void PlaceItemsOf(const CSoftButtons& keys, int row, int cell, CItem* cellFolder)
{
    // GetCellItem is called for its effect alone: it moves each item of the folder to the cell's
    // present place. The result is not needed.
    for (CItem* item = cellFolder ? cellFolder->GetFirstChild() : nullptr; item; item = item->GetNextSibling())
        keys.GetCellItem(row, cell, item->Util::Tree<CItem>::GetName().c_str());
}

void PlaceSoftKeyRow(const CSoftButtons& keys, int row)
{
    for (int cell = 0; cell < CSoftButtons::kCellsPerRow; ++cell) {
        // The cell folder is reached through its "Source" item, whose parent it is.
        CItem* first = keys.GetCellItem(row, cell, "Source");
        PlaceItemsOf(keys, row, cell, first ? first->GetParent() : nullptr);
    }
}

void PlaceSoftKeyCells(const CSoftButtons& keys)
{
    for (int row = 0; row < keys.GetRowCount(); ++row)
        PlaceSoftKeyRow(keys, row);
}

std::vector<CItem*> SoftKeyCellFolders(const CSoftButtons& keys)
{
    std::vector<CItem*> folders;
    for (int row = 0; row < keys.GetRowCount(); ++row)
        for (int cell = 0; cell < CSoftButtons::kCellsPerRow; ++cell)
            if (CItem* source = keys.GetCellItem(row, cell, "Source"))
                folders.push_back(source->GetParent());
    return folders;
}

bool WriteSourceKeyLabel(const CSoftButtons& keys, const CItem& item, Util::XHTML::Writer& writer)
{
    const CItem* cellFolder = item.GetParent();
    int row = 0, cell = 0;
    // The label is compared by address after GetCellItem has placed it, so other items of the cell
    // are refused. False means that nothing was written and the item is still the caller's to
    // write.
    if (!cellFolder || !keys.FindCell(*cellFolder, row, cell) || keys.GetCellItem(row, cell, "Label") != &item)
        return false;
    const CItem* source = keys.GetCellItem(row, cell, "Source");
    if (!source || source->GetValue() == 0)
        return false;
    // Written as a signed number, in the way GetKey reads it: byte 8 gives "8" and 0xFF gives
    // "-1".
    writer.WriteText(Util::String::Format("%d", static_cast<std::int8_t>(ItemBytes(item)[0])).c_str());
    return true;
}

void WriteItemValuesToImage(CProduct& product)
{
    CItem* root = product.GetRootItem();
    if (!root)
        return;
    std::vector<CItem*> cells;
    // A product without soft keys leaves the list of cells empty, and then no item is passed over
    // below.
    if (const auto* keys = dynamic_cast<const CSoftButtons*>(&product)) {
        PlaceSoftKeyCells(*keys);
        cells = SoftKeyCellFolders(*keys);
    }
    root->VisitWith([&cells](CItem* item) {
        // Items directly in a cell folder are not written: placing has just read them from the
        // image, which therefore holds their values already.
        if (std::find(cells.begin(), cells.end(), item->GetParent()) == cells.end())
            item->WriteToImage();
        return true;
    });
}
