#pragma once

// The programs' registry: named keys in four hives, each key holding typed values
// and sub-keys, kept in one human-readable text file per hive.
//
// - HKEY_CURRENT_USER lives in UserConfigFolder(); HKEY_LOCAL_MACHINE,
//   HKEY_CLASSES_ROOT and HKEY_USERS live in MachineConfigFolder(), which only
//   root may write (the machine hive decides which programs run).
// - Key paths use "\" between names; names of keys and values compare without
//   regard to ASCII case and keep the case they were created with.
// - Every change is made under an exclusive lock on the hive's lock file and
//   written through AtomicFile, so programs writing at once lose nothing and a
//   crash never leaves half a hive. Readers take no lock: they always see one
//   complete file.
// - A hive file that cannot be read as a hive is reported once through the
//   warning handler and set aside beside itself ("<file>.damaged", ".damaged.1",
//   ...); the hive then starts empty. It is never overwritten.
//
// Failures are answered with false or an empty optional and errno set:
// ENOENT (no such key or value), EINVAL (a name the registry cannot hold),
// ENOTEMPTY (deleting a key that has sub-keys), EIO (a damaged hive that could
// not be set aside), or the error of the file operation that failed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

namespace RegistryText {
class Key;
}

enum class RegistryHive { ClassesRoot, CurrentUser, LocalMachine, Users };

// "HKEY_CURRENT_USER" and so on.
const char* RegistryHiveName(RegistryHive hive);

// The text file that holds the hive (it need not exist yet).
std::filesystem::path RegistryHiveFile(RegistryHive hive);

// Value types, numbered as on Windows so that the numbers can be stored and shown.
enum RegistryType : std::uint32_t {
    RegistryNone = 0,
    RegistryString = 1,  // REG_SZ: text
    RegistryDword = 4,   // REG_DWORD: unsigned 32-bit number
};

struct RegistryValue {
    std::uint32_t type = RegistryNone;
    std::string text;          // RegistryString
    std::uint32_t number = 0;  // RegistryDword

    static RegistryValue String(std::string text) { return {RegistryString, std::move(text), 0}; }
    static RegistryValue Dword(std::uint32_t number) { return {RegistryDword, {}, number}; }
    bool operator==(const RegistryValue&) const = default;
};

// A key of one hive, named by its path. Cheap to copy; holds no file open. A key
// that was deleted meanwhile answers ENOENT to everything.
class RegistryKey {
public:
    // The top of a hive; it always exists.
    static constexpr RegistryKey Root(RegistryHive hive) { return RegistryKey(hive); }

    RegistryHive Hive() const { return hive_; }
    // The path below the hive's top, names joined by "\"; empty for the top.
    const std::string& Path() const { return path_; }

    // An existing key below this one. Never changes the hive.
    std::optional<RegistryKey> Open(std::string_view subPath) const;
    // The key below this one, created with any missing keys on the way. An empty
    // sub-path answers this key itself.
    std::optional<RegistryKey> Create(std::string_view subPath) const;
    bool Exists() const;

    // The empty name stands for the key's default value.
    std::optional<RegistryValue> GetValue(std::string_view name) const;
    bool SetValue(std::string_view name, const RegistryValue& value) const;
    bool DeleteValue(std::string_view name) const;

    // Enumeration by index, as the programs walk keys: sub-keys in ASCII order
    // without case, values in the order they were first written. Empty at the end.
    std::optional<std::string> SubKeyName(std::size_t index) const;
    std::optional<std::string> ValueName(std::size_t index) const;

    // Deletes a direct sub-key (or a path below this key) that has no sub-keys
    // of its own, together with its values.
    bool DeleteSubKey(std::string_view subPath) const;

private:
    std::optional<std::string> NameAt(std::size_t index,
                                      std::optional<std::string> (*pick)(const RegistryText::Key&, std::size_t)) const;

    constexpr explicit RegistryKey(RegistryHive hive) : hive_(hive) {}
    RegistryKey(RegistryHive hive, std::string path) : hive_(hive), path_(std::move(path)) {}

    RegistryHive hive_;
    std::string path_;
};

// While one lives, the changes its thread makes to the hive take the hive's
// lock and read its file once, and the file is written once, as it ends: for
// many values set in a row (a program's settings as it ends). Reads on that
// thread read the file once too, and see the changes made so far; other
// programs' changes wait for the end.
class RegistryChangesInOne {
public:
    explicit RegistryChangesInOne(RegistryHive hive);
    ~RegistryChangesInOne();
    RegistryChangesInOne(const RegistryChangesInOne&) = delete;
    RegistryChangesInOne& operator=(const RegistryChangesInOne&) = delete;

private:
    bool opened_ = false;
};

// Where reports of damaged hive files go; the default writes a line to stderr.
// Returns the handler it replaces.
using RegistryWarningHandler = std::function<void(const std::string& message)>;
RegistryWarningHandler SetRegistryWarningHandler(RegistryWarningHandler handler);

}  // namespace Platform
