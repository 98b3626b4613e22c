#include "ProtectedFolders.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::array<std::string_view, 20> systemFolders {"bin", "boot", "dev",  "etc",  "home", "lost+found", "media",
                                                          "mnt", "opt",  "proc", "root", "run",  "sbin",       "srv",
                                                          "sys", "tmp",  "usr",  "var",  "snap", "efi"};

bool IsTopLevelSystemFolder(std::string_view path)
{
    if (path.size() < 2 || path[0] != '/' || path.find('/', 1) != std::string_view::npos)
        return false;
    const std::string_view name = path.substr(1);
    // lib, lib32, lib64, libx32 and wherever else a system keeps libraries.
    if (name.starts_with("lib"))
        return true;
    for (std::string_view folder : systemFolders)
        if (name == folder)
            return true;
    return false;
}

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir)
        return user->pw_dir;
    return {};
}

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return !path.empty() && realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// `path` and every folder above it.
void AddWithAncestors(std::string path, std::vector<std::string>& folders)
{
    if (path.empty() || path[0] != '/')
        return;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    for (;;) {
        folders.push_back(path);
        const std::size_t slash = path.rfind('/');
        if (path == "/" || slash == std::string::npos)
            return;
        path.resize(slash == 0 ? 1 : slash);
    }
}

std::vector<std::string> ProtectedFolders()
{
    std::vector<std::string> folders;
    const std::string home = HomeFolder();
    // The home folder both as written (it may be a link) and where it really is.
    AddWithAncestors(home, folders);
    AddWithAncestors(RealPath(home), folders);
    char workingFolder[PATH_MAX];
    if (getcwd(workingFolder, sizeof workingFolder))
        AddWithAncestors(workingFolder, folders);
    folders.emplace_back("/");
    return folders;
}

bool SameFolder(const struct stat& folder, const std::string& path)
{
    struct stat other {};
    return stat(path.c_str(), &other) == 0 && other.st_dev == folder.st_dev && other.st_ino == folder.st_ino;
}

}  // namespace

bool IsProtectedFolder(const std::string& path, const struct stat* folder)
{
    if (IsTopLevelSystemFolder(path))
        return true;
    for (const std::string& protectedFolder : ProtectedFolders())
        if (path == protectedFolder || (folder && SameFolder(*folder, protectedFolder)))
            return true;
    return false;
}
