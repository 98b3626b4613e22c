/*
 * Keeps the program's settings in one list and moves their values between memory and the current
 * user's registry. Register puts a setting on the list and loads it at once; LoadAll, SaveAll and
 * the resets then walk the list, and DeleteAll empties it. Each setting is a value in a key built
 * from the program name and its section, so SetProgramName has to come before stored values can be
 * reached. Declared section and key pairs are tracked separately, only to catch duplicates.
 */
#include "foundation/Settings.h"
#include "foundation/DeclaredSetting.h"

#include "foundation/Exception.h"
#include "foundation/RegistryKey.h"
#include "platform/Registry.h"

#include <set>
#include <utility>
#include <vector>

namespace WinUtil {
namespace {

// Settings live until DeleteAll. The list itself is never destroyed, so a
// setting that nobody deleted is still reachable when the process ends.
std::vector<CStaticObject*>& SettingsList()
{
    // Built on first use, so static objects of other source files can register settings whatever
    // the order of their construction.
    static auto* list = new std::vector<CStaticObject*>;
    return *list;
}

// The declared keys, never destroyed: declarations made at start end after
// every other static object has gone.
std::set<std::pair<Util::String, Util::String>>& Declared()
{
    static auto* declared = new std::set<std::pair<Util::String, Util::String>>;
    return *declared;
}

// Empty until SetProgramName is called; OpenKey checks for that.
Util::String& ProgramName()
{
    static Util::String name;
    return name;
}

// The setting's key, or an empty key while the program name is unknown.
CRegistryKey OpenKey(const CStaticObject& setting)
{
    if (ProgramName().empty())
        return CRegistryKey();
    return CRegistryKey(HKEY_CURRENT_USER, setting.GetKeyName());
}

// Asks for the type, not the content, so a stored 0 or false still counts as a value and is not
// replaced by the default.
bool HasValue(const CRegistryKey& key, const Util::String& name)
{
    return key.GetValueType(name) != 0;
}

}  // namespace

void DeclareSetting(const Util::String& section, const Util::String& key)
{
    // emplace reports false when the pair is already there, and the first declaration then stays
    // in force.
    if (!Declared().emplace(section, key).second)
        throw Util::Exception(
            Util::String::Format("The setting \"%s\\%s\" is declared twice.", section.c_str(), key.c_str()).c_str());
}

void UndeclareSetting(const Util::String& section, const Util::String& key)
{
    Declared().erase({section, key});
}

Util::String CStaticObject::GetKeyName() const
{
    // Program "App" and section "Ports" give "Software\Orvane\App\Ports"; the setting's own name
    // is the value inside that key.
    return Util::String::Format("Software\\Orvane\\%s\\%s", ProgramName().c_str(), section.c_str());
}

// The list owns the setting from here on: DeleteAll deletes it, so it must have been created with
// new.
void CStaticObject::Register(CStaticObject* setting)
{
    SettingsList().push_back(setting);
    setting->Load();
}

CStaticObject* CStaticObject::Find(const Util::String& section, const Util::String& name)
{
    return FindMatching(section, name, [](CStaticObject*) { return true; });
}

CStaticObject* CStaticObject::FindMatching(const Util::String& section, const Util::String& name,
                                           bool (*matches)(CStaticObject*))
{
    for (CStaticObject* setting : SettingsList()) {
        // The first registered match wins; matches is asked only once section and name both agree.
        if (setting->section == section && setting->name == name && matches(setting))
            return setting;
    }
    return nullptr;
}

void CStaticObject::LoadAll()
{
    for (CStaticObject* setting : SettingsList())
        setting->Load();
}

void CStaticObject::SaveAll()
{
    // One write of the hive for all of them, not one per setting.
    const Platform::RegistryChangesInOne together(Platform::RegistryHive::CurrentUser);
    for (CStaticObject* setting : SettingsList())
        setting->Save();
}

void CStaticObject::ResetSection(const Util::String& section)
{
    for (CStaticObject* setting : SettingsList()) {
        if (setting->section == section)
            setting->Reset();
    }
}

void CStaticObject::ResetAll()
{
    for (CStaticObject* setting : SettingsList())
        setting->Reset();
}

void CStaticObject::DeleteAll()
{
    // Each saves itself as it goes, all in one write of the hive.
    const Platform::RegistryChangesInOne together(Platform::RegistryHive::CurrentUser);
    std::vector<CStaticObject*> settings;
    // The list is emptied before the first delete, so a lookup made while settings are being
    // destroyed finds none of them, and a second call has nothing to delete.
    settings.swap(SettingsList());
    for (CStaticObject* setting : settings)
        delete setting;
}

void CStaticObject::SetProgramName(const Util::String& programName)
{
    // Loads nothing itself: settings registered earlier take up their stored values at the next
    // LoadAll.
    ProgramName() = programName;
}

const Util::String& CStaticObject::GetProgramName()
{
    return ProgramName();
}

template <>
void _CStatic<bool>::Load()
{
    // The default goes in first, so a missing value also undoes a change made in memory since the
    // last load.
    value = defaultValue;
    CRegistryKey key = OpenKey(*this);
    if (HasValue(key, name))
        value = key.ReadInt(name) != 0;
}

template <>
void _CStatic<bool>::Save()
{
    OpenKey(*this).WriteInt(name, value ? 1 : 0);
}

template <>
void _CStatic<int>::Load()
{
    value = defaultValue;
    CRegistryKey key = OpenKey(*this);
    if (HasValue(key, name))
        value = static_cast<int>(key.ReadInt(name));
}

template <>
void _CStatic<int>::Save()
{
    // Negative numbers survive the unsigned form: -1 is written as 4294967295, and the cast in
    // Load makes it -1 again.
    OpenKey(*this).WriteInt(name, static_cast<std::uint32_t>(value));
}

template <>
void _CStatic<Util::String>::Load()
{
    value = defaultValue;
    CRegistryKey key = OpenKey(*this);
    if (!HasValue(key, name))
        return;
    // A value that exists but cannot be read as text is treated like a missing one, so it does not
    // stop LoadAll.
    try {
        value = key.ReadString(name);
    } catch (const Util::Exception&) {
        value = defaultValue;
    }
}

template <>
void _CStatic<Util::String>::Save()
{
    OpenKey(*this).WriteString(name, value);
}

}  // namespace WinUtil
