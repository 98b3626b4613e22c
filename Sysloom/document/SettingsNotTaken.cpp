/*
 * Builds a message for each stored setting that was dropped or read otherwise, and keeps the
 * messages in the order they were reported. The reporting methods word their text and hand it to
 * Add, which also notes the entry's index under the item when one is given. Taken uses those
 * indexes to stop an item's messages from counting, and Lines returns those that still count.
 * Entries are flagged, not erased, because the indexes in byItem hold only while entries keeps its
 * positions.
 */
#include "document/SettingsNotTaken.h"

#include "model/items/Item.h"
#include "model/products/Product.h"

#include <utility>

namespace {

Util::String Line(const CProduct& product, const Util::String& path, const Util::String& what)
{
    return Util::String::Format("Setting \"%s\" of the %s: %s", path.c_str(), product.GetDisplayName().c_str(),
                                what.c_str());
}

// What a setting held and lost: its value in quotes, or nothing for none.
Util::String LeftOut(const Util::String& text)
{
    // A text of blanks alone counts as no value and gives a plain "left out", while " 5 " gives
    // "5" in quotes before it.
    Util::String held(text);
    held.Trim();
    return held.empty() ? Util::String("left out") : Util::String::Format("\"%s\" left out", held.c_str());
}

// Unlike LeftOut, this keeps the quotes around an empty value, so a refused blank still shows as
// "" in the line.
Util::String Quoted(const Util::String& text)
{
    Util::String held(text);
    held.Trim();
    return Util::String::Format("\"%s\"", held.c_str());
}

}  // namespace

void SettingsNotTaken::NoItem(const CProduct& product, const Util::String& path, const Util::String& text)
{
    // With no item to file the line under, a later Taken can't withdraw it; it stays until Clear.
    Add(nullptr, Line(product, path, "no such setting; " + LeftOut(text)));
}

void SettingsNotTaken::OtherKind(const CProduct& product, const Util::String& path, bool storedFolder,
                                 const Util::String& text)
{
    const Util::String what = storedFolder ? Util::String("a single value here, not a folder; the folder left out")
                                           : "a folder here, not a single value; " + LeftOut(text);
    Add(nullptr, Line(product, path, what));
}

void SettingsNotTaken::Refused(const CItem& item, const CProduct& product, const Util::String& path,
                               const Util::String& text)
{
    Add(&item, Line(product, path, Quoted(text) + " is not a value it takes; left out"));
}

void SettingsNotTaken::Clamped(const CItem& item, const CProduct& product, const Util::String& path,
                               const Util::String& text)
{
    // The item's text is read here, so the item must already hold the clamped value when this is
    // called.
    Add(&item, Line(product, path, Quoted(text) + " is out of range; read as " + Quoted(item.GetText())));
}

void SettingsNotTaken::Changed(const CItem& item, const CProduct& product, const Util::String& path,
                               const Util::String& text)
{
    Add(&item, Line(product, path, Quoted(text) + " is read as " + Quoted(item.GetText())));
}

void SettingsNotTaken::NoProduct(const Util::String& name, const Util::String& id)
{
    Add(nullptr, Util::String::Format("Settings \"%s\" (id \"%s\"): no product of the system has them; left out",
                                      name.c_str(), id.c_str()));
}

void SettingsNotTaken::SecondNode(const Util::String& name, const Util::String& id, const CProduct& product)
{
    Add(nullptr, Util::String::Format("Settings \"%s\" (id \"%s\"): the %s has its settings already; left out",
                                      name.c_str(), id.c_str(), product.GetDisplayName().c_str()));
}

void SettingsNotTaken::Repeated(const CProduct& product, const Util::String& path, const Util::String& text)
{
    Add(nullptr, Line(product, path, "set twice; the second value " + LeftOut(text)));
}

void SettingsNotTaken::FewerFolders(const CProduct& product, const Util::String& path, int given, int held)
{
    Add(nullptr, Line(product, path,
                      Util::String::Format("%d folders where it holds %d; each is read by its place, so those after "
                                           "the one missing may hold the settings of another",
                                           given, held)));
}

void SettingsNotTaken::Add(const CItem* item, Util::String line)
{
    // The size before the push is the index the new entry will get, so this has to come before
    // entries grows.
    if (item)
        byItem[item].push_back(entries.size());
    entries.push_back({std::move(line)});
}

void SettingsNotTaken::Taken(const CItem& item)
{
    const auto found = byItem.find(&item);
    if (found == byItem.end())
        return;
    for (const std::size_t at : found->second)
        entries[at].counts = false;
    // Once the list is gone, a further Taken returns early, and a value refused later starts a new
    // list that counts again.
    byItem.erase(found);
}

std::vector<Util::String> SettingsNotTaken::Lines() const
{
    std::vector<Util::String> lines;
    for (const Entry& entry : entries)
        if (entry.counts)
            lines.push_back(entry.line);
    return lines;
}

void SettingsNotTaken::Clear()
{
    // Both go together: an index left in byItem would point past the end of entries or at another
    // setting's line.
    entries.clear();
    byItem.clear();
}
