#include "platform/Folders.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Points ORVANE_SANDBOX at a folder of its own for one case, and back afterwards.
class SandboxBelow {
public:
    // The root is read before ORVANE_SANDBOX changes, since the destructor needs the old value.
    // The folder is created here, so a case can put things in it right away.
    explicit SandboxBelow(const fs::path& folder) : previous_(Platform::SandboxRoot())
    {
        fs::create_directories(folder);
        setenv("ORVANE_SANDBOX", folder.c_str(), 1);
    }
    ~SandboxBelow() { setenv("ORVANE_SANDBOX", previous_.c_str(), 1); }

private:
    fs::path previous_;
};

TEST(TempFolder, ANameTakenBySomeoneElseGetsAFreshPrivateFolderSaidOnce)
{
    const fs::path sandbox = Platform::SandboxRoot();
    const struct {
        const char* taker;
        std::function<void(const fs::path&)> take;
        // Giving a folder to another user takes root; for other users the case is left out.
        bool needsRoot;
    } cases[] = {
        {"a link to a folder", [&](const fs::path& name) { fs::create_directory_symlink(sandbox, name); }, false},
        {"a plain file", [](const fs::path& name) { TestSupport::WriteFile(name, "x"); }, false},
        {"another user's folder",
         [](const fs::path& name) {
             fs::create_directory(name);
             ASSERT_EQ(chown(name.c_str(), 65534, 65534), 0);
         },
         true},
    };
    std::vector<std::string> warnings;
    auto previous = Platform::SetFolderWarningHandler([&](const std::string& message) { warnings.push_back(message); });
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.taker);
        // Continues instead of skipping the test, so the remaining cases still run.
        if (entry.needsRoot && geteuid() != 0)
            continue;
        const fs::path below = sandbox / "taken" / entry.taker;
        // Has to come before entry.take, which needs the folder to exist, and before TempFolder,
        // which must see the moved sandbox.
        SandboxBelow moved(below);
        const fs::path usual = below / "temp";
        entry.take(usual);
        // Read without following links, so a link put in place of the name is told from the folder
        // it points to.
        const auto before = fs::symlink_status(usual);
        warnings.clear();

        fs::path first = Platform::TempFolder();
        EXPECT_EQ(Platform::TempFolder(), first) << "one stand-in for the whole process";
        EXPECT_NE(first, usual);
        EXPECT_EQ(first.parent_path(), below);
        // rfind with position 0 matches at the very start, so this asks for the prefix temp- and
        // not for the text somewhere in the name.
        EXPECT_EQ(first.filename().string().rfind("temp-", 0), 0u) << first;
        struct stat info {};
        ASSERT_EQ(lstat(first.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_uid, geteuid());
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(fs::symlink_status(usual).type(), before.type()) << "the taken name is left alone";
        // TempFolder has been called twice by now, so a single warning shows that the second call
        // stayed silent.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings.front().find(first.string()), std::string::npos) << warnings.front();
    }
    Platform::SetFolderWarningHandler(previous);
}

TEST(TempFolder, TheUsualFolderIsMadePrivateAndKept)
{
    const fs::path usual = Platform::SandboxRoot() / "temp";
    std::vector<std::string> warnings;
    auto previous = Platform::SetFolderWarningHandler([&](const std::string& message) { warnings.push_back(message); });
    EXPECT_EQ(Platform::TempFolder(), usual);
    // Opens the folder to others; the next call must bring it back to 0700 at the same path,
    // without a warning.
    ASSERT_EQ(chmod(usual.c_str(), 0755), 0);
    EXPECT_EQ(Platform::TempFolder(), usual);
    EXPECT_EQ(fs::status(usual).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(warnings.empty());
    Platform::SetFolderWarningHandler(previous);
}

}  // namespace
