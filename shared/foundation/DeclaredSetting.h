#pragma once

// The one declaration of a user setting: its section, name, type and default,
// and who writes it. A program declares every setting it keeps once, in its
// registry (FrameworkSettings, ProgramSettings), and reads and writes the
// value through the declaration:
//
//     const CSetting<bool> ReviewPages{"View", "ReviewPages", false, SettingWriter::User};
//     bool& shown = ReviewPages();
//
// Declaring a section and name that is declared already throws
// Util::Exception, so a doubled declaration stops the program at start.
//
// A family declares at once the settings of one section and type whose names
// are made at run time (one per splitter, per dialog, per list entry): a
// member's name is the name it is asked with followed by the family's suffix.

#include "foundation/Settings.h"

#include <typeinfo>
#include <utility>

namespace WinUtil {

// Who changes a setting.
enum class SettingWriter {
    User,     // the user: an options page, a menu, a "do not show again" box
    Program,  // the program itself: a window's place, a split, a last choice
    Hand,     // nobody in the program: a developer edits the stored value
};

// Records a declaration; throws Util::Exception when the key is declared.
void DeclareSetting(const Util::String& section, const Util::String& key);
// Forgets a declaration when it ends.
void UndeclareSetting(const Util::String& section, const Util::String& key);

template <class T>
class CSetting {
public:
    CSetting(const char* section, const char* name, T byDefault, SettingWriter writer)
        : section(section), name(name), byDefault(std::move(byDefault)), writer(writer)
    {
        DeclareSetting(section, name);
    }
    ~CSetting() { UndeclareSetting(section, name); }
    CSetting(const CSetting&) = delete;
    CSetting& operator=(const CSetting&) = delete;

    // The value, registered and loaded on first use.
    T& operator()() const { return _CStatic<T>::Get(section, name, byDefault); }
    const T& Default() const { return byDefault; }
    SettingWriter Writer() const { return writer; }

private:
    const char* section;
    const char* name;
    T byDefault;
    SettingWriter writer;
};

template <class T>
class CSettingFamily {
public:
    CSettingFamily(const char* section, const char* suffix, T byDefault, SettingWriter writer)
        : section(section), suffix(suffix), byDefault(std::move(byDefault)), writer(writer)
    {
        DeclareSetting(section, Key());
    }
    ~CSettingFamily() { UndeclareSetting(section, Key()); }
    CSettingFamily(const CSettingFamily&) = delete;
    CSettingFamily& operator=(const CSettingFamily&) = delete;

    // The member named prefix followed by the suffix, with the family's default.
    T& operator()(const Util::String& prefix) const { return At(prefix, byDefault); }
    // The same, for the families whose defaults stand in a table beside the
    // members' names.
    T& At(const Util::String& prefix, const T& memberDefault) const
    {
        return _CStatic<T>::Get(section, prefix + suffix, memberDefault);
    }
    SettingWriter Writer() const { return writer; }

private:
    // Two families of one section and suffix may differ in their type.
    Util::String Key() const { return Util::String("<") + typeid(T).name() + ">" + suffix; }

    const char* section;
    const char* suffix;
    T byDefault;
    SettingWriter writer;
};

}  // namespace WinUtil
