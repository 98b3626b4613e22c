#pragma once

// Registry keys as the programs use them: HKEY handles with the four predefined
// roots, and WinUtil::CRegistryKey, which opens (creating when missing) a key,
// reads and writes values while keeping an existing value's type, enumerates
// sub-keys and values and deletes whole key trees. The hives themselves are
// kept by the platform layer (platform/Registry.h).

#include "foundation/String.h"
#include "platform/Registry.h"

#include <cstdint>

// An open key; null when none is open. The predefined roots are never closed.
using HKEY = Platform::RegistryKey*;
extern const HKEY HKEY_CLASSES_ROOT;
extern const HKEY HKEY_CURRENT_USER;
extern const HKEY HKEY_LOCAL_MACHINE;
extern const HKEY HKEY_USERS;

// Value types as GetValueType answers them.
inline constexpr unsigned long REG_NONE = Platform::RegistryNone;
inline constexpr unsigned long REG_SZ = Platform::RegistryString;
inline constexpr unsigned long REG_DWORD = Platform::RegistryDword;

namespace WinUtil {

class CRegistryKey {
public:
    class SubKeyIterator;
    class ValueIterator;

    // An empty key: no handle.
    CRegistryKey() = default;
    // Opens the key below root, creating it and any missing parent when needed.
    // On failure (for example a hive the user may not write) the key has no
    // handle. A key below another open key is kept as a path below that key's
    // hive root, so it stays valid when the other key is closed.
    CRegistryKey(HKEY root, const Util::String& subKey);
    CRegistryKey(const CRegistryKey& parent, const Util::String& name);
    // Takes over an open handle; such a key has no root and cannot be deleted.
    explicit CRegistryKey(HKEY handle);
    // Copies reopen the same root and path (a taken-over handle is duplicated).
    CRegistryKey(const CRegistryKey& other);
    CRegistryKey& operator=(const CRegistryKey& other);
    ~CRegistryKey();

    // Opens an existing key for looking up values: nothing is created; the key
    // has no handle when it does not exist.
    static CRegistryKey OpenExisting(HKEY root, const Util::String& subKey);

    bool IsOpen() const { return key != nullptr; }
    HKEY GetHandle() const { return key; }
    Util::String GetSubKey() const { return subKey; }

    // Value names: the empty name (or null) is the key's default value.
    // A REG_DWORD as NumberText gives it, a REG_SZ as its text, anything else as "".
    Util::String ReadString(const Util::String& valueName) const;
    // A REG_DWORD's text: "%d" of the number taken as signed.
    static Util::String NumberText(std::uint32_t number);
    // A REG_DWORD as it is, a REG_SZ converted as an unsigned number (0 when it
    // does not convert), a missing value as 0.
    std::uint32_t ReadInt(const Util::String& valueName) const;
    // Into an existing REG_SZ value as "%d" text, otherwise as REG_DWORD.
    bool WriteInt(const Util::String& valueName, std::uint32_t number);
    // Into an existing REG_DWORD value as that number when the text converts to
    // an unsigned number, otherwise as REG_SZ (replacing a REG_DWORD value).
    bool WriteString(const Util::String& valueName, const Util::String& text);
    bool DeleteValue(const Util::String& valueName);
    // REG_SZ, REG_DWORD, or 0 when the value cannot be read.
    unsigned long GetValueType(const Util::String& valueName) const;

    // Deletes every value and sub-key, deepest first, then the key itself; the
    // handle is closed. False when something could not be deleted.
    bool DeleteTree();

private:
    bool SetPath(HKEY rootKey, const Util::String& path);
    void Close();

    HKEY key = nullptr;
    HKEY root = nullptr;
    Util::String subKey;
};

// Walks the sub-keys of a key: current() is each sub-key in turn, opened below
// the key; at the end it has no handle.
class CRegistryKey::SubKeyIterator {
public:
    explicit SubKeyIterator(const CRegistryKey& key);
    void Next();
    bool AtEnd() const { return !current.IsOpen(); }
    const CRegistryKey& Current() const { return current; }
    Util::String CurrentName() const { return name; }

private:
    int index = 0;
    CRegistryKey current;
    CRegistryKey parent;
    Util::String name;
};

// Walks the value names of a key; Current() is empty at the end.
class CRegistryKey::ValueIterator {
public:
    explicit ValueIterator(const CRegistryKey& key);
    void Next();
    bool AtEnd() const { return atEnd; }
    const Util::String& Current() const { return current; }

private:
    int index = 0;
    Util::String current;
    CRegistryKey key;
    bool atEnd = false;
};

}  // namespace WinUtil
