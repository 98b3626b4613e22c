#include "Residue.h"

#include "platform/Folders.h"
#include "platform/Registry.h"
#include "support/Sandbox.h"

#include <QString>

namespace fs = std::filesystem;

namespace SetupTest {
namespace {

constexpr Platform::RegistryHive allHives[] = {Platform::RegistryHive::ClassesRoot, Platform::RegistryHive::CurrentUser,
                                               Platform::RegistryHive::LocalMachine, Platform::RegistryHive::Users};

}  // namespace

std::set<std::string> SandboxListing(const std::set<fs::path>& alsoSkipped)
{
    const fs::path root = TestSupport::SandboxPath();
    std::set<fs::path> skipped = {Platform::TempFolder(), Platform::RuntimeFolder()};
    skipped.insert(alsoSkipped.begin(), alsoSkipped.end());
    std::set<fs::path> hiveFiles, hiveFolders;
    for (auto hive : allHives) {
        hiveFiles.insert(Platform::RegistryHiveFile(hive));
        hiveFolders.insert(Platform::RegistryHiveFile(hive).parent_path());
    }
    std::set<std::string> listing;
    for (auto entry = fs::recursive_directory_iterator(root); entry != fs::recursive_directory_iterator(); ++entry) {
        const fs::path& path = entry->path();
        if (skipped.count(path)) {
            entry.disable_recursion_pending();
            continue;
        }
        if (hiveFiles.count(path) || hiveFolders.count(path) || path.extension() == ".lock")
            continue;
        listing.insert(path.lexically_relative(root).string() + (entry->is_directory() ? "/" : ""));
    }
    return listing;
}

std::vector<std::string> OrvaneKeys()
{
    std::vector<std::string> found;
    std::vector<Platform::RegistryKey> pending;
    for (auto hive : allHives)
        pending.push_back(Platform::RegistryKey::Root(hive));
    while (!pending.empty()) {
        const Platform::RegistryKey key = pending.back();
        pending.pop_back();
        for (std::size_t index = 0; const auto name = key.SubKeyName(index); ++index) {
            if (QString::fromStdString(*name).contains("orvane", Qt::CaseInsensitive))
                found.push_back(std::string(Platform::RegistryHiveName(key.Hive())) + "\\" + key.Path() + "\\" + *name);
            if (const auto child = key.Open(*name))
                pending.push_back(*child);
        }
    }
    return found;
}

}  // namespace SetupTest
