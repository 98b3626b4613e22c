#include "platform/Registry.h"

#include "platform/RegistryStore.h"

#include <cerrno>
#include <memory>

namespace Platform {
namespace {

using RegistryText::Key;

constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;

bool IsValidKeyName(const std::string& name)
{
    if (name.size() > kMaxKeyName)
        return false;
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

std::string JoinPath(const std::vector<std::string>& names)
{
    std::string path;
    for (const std::string& name : names)
        path += (path.empty() ? "" : "\\") + name;
    return path;
}

std::vector<std::string> Below(const std::string& path, std::string_view subPath)
{
    std::vector<std::string> names = RegistryText::SplitPath(path);
    for (std::string& name : RegistryText::SplitPath(subPath))
        names.push_back(std::move(name));
    return names;
}

// The key of the given path in the current hive, or null with errno set. The
// hive stays alive as long as the caller holds it.
const Key* ReadKey(RegistryHive hive, const std::vector<std::string>& names, std::shared_ptr<const Key>& root)
{
    root = RegistryStore::Read(hive);
    if (!root)
        return nullptr;
    const Key* key = RegistryText::Find(*root, names);
    if (!key)
        errno = ENOENT;
    return key;
}

Key& ExistingKey(Key& root, const std::vector<std::string>& names)
{
    Key* key = RegistryText::Find(root, names);
    if (!key)
        throw RegistryStore::ChangeRefused{ENOENT};
    return *key;
}

}  // namespace

const char* RegistryHiveName(RegistryHive hive)
{
    switch (hive) {
    case RegistryHive::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case RegistryHive::CurrentUser: return "HKEY_CURRENT_USER";
    case RegistryHive::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case RegistryHive::Users: return "HKEY_USERS";
    }
    return "HKEY_UNKNOWN";
}

std::optional<RegistryKey> RegistryKey::Open(std::string_view subPath) const
{
    std::vector<std::string> names = Below(path_, subPath);
    std::shared_ptr<const Key> root;
    if (!ReadKey(hive_, names, root))
        return std::nullopt;
    return RegistryKey(hive_, JoinPath(names));
}

std::optional<RegistryKey> RegistryKey::Create(std::string_view subPath) const
{
    std::vector<std::string> own = RegistryText::SplitPath(path_);
    std::vector<std::string> added = RegistryText::SplitPath(subPath);
    for (const std::string& name : added) {
        if (!IsValidKeyName(name) || own.size() + added.size() > RegistryText::kMaxKeyDepth) {
            errno = EINVAL;
            return std::nullopt;
        }
    }
    // A key that exists needs no change, so a hive the user may only read still
    // opens its existing keys.
    std::shared_ptr<const Key> current;
    if (ReadKey(hive_, Below(path_, subPath), current))
        return RegistryKey(hive_, JoinPath(Below(path_, subPath)));
    bool ok = RegistryStore::Change(hive_, [&](Key& root) {
        Key* key = &ExistingKey(root, own);
        bool changed = false;
        for (const std::string& name : added) {
            changed = changed || !key->FindSubKey(name);
            key = &key->SubKey(name);
        }
        return changed;
    });
    if (!ok)
        return std::nullopt;
    return RegistryKey(hive_, JoinPath(Below(path_, subPath)));
}

bool RegistryKey::Exists() const
{
    std::shared_ptr<const Key> root;
    return ReadKey(hive_, RegistryText::SplitPath(path_), root) != nullptr;
}

std::optional<RegistryValue> RegistryKey::GetValue(std::string_view name) const
{
    std::shared_ptr<const Key> root;
    const Key* key = ReadKey(hive_, RegistryText::SplitPath(path_), root);
    if (!key)
        return std::nullopt;
    const RegistryValue* value = key->FindValue(name);
    if (!value) {
        errno = ENOENT;
        return std::nullopt;
    }
    return *value;
}

bool RegistryKey::SetValue(std::string_view name, const RegistryValue& value) const
{
    if (name.size() > kMaxValueName || (value.type != RegistryString && value.type != RegistryDword)) {
        errno = EINVAL;
        return false;
    }
    RegistryValue stored = value.type == RegistryString ? RegistryValue::String(value.text)
                                                        : RegistryValue::Dword(value.number);
    // A value stored already needs no change: no lock, no parse of the file
    // under it, no write (the programs save every setting as they end).
    std::shared_ptr<const Key> current;
    if (const Key* key = ReadKey(hive_, RegistryText::SplitPath(path_), current)) {
        const RegistryValue* existing = key->FindValue(name);
        if (existing && *existing == stored)
            return true;
    }
    return RegistryStore::Change(hive_, [&](Key& root) {
        return ExistingKey(root, RegistryText::SplitPath(path_)).SetValue(name, stored);
    });
}

bool RegistryKey::DeleteValue(std::string_view name) const
{
    return RegistryStore::Change(hive_, [&](Key& root) {
        if (!ExistingKey(root, RegistryText::SplitPath(path_)).RemoveValue(name))
            throw RegistryStore::ChangeRefused{ENOENT};
        return true;
    });
}

std::optional<std::string> RegistryKey::SubKeyName(std::size_t index) const
{
    return NameAt(index, [](const Key& key, std::size_t i) {
        return i < key.subKeys.size() ? std::optional<std::string>(key.subKeys[i].name) : std::nullopt;
    });
}

std::optional<std::string> RegistryKey::ValueName(std::size_t index) const
{
    return NameAt(index, [](const Key& key, std::size_t i) {
        return i < key.Values().size() ? std::optional<std::string>(key.Values()[i].name) : std::nullopt;
    });
}

std::optional<std::string> RegistryKey::NameAt(
    std::size_t index, std::optional<std::string> (*pick)(const RegistryText::Key&, std::size_t)) const
{
    std::shared_ptr<const Key> root;
    const Key* key = ReadKey(hive_, RegistryText::SplitPath(path_), root);
    if (!key)
        return std::nullopt;
    std::optional<std::string> name = pick(*key, index);
    if (!name)
        errno = ENOENT;
    return name;
}

bool RegistryKey::DeleteSubKey(std::string_view subPath) const
{
    std::vector<std::string> names = Below(path_, subPath);
    if (names.size() <= RegistryText::SplitPath(path_).size()) {
        errno = EINVAL;
        return false;
    }
    std::string last = names.back();
    names.pop_back();
    return RegistryStore::Change(hive_, [&](Key& root) {
        Key& parent = ExistingKey(root, names);
        const Key* target = parent.FindSubKey(last);
        if (!target)
            throw RegistryStore::ChangeRefused{ENOENT};
        if (!target->subKeys.empty())
            throw RegistryStore::ChangeRefused{ENOTEMPTY};
        return parent.RemoveSubKey(last);
    });
}

}  // namespace Platform
