#pragma once

// The in-memory form of one registry hive and its text file form:
//
//   ; comment
//   [HKEY_CURRENT_USER\Software\Orvane\Configuration Program\Options]
//   "Check Port"=dword:00000001
//   "Last Port"="COM1"
//   @="the key's default value"
//
// Every key is written as its own section (empty keys too), sub-keys in order.
// In quoted names and texts "\\" and "\"" stand for themselves, "\n", "\r",
// "\t" for line breaks and tabs, and "\xHH" for any other control byte; other
// bytes (Latin-1 text) are written as they are.

#include "platform/Registry.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::RegistryText {

bool SameName(std::string_view a, std::string_view b);

struct NamedValue {
    std::string name;
    RegistryValue value;
};

// Finds the entries of a list by name without case. A short list is searched
// in turn; a long one keeps an open-addressing table of positions, so that a
// list of many entries is filled and searched in linear time without an
// allocation per entry. names(i) answers the name of entry i.
class NameIndex {
public:
    static constexpr std::size_t npos = std::size_t(-1);

    // What Find and Appended are given for a name: computed once when a name
    // is looked for and then added.
    static std::size_t Hash(std::string_view name) { return FoldedHash(name); }

    template <class Names>
    std::size_t Find(std::string_view name, std::size_t count, const Names& names) const
    {
        return Find(name, Hash(name), count, names);
    }

    template <class Names>
    std::size_t Find(std::string_view name, std::size_t hash, std::size_t count, const Names& names) const
    {
        if (slots_.empty()) {
            for (std::size_t i = 0; i < count; ++i)
                if (SameName(names(i), name))
                    return i;
            return npos;
        }
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
            const std::uint64_t slot = slots_[s];
            if (slot == 0)
                return npos;
            const std::size_t position = std::size_t(slot & 0xffffffffU) - 1;
            if ((slot >> 32) == Tag(hash) && SameName(names(position), name))
                return position;
        }
    }

    // The last of count entries was appended; hash is its name's.
    template <class Names>
    void Appended(std::size_t count, std::size_t hash, const Names& names)
    {
        if (slots_.empty() ? count >= kIndexedFrom : 2 * count > slots_.size())
            Rebuild(count, names);
        else if (!slots_.empty())
            Place(hash, count - 1);
    }

    template <class Names>
    void Rebuild(std::size_t count, const Names& names)
    {
        slots_.clear();
        if (count < kIndexedFrom)
            return;
        slots_.assign(std::bit_ceil(2 * count), 0);
        for (std::size_t i = 0; i < count; ++i)
            Place(FoldedHash(names(i)), i);
    }

    // Indexes count entries at once, where a name may come again: a later
    // entry of an earlier one's name is left out of the index and handed to
    // repeated(earlier, later). One pass over the names, so that the lookups
    // of many names overlap.
    template <class Names, class Repeated>
    void Build(std::size_t count, const Names& names, const Repeated& repeated)
    {
        slots_.clear();
        if (count < kIndexedFrom) {
            for (std::size_t later = 1; later < count; ++later)
                if (const std::size_t earlier = Find(names(later), later, names); earlier != npos)
                    repeated(earlier, later);
            return;
        }
        slots_.assign(std::bit_ceil(2 * count), 0);
        const std::size_t mask = slots_.size() - 1;
        // The hashes of the next few names, their slots fetched while earlier
        // names are placed: the slots of many names lie far apart in memory.
        constexpr std::size_t kAhead = 16;
        std::size_t ahead[kAhead];
        const auto fetch = [&](std::size_t i) {
            ahead[i % kAhead] = FoldedHash(names(i));
            __builtin_prefetch(&slots_[ahead[i % kAhead] & mask]);
        };
        for (std::size_t i = 0; i < std::min(count, kAhead); ++i)
            fetch(i);
        for (std::size_t i = 0; i < count; ++i) {
            const std::string_view name = names(i);
            const std::size_t hash = ahead[i % kAhead];
            if (i + kAhead < count)
                fetch(i + kAhead);
            std::size_t s = hash & mask;
            for (; slots_[s] != 0; s = (s + 1) & mask) {
                const std::size_t position = std::size_t(slots_[s] & 0xffffffffU) - 1;
                if ((slots_[s] >> 32) == Tag(hash) && SameName(names(position), name))
                    break;
            }
            if (slots_[s] == 0)
                slots_[s] = Tag(hash) << 32 | static_cast<std::uint64_t>(i + 1);
            else
                repeated(std::size_t(slots_[s] & 0xffffffffU) - 1, i);
        }
    }

private:
    static constexpr std::size_t kIndexedFrom = 8;
    static std::size_t FoldedHash(std::string_view name);
    static std::uint64_t Tag(std::size_t hash) { return hash >> 32; }
    void Place(std::size_t hash, std::size_t position);

    // The hash's upper half, then position + 1; 0 for a free slot. The tag
    // spares most comparisons of names that merely share a slot.
    std::vector<std::uint64_t> slots_;
};

// Keys may nest at most this deep below the hive's top; a deeper section makes
// the hive damaged and a deeper key cannot be created.
inline constexpr std::size_t kMaxKeyDepth = 512;

class Key {
public:
    std::string name;
    std::vector<Key> subKeys;  // ordered by name without case

    Key* FindSubKey(std::string_view name);
    const Key* FindSubKey(std::string_view name) const;
    // The sub-key of that name, added in order when missing.
    Key& SubKey(std::string_view name);
    bool RemoveSubKey(std::string_view name);

    // In the order first written.
    const std::vector<NamedValue>& Values() const { return values_; }
    const RegistryValue* FindValue(std::string_view name) const;
    // True when the stored value changed.
    bool SetValue(std::string_view name, RegistryValue value);
    // Replaces the values with these, as a file lists them: a name that comes
    // again replaces the value of its first in place, as SetValue would.
    void AssignValues(std::vector<NamedValue> values);
    bool RemoveValue(std::string_view name);

private:
    std::size_t PositionOf(std::string_view name, std::size_t hash) const;

    std::vector<NamedValue> values_;
    NameIndex valueIndex_;
};

// The names of a key path, empty names dropped.
std::vector<std::string> SplitPath(std::string_view path);

// Follows the path's names down from the root; null when a key is missing.
const Key* Find(const Key& root, const std::vector<std::string>& names);
Key* Find(Key& root, const std::vector<std::string>& names);

// Why a hive file could not be read.
class DamagedError : public std::runtime_error {
public:
    DamagedError(int line, const std::string& reason);
    int Line() const { return line_; }

private:
    int line_;
};

Key Parse(std::string_view text, std::string_view hiveName);
std::string Serialize(const Key& root, std::string_view hiveName);

}  // namespace Platform::RegistryText
