#pragma once

// User settings kept in the registry: every setting is a named value under
// HKEY_CURRENT_USER "Software\Orvane\<program name>\<section>", registered once
// in a process-wide list with its default, read when registered and written
// back when the program ends.
//
//     bool& checkPort = WinUtil::_CStatic<bool>::Get("Options", "Check Port", true);
//
// Programs do not call Get themselves: each setting is declared once with its
// default (DeclaredSetting.h) and reached through the declaration, so that no
// two places can give one setting two defaults.
//
// The reference stays valid for the life of the program; read and assign it
// directly. At start the application base sets the program name and calls
// LoadAll; at the end SaveAll, then DeleteAll. Registry failures are silent:
// a setting that cannot be read keeps its default.

#include "foundation/String.h"

namespace WinUtil {

class CStaticObject {
public:
    CStaticObject(const Util::String& section, const Util::String& name) : section(section), name(name) {}
    virtual ~CStaticObject() = default;
    CStaticObject(const CStaticObject&) = delete;
    CStaticObject& operator=(const CStaticObject&) = delete;

    // Reads the registry value (the default when it is missing or unreadable);
    // creates the setting's key but not the value.
    virtual void Load() = 0;
    // Writes the value, creating the key when missing.
    virtual void Save() = 0;
    // Back to the default in memory; nothing is written.
    virtual void Reset() = 0;

    const Util::String& GetSection() const { return section; }
    const Util::String& GetName() const { return name; }
    // "Software\Orvane\<program name>\<section>".
    Util::String GetKeyName() const;

    // The list takes the setting over and loads it.
    static void Register(CStaticObject* setting);
    // The first setting with exactly this section and name (with case), or null.
    static CStaticObject* Find(const Util::String& section, const Util::String& name);
    static void LoadAll();
    static void SaveAll();
    // Resets the settings of exactly this section (with case).
    static void ResetSection(const Util::String& section);
    // Every setting back to its default, as a first start would find it.
    static void ResetAll();
    // Deletes every setting in registration order (each saves first); the list
    // is empty afterwards.
    static void DeleteAll();

    // The program's name in the settings' key; set once by the application
    // base. Until it is set, settings neither read nor write the registry.
    static void SetProgramName(const Util::String& programName);
    static const Util::String& GetProgramName();

protected:
    // The first setting with this section and name that matches.
    static CStaticObject* FindMatching(const Util::String& section, const Util::String& name,
                                       bool (*matches)(CStaticObject*));

    Util::String section;
    Util::String name;
};

// A setting of type bool, int or Util::String.
template <class T>
class _CStatic : public CStaticObject {
public:
    _CStatic(const Util::String& section, const Util::String& name, const T& defaultValue)
        : CStaticObject(section, name), value(defaultValue), defaultValue(defaultValue)
    {
    }
    ~_CStatic() override { Save(); }

    // The value of the setting of this type registered under section and name;
    // registered (and loaded) with the default on first use. A later default is
    // ignored.
    static T& Get(const Util::String& section, const Util::String& name, const T& defaultValue)
    {
        auto ofThisType = [](CStaticObject* setting) { return dynamic_cast<_CStatic*>(setting) != nullptr; };
        if (auto* found = static_cast<_CStatic*>(FindMatching(section, name, ofThisType)))
            return found->value;
        auto* setting = new _CStatic(section, name, defaultValue);
        Register(setting);
        return setting->value;
    }

    void Load() override;
    void Save() override;
    void Reset() override { value = defaultValue; }

    T value;
    T defaultValue;
};

template <> void _CStatic<bool>::Load();
template <> void _CStatic<bool>::Save();
template <> void _CStatic<int>::Load();
template <> void _CStatic<int>::Save();
template <> void _CStatic<Util::String>::Load();
template <> void _CStatic<Util::String>::Save();

}  // namespace WinUtil
