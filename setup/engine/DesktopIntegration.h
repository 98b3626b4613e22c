#pragma once

// What an installation adds to the desktop and the system beyond its files and
// hives, and takes away again on removal:
// - the document types of the installed programs, as a shared-mime-info
//   package in the MIME database;
// - the menu's own folder that gathers the installation's desktop entries: a
//   menu folder file (".directory") and a menu addition that files every entry
//   of the folder's category under it;
// - the programs' and documents' icons in the icon theme;
// - for all users, a system unit that carries out at the next boot the file
//   operations that wait for a restart (setup also does at its next start,
//   whichever comes first; the queue's lock makes each run once);
// - for all users, the polkit action through which a user asks for the rights
//   to change the installation (pkexec with the display passed on).

#include "platform/BoundedFile.h"
#include "platform/InstallFolders.h"

#include <filesystem>
#include <string>

namespace Setup {

inline constexpr const char* bootUnitName = "orvane-setup-pending.service";
inline constexpr const char* bootUnitTarget = "sysinit.target";
inline constexpr const char* polkitPolicyName = "com.orvane.setup.policy";
inline constexpr const char* polkitActionId = "com.orvane.setup.change";
// setup's switch that carries out the waiting file operations and ends; it
// needs no display.
inline constexpr const char* pendingOperationsSwitch = "-pending";

std::filesystem::path MimePackageFile(const Platform::InstallFolders& folders);
std::filesystem::path PolkitPolicyFile(const Platform::InstallFolders& folders);

void RegisterDocumentTypes(const Platform::InstallFolders& folders);
void UnregisterDocumentTypes(const Platform::InstallFolders& folders);

// The category every desktop entry of the installation carries besides its
// main one, by which the menu addition files it in the menu's folder.
inline constexpr const char* menuFolderCategory = "X-Orvane";
// The base name of the menu folder file and of the menu addition.
inline constexpr const char* menuFolderFileName = "orvane-software";
std::filesystem::path MenuDirectoryFile(const Platform::InstallFolders& folders);
std::filesystem::path MergedMenuFile(const Platform::InstallFolders& folders);
std::string MenuDirectoryText(const std::string& name);
std::string MergedMenuText(const std::string& name);
// The folder shown as name; removal takes it away with the folders it made.
void InstallMenuFolder(const Platform::InstallFolders& folders, const std::string& name);
void RemoveMenuFolder(const Platform::InstallFolders& folders);

// Copies the icons an install folder holds (of the components installed so
// far) into the icon theme; removal takes every one of them out of the theme
// (the folders made for them go with the installation's other folders). An
// icon cache of the theme is brought up to date; none is made.
// An icon is read no further than this: what stands in its place (a pipe, a
// device, a file past the limit) is left out with a warning.
inline constexpr Platform::FileKind themeIconFile{"icon", std::uint64_t(16) << 20};
void InstallThemeIcons(const std::filesystem::path& installFolder, const Platform::InstallFolders& folders);
void RemoveThemeIcons(const Platform::InstallFolders& folders);

std::string BootUnitText(const std::string& setupProgram, const std::filesystem::path& queue);
// The unit and its link in the boot target's wants folder; nothing for the
// current user's folders.
void InstallBootUnit(const Platform::InstallFolders& folders, const std::string& setupProgram);
void RemoveBootUnit(const Platform::InstallFolders& folders);

std::string PolkitPolicyText(const std::string& setupProgram);
void InstallPolkitPolicy(const Platform::InstallFolders& folders, const std::string& setupProgram);
void RemovePolkitPolicy(const Platform::InstallFolders& folders);

}  // namespace Setup
