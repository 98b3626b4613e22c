#pragma once

// Where setup puts what it installs. One set of folders serves all users (used
// when the process has administrative rights), another the current user alone:
//
//                  all users                       current user
//   programs       /opt                            $HOME/.local/opt
//   common files   /opt/common                     $HOME/.local/opt/common
//   applications   /usr/local/share/applications   $XDG_DATA_HOME/applications
//   MIME database  /usr/local/share/mime           $XDG_DATA_HOME/mime
//   menu folders   /usr/local/share/desktop-directories
//                                                  $XDG_DATA_HOME/desktop-directories
//   menu additions /etc/xdg/menus/applications-merged
//                                                  $XDG_CONFIG_HOME/menus/applications-merged
//   icon theme     /usr/local/share/icons/hicolor  $XDG_DATA_HOME/icons/hicolor
//   setup state    <machine settings>/setup        <user settings>/setup
//   system units   /etc/systemd/system             (none)
//   polkit actions /usr/share/polkit-1/actions     (none)
//
// The applications folder holds the desktop entries (the start menu), the menu
// folders and additions the menu's own folder, the icon theme the programs'
// and documents' icons; the setup state folder holds the pending file
// operations. With ORVANE_SANDBOX set every folder moves below the sandbox
// (<sandbox>/opt, <sandbox>/applications, <sandbox>/mime,
// <sandbox>/desktop-directories, <sandbox>/menus/applications-merged,
// <sandbox>/icons/hicolor, the same below <sandbox>/user for the current user,
// <sandbox>/systemd, <sandbox>/polkit-1/actions and the sandbox's settings
// folders; when root works for an invoking user, that user's below
// <sandbox>/users/<login>).

#include <filesystem>

namespace Platform {

struct InstallFolders {
    std::filesystem::path programFiles;
    std::filesystem::path commonFiles;
    std::filesystem::path applications;
    std::filesystem::path mimeDatabase;
    std::filesystem::path menuDirectories;
    std::filesystem::path mergedMenus;
    std::filesystem::path iconTheme;
    std::filesystem::path setupState;
    // Empty for the current user's set.
    std::filesystem::path systemUnits;
    std::filesystem::path polkitActions;

    static InstallFolders AllUsers();
    static InstallFolders CurrentUser();
    // AllUsers with administrative rights, else CurrentUser.
    static InstallFolders ForThisProcess();

    // The queue of file operations that wait for setup's end or the next start.
    std::filesystem::path PendingOperationsFile() const { return setupState / "PendingFileOperations.txt"; }
};

}  // namespace Platform
