/*
 * Checks where InstallFolders places things for all users and for one user, and that
 * ForThisProcess chooses between them by the administrative rights in force. The second half
 * checks that the real system restart refuses in the sandbox and that a ScopedSystemRestart
 * replaces it for a block. Scoped guards set the rights and the restart, so neither outlasts its
 * test.
 */
#include "platform/AdministrativeRights.h"
#include "platform/Folders.h"
#include "platform/InstallFolders.h"
#include "platform/SystemRestart.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using Platform::InstallFolders;

TEST(InstallFolders, LiveInTheSandboxAndFollowTheRights)
{
    const auto sandbox = TestSupport::SandboxPath();
    const InstallFolders all = InstallFolders::AllUsers();
    EXPECT_EQ(all.programFiles, sandbox / "opt");
    EXPECT_EQ(all.commonFiles, sandbox / "opt" / "common");
    EXPECT_EQ(all.applications, sandbox / "applications");
    EXPECT_EQ(all.setupState, Platform::MachineConfigFolder() / "setup");
    EXPECT_EQ(all.menuDirectories, sandbox / "desktop-directories");
    EXPECT_EQ(all.mergedMenus, sandbox / "menus" / "applications-merged");
    EXPECT_EQ(all.iconTheme, sandbox / "icons" / "hicolor");

    const InstallFolders user = InstallFolders::CurrentUser();
    EXPECT_EQ(user.programFiles, sandbox / "user" / "opt");
    EXPECT_EQ(user.applications, sandbox / "user" / "applications");
    EXPECT_EQ(user.setupState, Platform::UserConfigFolder() / "setup");
    EXPECT_EQ(user.menuDirectories, sandbox / "user" / "desktop-directories");
    EXPECT_EQ(user.mergedMenus, sandbox / "user" / "menus" / "applications-merged");
    EXPECT_EQ(user.iconTheme, sandbox / "user" / "icons" / "hicolor");
    // Separate files keep the pending operations of a machine-wide setup apart from those of a
    // single user's.
    EXPECT_NE(all.PendingOperationsFile(), user.PendingOperationsFile());

    {
        Platform::ScopedAdministrativeRights administrator(true);
        EXPECT_TRUE(Platform::HasAdministrativeRights());
        EXPECT_EQ(InstallFolders::ForThisProcess().programFiles, all.programFiles);
        // Nested in the scope of the first guard, this one takes precedence while it lives; the
        // two are destroyed in reverse order.
        Platform::ScopedAdministrativeRights user(false);
        EXPECT_FALSE(Platform::HasAdministrativeRights());
        EXPECT_EQ(InstallFolders::ForThisProcess().programFiles, InstallFolders::CurrentUser().programFiles);
    }
}

// Keeps the message of each request and reports success without restarting anything.
class RecordingRestart : public Platform::SystemRestart {
public:
    bool Reboot(const std::string& message) override
    {
        messages.push_back(message);
        return true;
    }
    std::vector<std::string> messages;
};

TEST(SystemRestart, TheRealRestartRefusesInTheSandboxAndTestsInstallTheirOwn)
{
    // Cleared first, so that the EPERM below can only have been set by the refused call.
    errno = 0;
    EXPECT_FALSE(Platform::LogindRestart().Reboot("from a test"));
    EXPECT_EQ(errno, EPERM);
    EXPECT_FALSE(Platform::CurrentSystemRestart().Reboot("from a test")) << "the real one is current by default";

    // Declared outside the block because the guard refers to it and its messages are read after
    // the guard has gone.
    RecordingRestart recording;
    {
        Platform::ScopedSystemRestart scoped(recording);
        EXPECT_TRUE(Platform::CurrentSystemRestart().Reboot("Setup restarts the computer"));
    }
    EXPECT_EQ(recording.messages, std::vector<std::string>{"Setup restarts the computer"});
    // RecordingRestart always returns true, so false here can only come from another restart.
    EXPECT_FALSE(Platform::CurrentSystemRestart().Reboot("again")) << "the guard put the real one back";
}

}  // namespace
