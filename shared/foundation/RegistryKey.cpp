/*
 * Opens, reads, writes, enumerates and deletes registry keys on top of the platform layer's key
 * objects. A CRegistryKey opened by path keeps a hive root and the path below it beside its
 * handle: SetPath fills in the first two, Create or Open then yields the handle, and copies reopen
 * from the same pair. Handles are heap objects that Close deletes, except the four predefined
 * roots, which are statics recognised by address. Writes look up the stored type first, and the
 * iterators walk by index with their own copy of the key.
 */
#include "foundation/RegistryKey.h"

#include "foundation/UserMessage.h"

#include <optional>

namespace {

using Platform::RegistryHive;
using Platform::RegistryKey;
using Platform::RegistryValue;

// The predefined roots. A key holds a std::string, which not every compiler
// can build at compile time, so the roots are built before the static
// initialisers of other files instead (which may already open keys).
[[gnu::init_priority(101)]] RegistryKey classesRoot = RegistryKey::Root(RegistryHive::ClassesRoot);
[[gnu::init_priority(101)]] RegistryKey currentUserRoot = RegistryKey::Root(RegistryHive::CurrentUser);
[[gnu::init_priority(101)]] RegistryKey localMachineRoot = RegistryKey::Root(RegistryHive::LocalMachine);
[[gnu::init_priority(101)]] RegistryKey usersRoot = RegistryKey::Root(RegistryHive::Users);

bool IsPredefined(HKEY key)
{
    return key == &classesRoot || key == &currentUserRoot || key == &localMachineRoot || key == &usersRoot;
}

HKEY RootOf(HKEY key)
{
    switch (key->Hive()) {
    case RegistryHive::ClassesRoot: return &classesRoot;
    case RegistryHive::CurrentUser: return &currentUserRoot;
    case RegistryHive::LocalMachine: return &localMachineRoot;
    case RegistryHive::Users: return &usersRoot;
    }
    return nullptr;
}

HKEY Adopt(std::optional<RegistryKey> opened)
{
    return opened ? new RegistryKey(std::move(*opened)) : nullptr;
}

// A damaged hive file is a problem the user must hear of, so the programs show
// the registry's warnings as message boxes.
const bool warningsShown = [] {
    Platform::SetRegistryWarningHandler(
        [](const std::string& message) { WinUtil::ShowMessageBox(message, "Registry", WinUtil::MB_ICONWARNING); });
    return true;
}();

}  // namespace

const HKEY HKEY_CLASSES_ROOT = &classesRoot;
const HKEY HKEY_CURRENT_USER = &currentUserRoot;
const HKEY HKEY_LOCAL_MACHINE = &localMachineRoot;
const HKEY HKEY_USERS = &usersRoot;

namespace WinUtil {

CRegistryKey::CRegistryKey(HKEY rootKey, const Util::String& path)
{
    if (SetPath(rootKey, path))
        key = Adopt(root->Create(subKey));
}

// A parent without a handle passes null, which SetPath refuses, so this key has no handle either.
CRegistryKey::CRegistryKey(const CRegistryKey& parent, const Util::String& name) : CRegistryKey(parent.key, name)
{
}

CRegistryKey::CRegistryKey(HKEY handle) : key(handle)
{
}

CRegistryKey::CRegistryKey(const CRegistryKey& other)
{
    *this = other;
}

CRegistryKey& CRegistryKey::operator=(const CRegistryKey& other)
{
    if (this != &other) {
        Close();
        root = other.root;
        subKey = other.subKey;
        // With a root the key is opened again by path; a taken-over handle is duplicated unless it
        // is predefined. Closing the copy therefore leaves the original's handle alone.
        if (root)
            key = Adopt(root->Create(subKey));
        else if (other.key)
            key = IsPredefined(other.key) ? other.key : new RegistryKey(*other.key);
    }
    return *this;
}

CRegistryKey::~CRegistryKey()
{
    Close();
}

CRegistryKey CRegistryKey::OpenExisting(HKEY rootKey, const Util::String& path)
{
    CRegistryKey opened;
    if (opened.SetPath(rootKey, path))
        opened.key = Adopt(opened.root->Open(opened.subKey));
    return opened;
}

bool CRegistryKey::SetPath(HKEY rootKey, const Util::String& path)
{
    if (!rootKey)
        return false;
    // Below another open key: the same key as a path below that key's hive root.
    root = IsPredefined(rootKey) ? rootKey : RootOf(rootKey);
    // Below a key at "Software\App", the path "View" becomes "Software\App\View" under the hive's
    // root; directly below a predefined root it stays "View".
    subKey = IsPredefined(rootKey) ? Util::String() : Util::String(rootKey->Path());
    if (!path.empty())
        subKey += (subKey.empty() ? "" : "\\") + path;
    return true;
}

void CRegistryKey::Close()
{
    if (key && !IsPredefined(key))
        delete key;
    key = nullptr;
}

Util::String CRegistryKey::ReadString(const Util::String& valueName) const
{
    if (!key)
        return {};
    std::optional<RegistryValue> value = key->GetValue(valueName);
    if (!value)
        return {};
    if (value->type == REG_DWORD)
        return NumberText(value->number);
    if (value->type == REG_SZ)
        return value->text;
    return {};
}

Util::String CRegistryKey::NumberText(std::uint32_t number)
{
    // The cast makes the stored number signed: 4294967295 reads as "-1".
    return Util::String::Format("%d", static_cast<int>(number));
}

std::uint32_t CRegistryKey::ReadInt(const Util::String& valueName) const
{
    if (!key)
        return 0;
    std::optional<RegistryValue> value = key->GetValue(valueName);
    if (!value)
        return 0;
    if (value->type == REG_SZ) {
        unsigned number = 0;
        return Util::String(value->text).ToUInt(number) ? number : 0;
    }
    return value->number;
}

bool CRegistryKey::WriteInt(const Util::String& valueName, std::uint32_t number)
{
    // WriteInt and WriteString call each other without looping: each hands over only when the
    // stored type is the other's, and the callee then finds its own type and writes.
    if (GetValueType(valueName) == REG_SZ)
        return WriteString(valueName, Util::String::Format("%d", static_cast<int>(number)));
    return key && key->SetValue(valueName, RegistryValue::Dword(number));
}

bool CRegistryKey::WriteString(const Util::String& valueName, const Util::String& text)
{
    // Stored texts end at their first NUL, as the registry keeps them.
    Util::String value(text.c_str());
    if (GetValueType(valueName) == REG_DWORD) {
        unsigned number = 0;
        // Over a stored number, "12" is kept as the number 12; "abc" does not convert, so the old
        // value is deleted and a text takes its place.
        if (value.ToUInt(number))
            return WriteInt(valueName, number);
        DeleteValue(valueName);
    }
    return key && key->SetValue(valueName, RegistryValue::String(value));
}

bool CRegistryKey::DeleteValue(const Util::String& valueName)
{
    return key && key->DeleteValue(valueName);
}

unsigned long CRegistryKey::GetValueType(const Util::String& valueName) const
{
    if (!key)
        return 0;
    std::optional<RegistryValue> value = key->GetValue(valueName);
    return value ? value->type : 0;
}

bool CRegistryKey::DeleteTree()
{
    if (!key)
        return false;
    // Names are collected before deleting because the iterators go by index: with a, b, c,
    // removing a would move b to index 0, and the next step, at index 1, would read c.
    Util::Vector<Util::String> values;
    for (ValueIterator it(*this); !it.AtEnd(); it.Next())
        values.push_back(it.Current());
    bool ok = true;
    // DeleteValue stands before ok so that one failure does not stop the remaining deletions.
    for (const Util::String& name : values)
        ok = DeleteValue(name) && ok;

    Util::Vector<Util::String> subKeys;
    for (SubKeyIterator it(*this); !it.AtEnd(); it.Next())
        subKeys.push_back(it.CurrentName());
    for (const Util::String& name : subKeys) {
        CRegistryKey child(*this, name);
        ok = child.DeleteTree() && ok;
    }

    // The handle is closed before the key itself is deleted through its root. A taken-over handle
    // has no root, so its contents are deleted but the answer is false.
    Close();
    if (!root)
        return false;
    return root->DeleteSubKey(subKey) && ok;
}

CRegistryKey::SubKeyIterator::SubKeyIterator(const CRegistryKey& key) : parent(key)
{
    Next();
}

void CRegistryKey::SubKeyIterator::Next()
{
    std::optional<std::string> found;
    if (parent.key)
        found = parent.key->SubKeyName(static_cast<size_t>(index));
    ++index;
    if (found) {
        name = *found;
        current = CRegistryKey(parent, name);
    } else {
        // Dropping the parent closes its handle and keeps later calls at the end, since there is
        // nothing left to ask.
        name.clear();
        current = CRegistryKey();
        parent = CRegistryKey();
    }
}

CRegistryKey::ValueIterator::ValueIterator(const CRegistryKey& key) : key(key)
{
    Next();
}

void CRegistryKey::ValueIterator::Next()
{
    std::optional<std::string> found;
    if (key.key)
        found = key.key->ValueName(static_cast<size_t>(index));
    ++index;
    // A separate flag marks the end because an empty name is also the default value's.
    atEnd = !found;
    current = found ? Util::String(*found) : Util::String();
}

}  // namespace WinUtil
