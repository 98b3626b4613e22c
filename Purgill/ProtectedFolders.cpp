#include "ProtectedFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir)
        return user->pw_dir;
    return {};
}

bool SameFolder(const std::string& first, const std::string& second)
{
    struct stat a {};
    struct stat b {};
    return !first.empty() && !second.empty() && stat(first.c_str(), &a) == 0 &&
           stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool IsProtectedFolder(const std::string& folder)
{
    return folder.empty() || SameFolder(folder, "/") || SameFolder(folder, HomeFolder());
}
