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

#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Platform::RegistryText {

bool SameName(std::string_view a, std::string_view b);

struct NamedValue {
    std::string name;
    RegistryValue value;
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
    bool SetValue(std::string_view name, const RegistryValue& value);
    bool RemoveValue(std::string_view name);

private:
    std::vector<NamedValue> values_;
    // Each value's name folded to lower case -> its position in values_, so that
    // a key of many values is read and filled in linear time.
    std::unordered_map<std::string, std::size_t> valueIndex_;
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
