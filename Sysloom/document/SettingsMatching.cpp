// Applying the stored settings of a document to the products' item trees:
// by name, by position where names are missing, and by a close name where an
// item was renamed since the file was written.

#include "document/ConfigDoc.h"
#include "document/DocumentIds.h"
#include "document/DocumentParts.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "foundation/XML.h"
#include "model/items/FolderItem.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/items/StringItemType.h"
#include "model/products/ModelDocument.h"
#include "model/products/DocumentNumbers.h"
#include "model/products/PresetProduct.h"
#include "model/products/Product.h"
#include "model/products/SoftButtons.h"
#include "model/products/SourceKeys.h"

#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

// The first user preset's place among a controller's presets.
constexpr int kFirstUserPreset = 20;

// The name an item is written under: its node's own name. A folder named
// through one of its items shows that item's text instead, which the file
// does not keep.
const Util::String& OwnName(const CItem& item)
{
    return item.GetOwnName();
}

CItem* ChildAt(CItem& folder, int index)
{
    for (CItem* child = folder.GetFirstChild(); child; child = child->GetNextSibling())
        if (index-- == 0)
            return child;
    return nullptr;
}

CItem* ChildNamed(CItem& folder, const Util::String& name)
{
    CItem* found = nullptr;
    for (CItem* child = folder.GetFirstChild(); child; child = child->GetNextSibling()) {
        // Names that differ in length differ whatever their case.
        const Util::String& own = OwnName(*child);
        if (own.size() == name.size() && own.CompareNoCase(name.c_str()) == 0)
            found = child;
    }
    return found;
}

// Whether another item of the folder has the item's name: the file then
// holds a value for each, and the name finds only one of them.
bool SharesItsName(const CItem& item)
{
    const CItem* folder = item.GetParent();
    if (!folder)
        return false;
    for (const CItem* child = folder->GetFirstChild(); child; child = child->GetNextSibling())
        if (child != &item && OwnName(*child).CompareNoCase(OwnName(item).c_str()) == 0)
            return true;
    return false;
}

// Whether a text item holds other than the text it took: a text longer than
// the item keeps is cut.
bool TakenOtherwise(const CItem& item, const Util::String& text)
{
    if (!dynamic_cast<const CStringItemType*>(item.GetType()))
        return false;
    Util::String held = item.GetText();
    Util::String given = text;
    return held.Trim() != given.Trim();
}

Util::String NameOf(const Util::XMLElement& element)
{
    const char* name = element.GetAttribute("name");
    return name ? name : "";
}

Util::String MatchKey(const Util::String& name)
{
    Util::String key;
    for (char ch : name)
        if (ch != ' ')
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return key;
}

// The text of the element's "item" child of that name; empty when missing.
Util::String ItemText(const Util::XMLElement& element, const char* name)
{
    const Util::XMLElement item = element.FindChild("item", "name", name);
    return item.IsNull() ? Util::String() : item.GetText();
}

bool ItemInt(const Util::XMLElement& element, const char* name, int& value)
{
    return Util::TryParseWholeInt(ItemText(element, name), value);
}

// Whether the number the "item" child of that name gave lies within range;
// one outside is told.
bool ItemWithin(const Util::XMLElement& element, const char* name, int value, NumberRange<int> range)
{
    return IsNumberWithin(element.FindChild("item", "name", name), nullptr, value, range);
}

// A cell's "Source" says whether it is a source key; its "Command" is one byte.
constexpr NumberRange<int> kSourceFlag{0, 1};
constexpr NumberRange<int> kCommandByte{0, 255};

CItem* FindCloseName(CItem& folder, const Util::String& name, bool isFolder,
                     const Util::String& text, const std::set<Util::String>& storedNames)
{
    const Util::String key = MatchKey(name);
    const bool traced = Util::IsDebuggerAttached();
    CItem* best = nullptr;
    std::size_t bestLength = 0;
    for (CItem* candidate = folder.GetFirstChild(); candidate; candidate = candidate->GetNextSibling()) {
        if ((candidate->AsFolder() != nullptr) != isFolder || storedNames.count(OwnName(*candidate)))
            continue;
        CItemType* type = candidate->GetType();
        if (!text.empty() && (!type || !type->IsValidText(text, nullptr)))
            continue;
        const std::size_t common = LongestCommonSubstring(key, MatchKey(OwnName(*candidate))).size();
        if (traced)
            Util::GetTraceStream().Printf("*** Considering \"%s\" as match for \"%s\" common=%d\n",
                                          OwnName(*candidate).c_str(), name.c_str(), static_cast<int>(common));
        if (common > bestLength) {
            best = candidate;
            bestLength = common;
        }
    }
    if (!best || bestLength < 4 || bestLength <= 0.33 * name.size() || bestLength <= 0.33 * OwnName(*best).size())
        return nullptr;
    if (traced)
        Util::GetTraceStream().Printf("*** Accepting \"%s\" as match for \"%s\"\n\n", OwnName(*best).c_str(),
                                      name.c_str());
    return best;
}

void WarnKeyLeftOut(const Util::String& cellName, const Util::String& rowName, const char* why = "is out of range")
{
    const Util::String text = Util::String::Format("The soft key \"%s\" of \"%s\" %s and is left out.",
                                                   cellName.c_str(), rowName.c_str(), why);
    Util::ReportWarning(text.c_str());
    GetModelDocument().NoteLeftOut(text);
}

// A soft-key cell of an older file: "Button <cell>" inside "Row <row + 1>".
void ApplyOldSoftKey(CProduct& product, const Util::XMLElement& cellElement, CItem& cellItem)
{
    auto* softKeys = dynamic_cast<CSoftButtons*>(&product);
    if (!softKeys)
        return;
    const Util::String cellName = NameOf(cellElement);
    CItem* rowFolder = cellItem.GetParent();
    const Util::String rowName = rowFolder ? rowFolder->GetName() : Util::String();
    auto lastDigit = [](const Util::String& text) { return text.empty() ? -1 : text.back() - '0'; };
    const int cell = lastDigit(cellName);
    const int row = lastDigit(rowName) - 1;

    int selectsSource = 0;
    if (!ItemInt(cellElement, "Source", selectsSource) && !ItemText(cellElement, "Source").empty())
        return WarnKeyLeftOut(cellName, rowName, "names its source by no number");
    if (!ItemWithin(cellElement, "Source", selectsSource, kSourceFlag))
        return;
    CSoftButtons::Key key;
    bool valid = row >= 0 && row < softKeys->GetRowCount() && cell >= 0 && cell < CSoftButtons::kCellsPerRow;
    if (selectsSource != 0) {
        int source = -1;
        valid = valid && Util::TryParseWholeInt(ItemText(cellElement, "Label").substr(0, 4), source) &&
                source >= 0 && source < CSoftButtons::kSourceCount;
        key = CSoftButtons::Key::ForSource(source);
    } else {
        int command = CSoftButtons::kNoCommand;
        CItem* rowEmpty = rowFolder ? ChildNamed(*rowFolder, "Row empty") : nullptr;
        if (!(rowEmpty && rowEmpty->GetValue() == 1) && !ItemInt(cellElement, "Command", command)) {
            if (!ItemText(cellElement, "Command").empty())
                return WarnKeyLeftOut(cellName, rowName, "holds a command that is no number");
            command = CSoftButtons::kNoCommand;
        } else if (!ItemText(cellElement, "Command").empty() &&
                   !ItemWithin(cellElement, "Command", command, kCommandByte)) {
            return;
        }
        if (valid)
            key = command == CSoftButtons::kNoCommand ? CSoftButtons::Key{}
                                                     : CSoftButtons::Key::ForCommand(static_cast<unsigned>(command));
        if (valid && key.IsEmpty() && command != CSoftButtons::kNoCommand)
            return WarnKeyLeftOut(cellName, rowName, "holds a command this version does not know");
    }
    if (!valid)
        return WarnKeyLeftOut(cellName, rowName);
    softKeys->AssignKey(row, cell, key);
}

// A soft-key cell as this program writes it. Its items cannot be set one by
// one: a source key's label is a single byte, its source's number, which the
// file keeps in decimal (earlier files hold the byte itself, lost for 0 and
// for the white space of 9 to 11). The key is made from the cell's "Source"
// and "Command" and assigned, which lays out its row.
void ApplySoftKey(CSoftButtons& softKeys, const Util::XMLElement& cellElement, const CItem& cellItem, int row,
                  int cell)
{
    const CItem* rowFolder = cellItem.GetParent();
    const auto leftOut = [&](const char* why) {
        WarnKeyLeftOut(NameOf(cellElement), rowFolder ? rowFolder->GetName() : Util::String(), why);
    };
    int selectsSource = 0;
    int command = CSoftButtons::kNoCommand;
    if (ItemText(cellElement, "Source").empty())
        return;  // nothing said about this key: it stays as it is
    if (!ItemInt(cellElement, "Source", selectsSource))
        return leftOut("names its source by no number");
    if (!ItemWithin(cellElement, "Source", selectsSource, kSourceFlag))
        return;
    if (!ItemText(cellElement, "Command").empty()) {
        if (!ItemInt(cellElement, "Command", command))
            return leftOut("holds a command that is no number");
        if (!ItemWithin(cellElement, "Command", command, kCommandByte))
            return;
    }
    CSoftButtons::Key key;
    if (selectsSource != 0) {
        // A source key sends its source's command; the label's byte is the
        // source only where the command names none.
        int source = -1;
        for (int candidate = 0; candidate < CSoftButtons::kSourceCount && source < 0; ++candidate)
            if (CSoftButtons::Key::ForSource(candidate).command == command)
                source = candidate;
        const Util::String label = ItemText(cellElement, "Label");
        if (source < 0 && !label.empty() && !Util::TryParseWholeInt(label, source))
            source = static_cast<signed char>(label[0]);
        key = CSoftButtons::Key::ForSource(source);
    } else {
        key = CSoftButtons::Key::ForCommand(static_cast<unsigned>(command));
        if (key.IsEmpty() && command != CSoftButtons::kNoCommand)
            return leftOut("holds a command this version does not know");
    }
    if (selectsSource != 0 && !key.IsSource())
        return leftOut("is out of range");
    softKeys.AssignKey(row, cell, key);
}

void RebuildUserPresets(CPresetProduct& presets, const Util::XMLElement& element)
{
    const Util::XMLElement stored = element.FindChild("node", "name", "Presets");
    if (stored.IsNull())
        return;
    int index = 0;
    for (auto preset = stored.Begin(); preset != stored.End(); ++preset, ++index) {
        int used = 0, mode = 0;
        if (index < kFirstUserPreset || !ItemInt(preset, "Used", used) || used == 0 || !ItemInt(preset, "DSP mode", mode))
            continue;
        const int base = CPresetProduct::GetDspModeIndex(mode);
        if (base >= 0)
            presets.CreateUserPreset(base, index, false);
    }
}

}  // namespace

Util::String LongestCommonSubstring(const Util::String& a, const Util::String& b)
{
    std::size_t bestStart = 0, bestLength = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j) {
            std::size_t length = 0;
            while (i + length < a.size() && j + length < b.size() && a[i + length] == b[j + length])
                ++length;
            if (length > bestLength) {
                bestStart = i;
                bestLength = length;
            }
        }
    return Util::String(a.substr(bestStart, bestLength));
}

namespace {

using ItemFilter = std::function<bool(const CItem&)>;

// Where a stored setting stands in the file: the names of its folders and
// its own, a position for a name left empty.
Util::String StoredPath(const Util::String& folderPath, const Util::String& name, int position)
{
    const Util::String own = name.empty() ? Util::String::Format("[%d]", position) : name;
    return folderPath.empty() ? own : Util::String(folderPath + "\\" + own);
}

bool HasChildElements(const Util::XMLElement& element)
{
    return element.Begin() != element.End();
}

// A soft-key cell is read as one key from the items it names: an item the
// cell does not hold is left out, and so is a second value for one it holds
// (the key is made from the first).
void TellCellItemsNotTaken(const CProduct& product, const Util::XMLElement& element, CItem& cell,
                           SettingsNotTaken& notTaken, const Util::String& cellPath)
{
    int position = 0;
    std::set<const CItem*> given;
    for (auto child = element.Begin(); child != element.End(); ++child, ++position) {
        const Util::String name = NameOf(child);
        if (name.compare(0, 3, "TAG") == 0)
            continue;
        const CItem* item = child.GetName() == "item" ? ChildNamed(cell, name) : nullptr;
        if (!item)
            notTaken.NoItem(product, StoredPath(cellPath, name, position), child.GetText());
        else if (!given.insert(item).second)
            notTaken.Repeated(product, StoredPath(cellPath, name, position), child.GetText());
    }
}

// Sets the folder's items from the element's, and the folders below it the
// same way; with only, just the items it takes. What no item takes as the
// file holds it goes to notTaken (on the pass that sets every item).
// The items of the product set so far are itemsSet: a second value for one
// of them, in its folder or in a second node of that folder, is left out.
void MatchFolder(CProduct& product, const Util::XMLElement& element, CItem* folder, const ItemFilter& only,
                 SettingsNotTaken& notTaken, const Util::String& folderPath, std::set<const CItem*>& itemsSet)
{
    if (!folder)
        return;
    bool namesUsable = false;
    for (CItem* child = folder->GetFirstChild(); child && !namesUsable; child = child->GetNextSibling())
        namesUsable = !OwnName(*child).empty();
    const bool byPosition = !namesUsable || folder == product.GetSourcesItem();

    // Gathered the first time a name is matched by its likeness.
    std::optional<std::set<Util::String>> storedNames;
    const auto stored = [&]() -> const std::set<Util::String>& {
        if (!storedNames) {
            storedNames.emplace();
            for (auto child = element.Begin(); child != element.End(); ++child)
                storedNames->insert(NameOf(child));
        }
        return *storedNames;
    };

    int folders = 0, items = 0, position = 0;
    for (auto child = element.Begin(); child != element.End(); ++child, ++position) {
        const bool isFolder = child.GetName() == "node";
        const Util::String name = NameOf(child);
        if (name.compare(0, 3, "TAG") == 0)
            continue;
        int& counter = isFolder ? folders : items;
        const Util::String text = child.GetText();
        const Util::String path = StoredPath(folderPath, name, position);

        CItem* target = nullptr;
        if (byPosition)
            target = isFolder ? folder->GetFolder(folders) : ChildAt(*folder, items);
        else if (!name.empty())
            target = ChildNamed(*folder, name);
        if (!target && isFolder && (name == "Orvane" || name == "System"))
            target = ChildNamed(*folder, "Setup");
        // A folder an earlier definition kept in a top-level folder that this
        // one keeps at the root (a Falvo's "Setup\Audio" is "Audio" now).
        if (!target && isFolder && folder->GetParent() == product.GetRootItem())
            if (CItem* moved = ChildNamed(*product.GetRootItem(), name); moved && moved != folder && moved->AsFolder())
                target = moved;
        if (!target)
            target = FindCloseName(*folder, name, isFolder, text, stored());
        if (!target) {
            if (!only)
                notTaken.NoItem(product, path, text);
            ++counter;
            continue;
        }

        const bool targetFolder = target->AsFolder() != nullptr;
        if (!isFolder && !targetFolder && !itemsSet.insert(target).second && !SharesItsName(*target)) {
            if (!only)
                notTaken.Repeated(product, path, text);
            ++counter;
            continue;
        }
        if (!only && (isFolder ? !targetFolder && HasChildElements(child)
                               : targetFolder && !target->AsOptionalFolder() && !Util::String(text).Trim().empty()))
            notTaken.OtherKind(product, path, isFolder, text);
        // An item's element holds its value, an empty text included; a
        // folder's holds one only in a text of its own.
        const bool holdsValue = !isFolder || !Util::String(text).Trim().empty();
        if (holdsValue && (!only || (!isFolder && only(*target)))) {
            // The pass that sets every item tells; the pass of a few only takes back.
            const CItem::InitialText taken = target->SetInitialText(text);
            const bool takenOtherwise = taken == CItem::InitialText::TakenInPart ||
                                        (taken == CItem::InitialText::Taken && TakenOtherwise(*target, text));
            if (takenOtherwise && !only && !isFolder)
                notTaken.Changed(*target, product, path, text);
            else if (taken == CItem::InitialText::Taken)
                notTaken.Taken(*target);
            else if (!only && taken == CItem::InitialText::Refused)
                notTaken.Refused(*target, product, path, text);
            else if (!only)
                notTaken.Clamped(*target, product, path, text);
        }
        if (isFolder && targetFolder) {
            auto* softKeys = dynamic_cast<CSoftButtons*>(&product);
            int row = 0, cell = 0;
            if (name.compare(0, 7, "Button ") == 0) {
                if (!only) {
                    TellCellItemsNotTaken(product, child, *target, notTaken, path);
                    ApplyOldSoftKey(product, child, *target);
                }
            } else if (softKeys && softKeys->FindCell(*target, row, cell)) {
                if (!only) {
                    TellCellItemsNotTaken(product, child, *target, notTaken, path);
                    ApplySoftKey(*softKeys, child, *target, row, cell);
                }
            } else {
                MatchFolder(product, child, target, only, notTaken, path, itemsSet);
            }
        }
        ++counter;
    }
    // The sources' folders stand for the keys by their places: one missing
    // moves every later key's settings, so a short count is told as a
    // folder too many is.
    if (!only && folder == product.GetSourcesItem() && folders < folder->GetFolderCount())
        notTaken.FewerFolders(product, folderPath, folders, folder->GetFolderCount());
}

}  // namespace

void CConfigDoc::MatchSettings(CProduct& product, const Util::XMLElement& element, CItem* folder)
{
    if (!folder)
        return;
    std::set<const CItem*> itemsSet;
    MatchFolder(product, element, folder, {}, settingsNotTaken, {}, itemsSet);
    // Once the whole folder is set: reading the sources' legends walks every
    // product's source folders.
    product.ReadSourceLegends();
    // A key the file gives a product stays that product's: settings that
    // say its source is not enabled give way, and the user is told.
    bool enabledForHolder = false;
    for (int key = 0; key < kSourceKeyCount; ++key) {
        const CProduct* holder = CProduct::GetPexilKeyProduct(key);
        if (!holder || product.IsSourceEnabledBySettings(key).value_or(true))
            continue;
        ReportUnread(Util::String::Format(
            "Product %s: its source key %s is not enabled in the %s's settings; the source is enabled for it",
            holder->GetDisplayName().c_str(), DefaultSourceLegends[key], product.GetDisplayName().c_str()));
        CProduct::UpdateSourceItems(key, true);
        enabledForHolder = true;
    }
    if (enabledForHolder)
        product.ReadSourceLegends();
}

void CConfigDoc::ApplySettings(const Util::XMLElement& root, const ProductIdMap& products, const ItemFilter& only)
{
    const Util::XMLElement settings = root.FindChild("Settings");
    if (settings.IsNull())
        return;
    // The stored products by the name of their root, each name's in file
    // order: a product looks only at those of its own name.
    std::unordered_map<Util::String, std::vector<Util::XMLElement>> byName;
    for (auto node = settings.Begin(); node != settings.End(); ++node)
        byName[NameOf(node)].push_back(node);
    // The nodes a product took, to tell those none took, and the products
    // that took one: a product takes the first node that names it.
    std::set<const TiXmlElement*> taken;
    std::set<const CProduct*> set;
    const Util::Vector<CProduct*> system = SystemProducts();
    for (auto at = system.rbegin(); at != system.rend(); ++at) {
        CProduct* product = *at;
        CItem* rootItem = product ? product->GetRootItem() : nullptr;
        if (!rootItem || product->IsSpeaker())
            continue;
        const auto named = byName.find(OwnName(*rootItem));
        if (named == byName.end())
            continue;
        for (const Util::XMLElement& node : named->second) {
            const std::optional<int> id = ReadIntAttribute(node, "id", kWrittenIds);
            const auto found = id ? products.find(*id) : products.end();
            const bool matched = found != products.end() && found->second == product;
            const bool first = matched && set.insert(product).second;
            if (only) {
                if (first) {
                    std::set<const CItem*> itemsSet;
                    MatchFolder(*product, node, rootItem, only, settingsNotTaken, {}, itemsSet);
                }
                continue;
            }
            if (auto* presets = dynamic_cast<CPresetProduct*>(product))
                RebuildUserPresets(*presets, node);
            if (matched)
                taken.insert(node.GetNode());
            if (first)
                MatchSettings(*product, node, rootItem);
            else if (matched)
                settingsNotTaken.SecondNode(NameOf(node), TextAttribute(node, "id"), *product);
        }
    }
    if (only)
        return;
    for (auto node = settings.Begin(); node != settings.End(); ++node)
        if (!taken.count(node.GetNode()))
            settingsNotTaken.NoProduct(NameOf(node), TextAttribute(node, "id"));
    // The writer writes the settings once.
    for (auto more = root.Children("Settings"); more != root.End(); ++more)
        if (!(*more == settings))
            ReportUnread(Util::String::Format("The element <Settings> at line %d: the document holds its settings "
                                              "already; these are left out",
                                              more.GetLine()));
}
