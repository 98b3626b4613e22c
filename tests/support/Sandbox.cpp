#include "support/Sandbox.h"

#include <cstdlib>
#include <stdexcept>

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
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace TestSupport
