/*
 * Finds the sandbox through the environment on each call, so a path follows the variable's value
 * at that moment and is not cached between tests. The scratch folders hang off that path, while
 * the desktop's folders are made once under a given root and published through their variables.
 */
#include "support/Sandbox.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include <sys/stat.h>

namespace TestSupport {

std::filesystem::path SandboxPath()
{
    const char* root = std::getenv("ORVANE_SANDBOX");
    if (!root || !*root)
        throw std::runtime_error("ORVANE_SANDBOX is not set; tests must run from the test main");
    return root;
}

std::filesystem::path ProcessSandboxPath()
{
    const char* root = std::getenv("ORVANE_TEST_PROCESS_SANDBOX");
    return root && *root ? std::filesystem::path(root) : SandboxPath();
}

std::filesystem::path MakeScratchFolder(const char* name)
{
    std::filesystem::path folder = SandboxPath() / "scratch" / name;
    // A second call with the same name empties what the first one left.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

namespace {

bool MakePrivateFolder(const std::filesystem::path& folder, mode_t mode)
{
    // Unlike create_directories, mkdir fails on an existing folder, so one made beforehand is
    // refused.
    if (mkdir(folder.c_str(), mode) != 0) {
        perror(folder.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool MoveUserFoldersInto(const std::filesystem::path& root)
{
    const std::pair<const char*, const char*> folders[] = {
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_CACHE_HOME", "cache"},
        {"XDG_STATE_HOME", "state"},
        {"XDG_RUNTIME_DIR", "runtime"},
    };
    const std::filesystem::path home = root / "xdg";
    // 0711 lets others pass through to a known name without listing.
    if (!MakePrivateFolder(home, 0711))
        return false;
    for (const auto& [variable, name] : folders) {
        const std::filesystem::path folder = home / name;
        if (!MakePrivateFolder(folder, 0700))
            return false;
        setenv(variable, folder.c_str(), 1);
    }
    return true;
}

}  // namespace TestSupport
