// What an installation adds to the desktop and the system beyond its files
// and hives: the document types, the menu's folder, the icons, the unit that carries out the file
// operations waiting for a restart at the next boot, and the polkit action
// through which setup asks for administrative rights.

#include "setup/engine/DesktopIntegration.h"

#include "foundation/Stream.h"
#include "foundation/XHTML.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedFile.h"
#include "platform/DesktopEntry.h"
#include "platform/Folders.h"
#include "platform/Process.h"
#include "setup/engine/CreatedFolders.h"
#include "setup/engine/DocumentTypes.h"
#include "setup/engine/ThemeIcons.h"

#include <cerrno>
#include <sstream>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace Setup {
namespace {

namespace fs = std::filesystem;

// Far larger than the desktop's cache of document types ever grows.
constexpr Platform::FileKind kDesktopCacheFile{"desktop type cache", std::uint64_t(16) << 20};

// Runs one of the desktop's or the system's refresh tools; a missing tool
// leaves its cache to the next login. In a sandbox the system's own tools
// never run (systemctl acts on the real system): only a stand-in in the
// sandbox's bin folder does, which lets a test see when each one runs.
void Refresh(std::vector<std::string> command)
{
    if (const fs::path sandbox = Platform::SandboxRoot(); !sandbox.empty()) {
        const fs::path standIn = sandbox / "bin" / command.front();
        if (access(standIn.c_str(), X_OK) != 0)
            return;
        command.front() = standIn.string();
    }
    const pid_t process = Platform::StartProcess(command);
    if (process > 0)
        Platform::WaitForProcess(process);
}

// systemctl speaks only to a running systemd; on other systems it only
// complains. The sandbox has its own /run.
bool SystemdRuns()
{
    const fs::path sandbox = Platform::SandboxRoot();
    return access(((sandbox.empty() ? fs::path("/") : sandbox) / "run/systemd/system").c_str(), F_OK) == 0;
}

bool Write(const Platform::InstallFolders& folders, const fs::path& file, const std::string& text, unsigned mode)
{
    try {
        EnsureNotedFolder(folders, file.parent_path());
        Platform::WriteFileAtomically(file, text, mode);
        return true;
    } catch (const std::system_error& error) {
        Util::Warning("Cannot write %s: %s", file.c_str(), error.what());
        return false;
    }
}

void Remove(const fs::path& file)
{
    if (!file.empty())
        unlink(file.c_str());
}

// The theme's cache is the icon cache tool's: refreshed when there is one,
// never made (the desktop reads the folders without it).
std::string MenuDirectoryName()
{
    return std::string(menuFolderFileName) + ".directory";
}

void RefreshIconCache(const fs::path& theme)
{
    if (access((theme / "icon-theme.cache").c_str(), F_OK) == 0)
        Refresh({"gtk-update-icon-cache", "--quiet", "--force", "--ignore-theme-index", theme.string()});
}

// The cache of the document types of the desktop entries, when it names none
// (its header alone): nothing but the entries removed put it there.
void RemoveEmptyDesktopCache(const fs::path& applications)
{
    const fs::path cache = applications / "mimeinfo.cache";
    std::istringstream in;
    try {
        in.str(Platform::ReadBoundedFile(cache.string(), kDesktopCacheFile));
    } catch (const Platform::FileRefused&) {
        return;
    }
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line != "[MIME Cache]")
            return;
    }
    Remove(cache);
}

// A value in a unit file's command line: quoted, with "\", """ and "%" escaped.
std::string UnitArgument(const std::string& text)
{
    std::string quoted = "\"";
    for (char ch : text) {
        if (ch == '\\' || ch == '"')
            quoted += '\\';
        quoted += ch == '%' ? std::string("%%") : std::string(1, ch);
    }
    return quoted + "\"";
}

fs::path UnitFile(const Platform::InstallFolders& folders)
{
    return folders.systemUnits.empty() ? fs::path() : folders.systemUnits / bootUnitName;
}

fs::path UnitLink(const Platform::InstallFolders& folders)
{
    return folders.systemUnits.empty() ? fs::path()
                                       : folders.systemUnits / (std::string(bootUnitTarget) + ".wants") / bootUnitName;
}

}  // namespace

fs::path MimePackageFile(const Platform::InstallFolders& folders)
{
    return folders.mimeDatabase / "packages" / mimePackageName;
}

fs::path PolkitPolicyFile(const Platform::InstallFolders& folders)
{
    return folders.polkitActions.empty() ? fs::path() : folders.polkitActions / polkitPolicyName;
}

void RegisterDocumentTypes(const Platform::InstallFolders& folders)
{
    if (Write(folders, MimePackageFile(folders), MimePackageText(), 0644))
        Refresh({"update-mime-database", folders.mimeDatabase.string()});
    Refresh({"update-desktop-database", folders.applications.string()});
}

void UnregisterDocumentTypes(const Platform::InstallFolders& folders)
{
    Remove(MimePackageFile(folders));
    // Everything in a MIME database but its packages is made from them: with
    // no package left, that goes rather than being rebuilt empty (the
    // folders themselves go when the installation made them).
    std::error_code error;
    if (fs::is_empty(folders.mimeDatabase / "packages", error) && !error) {
        for (const auto& made : fs::directory_iterator(folders.mimeDatabase, error)) {
            if (made.path().filename() != "packages")
                fs::remove_all(made.path(), error);
        }
    } else
        Refresh({"update-mime-database", folders.mimeDatabase.string()});
    Refresh({"update-desktop-database", folders.applications.string()});
    RemoveEmptyDesktopCache(folders.applications);
}

fs::path MenuDirectoryFile(const Platform::InstallFolders& folders)
{
    return folders.menuDirectories / MenuDirectoryName();
}

fs::path MergedMenuFile(const Platform::InstallFolders& folders)
{
    return folders.mergedMenus / (std::string(menuFolderFileName) + ".menu");
}

std::string MenuDirectoryText(const std::string& name)
{
    return "[Desktop Entry]\n"
           "Type=Directory\n"
           "Name=" +
           Platform::EscapeDesktopString(name) +
           "\n"
           "Icon=" +
           sysloomIconName + "\n";
}

std::string MergedMenuText(const std::string& name)
{
    return "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
           "  \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
           "<Menu>\n"
           "  <Name>Applications</Name>\n"
           "  <Menu>\n"
           "    <Name>" +
           Util::XHTML::Escape(name.c_str()) +
           "</Name>\n"
           "    <Directory>" +
           MenuDirectoryName() +
           "</Directory>\n"
           "    <Include>\n"
           "      <Category>" +
           menuFolderCategory +
           "</Category>\n"
           "    </Include>\n"
           "  </Menu>\n"
           "</Menu>\n";
}

void InstallMenuFolder(const Platform::InstallFolders& folders, const std::string& name)
{
    Write(folders, MenuDirectoryFile(folders), MenuDirectoryText(name), 0644);
    Write(folders, MergedMenuFile(folders), MergedMenuText(name), 0644);
}

void RemoveMenuFolder(const Platform::InstallFolders& folders)
{
    Remove(MenuDirectoryFile(folders));
    Remove(MergedMenuFile(folders));
}

void InstallThemeIcons(const fs::path& installFolder, const Platform::InstallFolders& folders)
{
    const fs::path source = InstalledIconTheme(installFolder);
    bool copied = false;
    for (const ThemeIcon& icon : themeIcons) {
        for (int size : themeIconSizes) {
            std::string bytes;
            try {
                bytes = Platform::ReadBoundedFile((source / ThemeIconPath(icon, size)).string(), themeIconFile);
            } catch (const Platform::FileRefused& refused) {
                // A component without icons carries none: only what stands
                // in an icon's place is told.
                if (refused.error() != ENOENT)
                    Util::Warning("%s", refused.what());
                continue;
            }
            copied |= Write(folders, folders.iconTheme / ThemeIconPath(icon, size), bytes, 0644);
        }
    }
    if (copied)
        RefreshIconCache(folders.iconTheme);
}

void RemoveThemeIcons(const Platform::InstallFolders& folders)
{
    bool removed = false;
    for (const ThemeIcon& icon : themeIcons) {
        for (int size : themeIconSizes) {
            const fs::path file = folders.iconTheme / ThemeIconPath(icon, size);
            removed |= unlink(file.c_str()) == 0;
        }
    }
    if (removed)
        RefreshIconCache(folders.iconTheme);
}

std::string BootUnitText(const std::string& setupProgram, const fs::path& queue)
{
    return "[Unit]\n"
           "Description=Orvane software: file replacements that wait for a restart\n"
           "DefaultDependencies=no\n"
           "After=local-fs.target\n"
           "Before=sysinit.target shutdown.target\n"
           "Conflicts=shutdown.target\n"
           "ConditionPathExists=" +
           queue.string() +
           "\n\n"
           "[Service]\n"
           "Type=oneshot\n"
           "ExecStart=" +
           UnitArgument(setupProgram) + " " + pendingOperationsSwitch +
           "\n\n"
           "[Install]\n"
           "WantedBy=" +
           bootUnitTarget + "\n";
}

void InstallBootUnit(const Platform::InstallFolders& folders, const std::string& setupProgram)
{
    const fs::path unit = UnitFile(folders);
    if (unit.empty() || !Write(folders, unit, BootUnitText(setupProgram, folders.PendingOperationsFile()), 0644))
        return;
    // Enabled the way systemctl enables it: a link in the target's wants folder.
    const fs::path link = UnitLink(folders);
    try {
        EnsureNotedFolder(folders, link.parent_path());
    } catch (const std::system_error&) {
        // The link's creation below reports it.
    }
    std::error_code error;
    fs::remove(link, error);
    fs::create_symlink(unit, link, error);
    if (error)
        Util::Warning("Cannot enable %s: %s", unit.c_str(), error.message().c_str());
    if (SystemdRuns())
        Refresh({"systemctl", "daemon-reload"});
}

void RemoveBootUnit(const Platform::InstallFolders& folders)
{
    Remove(UnitLink(folders));
    Remove(UnitFile(folders));
    if (SystemdRuns())
        Refresh({"systemctl", "daemon-reload"});
}

std::string PolkitPolicyText(const std::string& setupProgram)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE policyconfig PUBLIC \"-//freedesktop//DTD PolicyKit Policy Configuration 1.0//EN\"\n"
           "  \"http://www.freedesktop.org/standards/PolicyKit/1/policyconfig.dtd\">\n"
           "<policyconfig>\n"
           "  <vendor>Orvane</vendor>\n"
           "  <action id=\"" +
           std::string(polkitActionId) +
           "\">\n"
           "    <description>Change the Orvane software</description>\n"
           "    <message>Authentication is needed to install, update or remove the Orvane software</message>\n"
           "    <defaults>\n"
           "      <allow_any>auth_admin</allow_any>\n"
           "      <allow_inactive>auth_admin</allow_inactive>\n"
           "      <allow_active>auth_admin_keep</allow_active>\n"
           "    </defaults>\n"
           "    <annotate key=\"org.freedesktop.policykit.exec.path\">" +
           Util::XHTML::Escape(setupProgram.c_str(), '"') +
           "</annotate>\n"
           "    <annotate key=\"org.freedesktop.policykit.exec.allow_gui\">true</annotate>\n"
           "  </action>\n"
           "</policyconfig>\n";
}

void InstallPolkitPolicy(const Platform::InstallFolders& folders, const std::string& setupProgram)
{
    if (const fs::path file = PolkitPolicyFile(folders); !file.empty())
        Write(folders, file, PolkitPolicyText(setupProgram), 0644);
}

void RemovePolkitPolicy(const Platform::InstallFolders& folders)
{
    Remove(PolkitPolicyFile(folders));
}

}  // namespace Setup
