/*
 * Walks the test sandbox and the registry hives and reports what is there. SandboxListing turns
 * the folder tree into a set of relative paths, passing over the parts that WithTheSessionsFolders
 * gathers and Describe prints. WithoutTheMakersKeys works on such a finished listing, so both must
 * spell paths alike: relative to the sandbox, with "/" after a folder. No state is kept between
 * calls.
 */
#include "Residue.h"

#include "platform/Folders.h"
#include "platform/Registry.h"
#include "support/Sandbox.h"

#include <QString>

#include <map>

namespace fs = std::filesystem;

namespace SetupTest {
namespace {

constexpr Platform::RegistryHive allHives[] = {Platform::RegistryHive::ClassesRoot, Platform::RegistryHive::CurrentUser,
                                               Platform::RegistryHive::LocalMachine, Platform::RegistryHive::Users};

}  // namespace

std::set<std::string> SandboxListing(const std::vector<Unlisted>& unlisted)
{
    const fs::path root = TestSupport::SandboxPath();
    std::map<fs::path, bool> skipped;
    for (const Unlisted& part : unlisted)
        skipped[part.path] = part.withContents;
    std::set<std::string> listing;
    for (auto entry = fs::recursive_directory_iterator(root); entry != fs::recursive_directory_iterator(); ++entry) {
        const fs::path& path = entry->path();
        // The match is on the exact path, so a part must be spelled as the walk spells it. If a
        // path is given twice, the last entry decides.
        if (const auto part = skipped.find(path); part != skipped.end()) {
            // Must come before the iterator advances, or the walk would still go down into the
            // folder.
            if (part->second)
                entry.disable_recursion_pending();
            continue;
        }
        listing.insert(path.lexically_relative(root).string() + (entry->is_directory() ? "/" : ""));
    }
    return listing;
}

std::vector<Unlisted> WithTheSessionsFolders(std::vector<Unlisted> unlisted)
{
    unlisted.push_back({Platform::RuntimeFolder(), "the session's runtime folder: the lock of each program that ran "
                                                   "(the running test's own too), which goes as the session ends"});
    unlisted.push_back({Platform::TempFolder(),
                        "the private folder for temporary files, kept for the next program (the folder remover ran "
                        "from a copy there)",
                        false});
    return unlisted;
}

std::string Describe(const std::vector<Unlisted>& unlisted)
{
    std::string text = "not listed:";
    for (const Unlisted& part : unlisted)
        text += "\n  " + part.path.lexically_relative(TestSupport::SandboxPath()).string() +
                (part.withContents ? "/ and all it holds: " : "/ itself: ") + part.reason;
    return text;
}

std::set<std::string> WithoutTheMakersKeys(std::set<std::string> listing)
{
    const fs::path root = TestSupport::SandboxPath();
    for (auto hive : allHives) {
        const fs::path file = Platform::RegistryHiveFile(hive);
        listing.erase(file.lexically_relative(root).string());
        listing.erase(fs::path(file).replace_extension(".lock").lexically_relative(root).string());
        const std::string folder = file.parent_path().lexically_relative(root).string() + "/";
        // What a folder holds sorts right after the folder itself: after "reg/" comes "reg/x", if
        // there is one. One look at the next entry thus tells whether the folder is empty. Hives
        // that share a folder lose it once the last file in it is erased.
        const auto next = listing.upper_bound(folder);
        if (listing.count(folder) && (next == listing.end() || next->rfind(folder, 0) != 0))
            listing.erase(folder);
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
            // A key that matches is still opened and searched, so matching keys below it are
            // reported too, each with its own path.
            if (QString::fromStdString(*name).contains("orvane", Qt::CaseInsensitive))
                found.push_back(std::string(Platform::RegistryHiveName(key.Hive())) + "\\" + key.Path() + "\\" + *name);
            if (const auto child = key.Open(*name))
                pending.push_back(*child);
        }
    }
    return found;
}

}  // namespace SetupTest
