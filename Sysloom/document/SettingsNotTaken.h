#pragma once

// The stored settings of a document being read that its items did not take
// as the file holds them, each with the line that tells it: a setting that
// names no item, a value an item refuses, a value an item clamps into its
// range. Such a value stops counting once its item takes a stored value
// after all, as the presets' room profiles do when the settings that name
// the profiles are applied again after the profiles are read.

#include "foundation/String.h"

#include <unordered_map>
#include <vector>

class CItem;
class CProduct;

class SettingsNotTaken {
public:
    // path: the setting as the file names it, folders first.
    void NoItem(const CProduct& product, const Util::String& path, const Util::String& text);
    // A folder of the file that names a single value, or a value that names a folder.
    void OtherKind(const CProduct& product, const Util::String& path, bool storedFolder, const Util::String& text);
    void Refused(const CItem& item, const CProduct& product, const Util::String& path, const Util::String& text);
    void Clamped(const CItem& item, const CProduct& product, const Util::String& path, const Util::String& text);
    // A text the item took otherwise than the file holds it (cut to its length).
    void Changed(const CItem& item, const CProduct& product, const Util::String& path, const Util::String& text);
    void Taken(const CItem& item);
    // A product's settings no product of the system takes: the name and id
    // the file gives them match none.
    void NoProduct(const Util::String& name, const Util::String& id);
    // A second settings node for a product that took one: the first is kept.
    void SecondNode(const Util::String& name, const Util::String& id, const CProduct& product);
    // A second value for a setting already set from the file: the first is kept.
    void Repeated(const CProduct& product, const Util::String& path, const Util::String& text);
    // A folder whose folders are read by their places, given fewer of them
    // than it holds: each after the one missing took the settings of another.
    void FewerFolders(const CProduct& product, const Util::String& path, int given, int held);

    // The lines, in the order the file holds the settings.
    std::vector<Util::String> Lines() const;
    void Clear();

private:
    void Add(const CItem* item, Util::String line);

    struct Entry {
        Util::String line;
        bool counts = true;
    };
    std::vector<Entry> entries;
    // The entries of each item that refused or clamped a value and has not
    // taken one since: a file may repeat a setting many times.
    std::unordered_map<const CItem*, std::vector<std::size_t>> byItem;
};
