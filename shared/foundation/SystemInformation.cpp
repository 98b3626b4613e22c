/*
 * Answers each question about the machine from what Linux offers: environment variables,
 * os-release, uname, statvfs and /sys/class/net, while the RunOnce question goes through the
 * registry class and restarts go to the platform layer. The functions keep no state between calls,
 * so they can be called in any order. File helpers turn a missing file into empty text, and their
 * callers take empty text as "try the next source" or "skip this entry".
 */
#include "foundation/SystemInformation.h"

#include "foundation/RegistryKey.h"
#include "foundation/WinUtil.h"
#include "platform/AdministrativeRights.h"
#include "platform/Folders.h"
#include "platform/InstallFolders.h"
#include "platform/SystemRestart.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace WinUtil {
namespace {

constexpr int englishUnitedStates = 1033;

// The folder itself when it exists, else its nearest existing parent: the one
// whose permissions decide whether the folder can be made and written.
bool CanWriteFolderOrCreateIt(std::filesystem::path folder)
{
    // With the error code, exists gives false instead of throwing, so a folder that cannot be
    // examined counts as missing and the climb goes on. If only /opt exists, /opt/a/b is judged by
    // /opt. The climb ends at "/" at the latest, which has no relative part.
    std::error_code error;
    while (!std::filesystem::exists(folder, error) && folder.has_relative_path())
        folder = folder.parent_path();
    return access(folder.c_str(), W_OK) == 0;
}

Util::String ReadFirstLine(const std::filesystem::path& file)
{
    // A file that cannot be opened leaves the stream failed and the line empty, so callers need no
    // separate check.
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return Util::String(line);
}

// PRETTY_NAME of an os-release file, without its quotes; empty when missing.
Util::String PrettyName(const char* file)
{
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("PRETTY_NAME=", 0) != 0)
            continue;
        // 12 is the length of "PRETTY_NAME=", which the test above found at the start of the line.
        Util::String value(line.substr(12));
        value.Trim();
        // At least two characters are required, or a lone quote would pass as both its opening and
        // closing mark. Quotes are removed only as a matching pair.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return Util::String();
}

struct LanguageId {
    const char* locale;  // language, or language_TERRITORY
    int id;
};

// Windows language ids of the languages the maker's programs meet. A territory
// row is tried before its language's row.
constexpr LanguageId languageIds[] = {
    {"en_US", 1033}, {"en_GB", 2057}, {"en_AU", 3081}, {"en_CA", 4105}, {"en_IE", 6153}, {"en", 1033},
    {"de_AT", 3079}, {"de_CH", 2055}, {"de", 1031},    {"fr_BE", 2060}, {"fr_CA", 3084}, {"fr_CH", 4108},
    {"fr", 1036},    {"nl_BE", 2067}, {"nl", 1043},    {"es_MX", 2058}, {"es", 3082},    {"it", 1040},
    {"pt_BR", 1046}, {"pt", 2070},    {"sv", 1053},    {"da", 1030},    {"nb", 1044},    {"no", 1044},
    {"nn", 2068},    {"fi", 1035},    {"is", 1039},    {"pl", 1045},    {"cs", 1029},    {"sk", 1051},
    {"hu", 1038},    {"el", 1032},    {"tr", 1055},    {"ru", 1049},    {"uk", 1058},    {"ja", 1041},
    {"ko", 1042},    {"zh_TW", 1028}, {"zh_HK", 3076}, {"zh", 2052},    {"ar", 1025},    {"he", 1037},
};

}  // namespace

bool IsKnownWindows()
{
    return GetWindowsVersion() >= 1;
}

bool IsAdministrator()
{
    if (Platform::HasAdministrativeRights())
        return true;
    return CanWriteFolderOrCreateIt(Platform::MachineConfigFolder()) &&
           CanWriteFolderOrCreateIt(Platform::InstallFolders::AllUsers().programFiles);
}

bool Reboot(const char* message)
{
    return Platform::CurrentSystemRestart().Reboot(message ? message : "");
}

Util::String GetWindowsVersionText()
{
    utsname system {};
    if (uname(&system) != 0)
        return "Unknown";
    Util::String name = PrettyName("/etc/os-release");
    // Also tried when the first file exists but names nothing. If both fail, the kernel's name
    // stands in, giving a text such as "Linux (Linux 6.1.0)".
    if (name.empty())
        name = PrettyName("/usr/lib/os-release");
    if (name.empty())
        name = system.sysname;
    return Util::String::Format("%s (%s %s)", name.c_str(), system.sysname, system.release);
}

Util::Version GetInternetExplorerVersion()
{
    return Util::Version(0, 0, 0, 0);
}

Util::String GetMacAddresses()
{
    std::vector<std::filesystem::path> interfaces;
    // When the folder cannot be opened, the error code makes the iterator start at its end, and
    // the answer is empty.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", error))
        interfaces.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the answer the same from call to call. The
    // order is that of text, so eth10 comes before eth2.
    std::sort(interfaces.begin(), interfaces.end());

    Util::String addresses;
    for (const auto& interface : interfaces) {
        if (ReadFirstLine(interface / "type") != "1")
            continue;
        Util::String digits;
        for (char ch : ReadFirstLine(interface / "address"))
            if (ch != ':')
                digits += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // Six bytes make twelve digits: "00:1a:2b:3c:4d:5e" becomes "001A2B3C4D5E". An unreadable
        // address is empty and drops out here too.
        if (digits.size() != 12 || digits.find_first_not_of('0') == Util::String::npos)
            continue;
        if (!addresses.empty())
            addresses += ";";
        addresses += digits;
    }
    return addresses;
}

int LanguageIdFromLocale(const Util::String& locale)
{
    // Cuts off the character set and modifier; without either, find_first_of gives npos and the
    // whole name stays.
    Util::String name = locale.substr(0, locale.find_first_of(".@"));
    for (const LanguageId& row : languageIds) {
        const Util::String key(row.locale);
        const bool withTerritory = key.find('_') != Util::String::npos;
        // A row with a territory must match the whole name, one without it only the language.
        // "de_DE" therefore passes over "de_AT" and "de_CH" and matches "de", 1031, while "de_CH"
        // gives 2055. A language row placed before its territory rows would hide them.
        const Util::String part = withTerritory ? name : name.substr(0, name.find('_'));
        if (part == key)
            return row.id;
    }
    return englishUnitedStates;
}

Util::String GetLanguageIdText()
{
    Util::String locale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable set to empty text counts as unset, so the next one is asked. When none has a
        // value, the empty locale matches no row and gives 1033.
        if (value && *value) {
            locale = value;
            break;
        }
    }
    return Util::String::Format("%04d", LanguageIdFromLocale(locale));
}

Util::String GetSystemVolumeSerial()
{
    struct statvfs info {};
    // The id may be wider than 32 bits; the mask below keeps its low half, so the text has exactly
    // eight digits.
    const unsigned long serial = statvfs("/", &info) == 0 ? info.f_fsid : 0;
    return Util::String::Format("%08X", static_cast<unsigned>(serial & 0xFFFFFFFFu));
}

bool IsClassicTheme()
{
    return true;
}

bool UsesVisualStyles()
{
    return GetWindowsVersion() >= 6 && !IsClassicTheme();
}

bool HasRunOnceEntry()
{
    CRegistryKey key = CRegistryKey::OpenExisting(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce");
    // A missing key means no entry, and the iterator below is only given an open key.
    if (!key.IsOpen())
        return false;
    for (CRegistryKey::ValueIterator value(key); !value.AtEnd(); value.Next()) {
        if (value.Current() == "Orvane")
            return true;
    }
    return false;
}

}  // namespace WinUtil
