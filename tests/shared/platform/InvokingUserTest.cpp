/*
 * Checks what root does on behalf of the user who started it through pkexec or sudo.
 * ElevatedIdentity stands in for the process's real user, variables and accounts, and a
 * ScopedIdentitySource makes the Platform calls ask it. The tests go from working out that user,
 * through the folders and the registry hive that follow from it, to the account and environment
 * given to a program started for the user.
 */
#include "platform/Folders.h"
#include "platform/InstallFolders.h"
#include "platform/InvokingUser.h"
#include "platform/ProcessAsUser.h"
#include "platform/Registry.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Reports what pkexec or sudo would: root as the real user, the invoking
// user's id in a variable, and that user's account.
class ElevatedIdentity : public Platform::IdentitySource {
public:
    uid_t RealUser() const override { return realUser; }
    // Null for an unset variable, as with getenv. The pointer belongs to the map entry, so it is
    // good only until variables is next changed.
    const char* Variable(const char* name) const override
    {
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    }
    // Knows one account; any other id gives nothing, as for a user the system does not have.
    std::optional<Platform::UserAccount> Account(uid_t uid) const override
    {
        if (uid != account.uid)
            return std::nullopt;
        return account;
    }

    // Root by default, which is how an elevated process looks; a test sets another id to play an
    // ordinary user.
    uid_t realUser = 0;
    std::map<std::string, std::string> variables;
    Platform::UserAccount account;
};

class InvokingUserTest : public ::testing::Test {
protected:
    InvokingUserTest()
    {
        // The home lies inside the sandbox, so files made for this user stay there.
        identity.account = {4242, 4343, "ana", "Ana Lind", TestSupport::SandboxPath() / "users" / "ana", "/bin/bash"};
    }

    ElevatedIdentity identity;
};

TEST_F(InvokingUserTest, PkexecOrSudoNameTheUserRootWorksFor)
{
    // The source is installed once and the tests then change identity in place, so each call below
    // must ask it afresh.
    Platform::ScopedIdentitySource scoped(identity);
    EXPECT_FALSE(Platform::InvokingUser()) << "root logged in as itself works for nobody else";
    EXPECT_FALSE(Platform::ActsForInvokingUser());

    identity.variables = {{"SUDO_UID", "4242"}};
    EXPECT_EQ(Platform::InvokingUser(), 4242u);
    EXPECT_TRUE(Platform::ActsForInvokingUser());
    identity.variables = {{"PKEXEC_UID", "4242"}, {"SUDO_UID", "1"}};
    EXPECT_EQ(Platform::InvokingUser(), 4242u) << "pkexec's variable first";
    // A number with anything after it is refused whole, not read as user 42.
    identity.variables = {{"PKEXEC_UID", "42x"}};
    EXPECT_FALSE(Platform::InvokingUser());
    identity.variables = {{"SUDO_UID", "0"}};
    EXPECT_FALSE(Platform::ActsForInvokingUser()) << "root for root";

    // The variables count only when the real user is root. Here the user is known, 4242, yet
    // nobody is being acted for: InvokingUser has a value while ActsForInvokingUser is false.
    identity.realUser = 4242;
    identity.variables = {{"PKEXEC_UID", "1"}};
    EXPECT_EQ(Platform::InvokingUser(), 4242u) << "an ordinary user is the user, whatever the variables say";
    EXPECT_FALSE(Platform::ActsForInvokingUser());
}

TEST_F(InvokingUserTest, PerUserFoldersAndHivesAreTheInvokingUsers)
{
    const fs::path sandbox = TestSupport::SandboxPath();
    // Has to be read before the identity is installed, as UserConfigFolder gives ana's folder from
    // then on.
    const fs::path ownConfig = Platform::UserConfigFolder();
    identity.variables = {{"PKEXEC_UID", "4242"}};
    Platform::ScopedIdentitySource scoped(identity);

    // The same path as the account's home in the fixture; the per-user folders sit directly below
    // it.
    const fs::path home = sandbox / "users" / "ana";
    EXPECT_EQ(Platform::InvokingUserHome(), home);
    EXPECT_EQ(Platform::UserConfigFolder(), home / "config");
    EXPECT_EQ(Platform::UserDataFolder(), home / "data");
    EXPECT_EQ(Platform::InstallFolders::CurrentUser().applications, home / "applications");
    EXPECT_EQ(Platform::InstallFolders::CurrentUser().mimeDatabase, home / "mime");
    EXPECT_EQ(Platform::InstallFolders::AllUsers().applications, sandbox / "applications") << "machine folders stay";

    const Platform::RegistryKey key = Platform::RegistryKey::Root(Platform::RegistryHive::CurrentUser);
    const auto created = key.Create("Software\\Orvane");
    ASSERT_TRUE(created);
    // Setting a value gives the hive something to store, so its file can be looked for below.
    ASSERT_TRUE(created->SetValue("Last Check Time", Platform::RegistryValue::String("2026-12-13 00:00")));
    const fs::path hive = Platform::RegistryHiveFile(Platform::RegistryHive::CurrentUser);
    EXPECT_EQ(hive.parent_path(), home / "config");
    EXPECT_TRUE(fs::exists(hive));
    EXPECT_FALSE(fs::exists(ownConfig / hive.filename())) << "root's own hive is untouched";
    // Changing a file's owner takes root, so in an ordinary run the ownership is not checked.
    if (geteuid() == 0) {
        // Root can hand them over for real: the user keeps using them.
        for (const fs::path& made : {hive, hive.parent_path(), hive.parent_path().parent_path()}) {
            struct stat info {};
            ASSERT_EQ(lstat(made.c_str(), &info), 0) << made;
            // Checked for the hive, its config folder and the home above it: a folder left to root
            // would keep the user from creating files there, even with a hive of their own.
            EXPECT_EQ(info.st_uid, 4242u) << made;
        }
    }
}

TEST_F(InvokingUserTest, ProgramsStartAsTheInvokingUserWithThatUsersEnvironment)
{
    identity.variables = {{"PKEXEC_UID", "4242"}};
    Platform::ScopedIdentitySource scoped(identity);
    // Only describes the process to start; nothing is run, so the program need not exist.
    const auto process = Platform::ProcessForInvokingUser({"/opt/Orvane/Sysloom", "-nocheck"}, "/opt/Orvane");
    ASSERT_TRUE(process);
    ASSERT_TRUE(process->account);
    EXPECT_EQ(process->account->uid, 4242u);
    EXPECT_EQ(process->folder, "/opt/Orvane");

    // A mix on purpose: root's own settings, traces of the elevation, and the display and language
    // entries that the user's program still needs.
    const std::vector<std::string> root = {"HOME=/root", "USER=root", "DISPLAY=:0", "XAUTHORITY=/run/user/4242/xauth",
                                           "PKEXEC_UID=4242", "SUDO_USER=ana", "XDG_CONFIG_HOME=/root/.config",
                                           "LANG=sv_SE.UTF-8"};
    // Takes root's entries as an argument instead of the test's real environment, so the result
    // does not depend on who runs it.
    const std::vector<std::string> environment = Platform::EnvironmentFor(identity.account, root);
    // Compares whole entries, name and value, so USER=root and USER=ana are told apart.
    auto has = [&environment](const std::string& entry) {
        return std::find(environment.begin(), environment.end(), entry) != environment.end();
    };
    for (const char* kept : {"DISPLAY=:0", "XAUTHORITY=/run/user/4242/xauth", "LANG=sv_SE.UTF-8", "USER=ana",
                             "LOGNAME=ana", "SHELL=/bin/bash"})
        EXPECT_TRUE(has(kept)) << kept;
    EXPECT_TRUE(has("HOME=" + identity.account.home.string()));
    // HOME and USER are replaced by ana's values, while the elevation variables and root's
    // XDG_CONFIG_HOME are dropped; that last one would send the program to root's configuration.
    for (const char* gone : {"HOME=/root", "USER=root", "PKEXEC_UID=4242", "SUDO_USER=ana",
                             "XDG_CONFIG_HOME=/root/.config"})
        EXPECT_FALSE(has(gone)) << gone;

    // Root with nobody behind it starts nothing.
    identity.variables.clear();
    // The real user is still root and no variable names anyone, so the result is empty instead of
    // a process running as root.
    EXPECT_FALSE(Platform::ProcessForInvokingUser({"/bin/true"}, ""));
}

}  // namespace
