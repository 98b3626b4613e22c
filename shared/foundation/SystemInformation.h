#pragma once

// What setup asks about the machine: whether this user may change it, how to
// restart it, and a few read-only facts for reports and diagnostics. No
// operation here throws; a fact that cannot be read gives an empty or zero answer.

#include "foundation/String.h"
#include "foundation/Version.h"

namespace WinUtil {

// The class exists for its virtual destructor alone; nobody makes one.
class CSystemInformation {
public:
    CSystemInformation() = default;
    virtual ~CSystemInformation() = default;
};

// True for the Windows versions of the version table; false here, where the
// version index is always -1.
bool IsKnownWindows();

// Whether this user may install for all users: the effective user is root, or
// both the machine settings folder and the all-users program folder (or, when
// they do not exist yet, the folders that would hold them) are writable.
bool IsAdministrator();

// Asks the system to restart, telling logged-in users why; true when the request
// was accepted. Refused in a sandbox (see platform/SystemRestart.h).
bool Reboot(const char* message);

// "<PRETTY_NAME of /etc/os-release> (Linux <kernel release>)"; "Unknown" when the
// kernel cannot be asked.
Util::String GetWindowsVersionText();

// There is no Internet Explorer: 0.0.0.0.
Util::Version GetInternetExplorerVersion();

// The Ethernet adapters' hardware addresses (interface type 1 in /sys/class/net,
// not all zero) as twelve upper-case hexadecimal digits, in interface name
// order, joined by ";".
Util::String GetMacAddresses();

// The Windows language id of the user's language as "%04d": taken from the
// first of LC_ALL, LC_MESSAGES and LANG that is set; 1033 (English, United
// States) for "C", "POSIX" and languages the table does not know.
Util::String GetLanguageIdText();
// The id for a locale name such as "de_DE.UTF-8".
int LanguageIdFromLocale(const Util::String& locale);

// The file system id of the root file system as "%08X"; "00000000" when unknown.
Util::String GetSystemVolumeSerial();

// No visual themes are asked about: the classic look, and no visual styles.
bool IsClassicTheme();
bool UsesVisualStyles();

// Whether the user's RunOnce key holds a value named "Orvane" (with case).
// Only reads: the key is not created.
bool HasRunOnceEntry();

}  // namespace WinUtil
