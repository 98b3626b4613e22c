// Setup under pkexec or sudo: the per-user steps are the invoking user's, with
// that user given through the identity seam as pkexec and sudo report it (no
// real change of user, so this runs as an ordinary user too).

#include "SetupAppFixture.h"

#include "../engine/Files.h"

#include "platform/Folders.h"
#include "platform/InvokingUser.h"
#include "platform/ProcessAsUser.h"
#include "platform/Registry.h"
#include "setup/engine/InstallInfo.h"
#include "setup/wizard/FinishPage.h"
#include "setup/wizard/SetupSheet.h"
#include "support/Sandbox.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"

#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Stands in for a process whose real user is root and whose environment holds one identity
// variable naming one known account. Changing `variable` picks how setup was started: a name setup
// doesn't look up leaves plain root with no invoking user.
class PkexecIdentity : public Platform::IdentitySource {
public:
    uid_t RealUser() const override { return 0; }
    const char* Variable(const char* name) const override
    {
        // The returned pointer points into `value`, so it holds only while this object lives and
        // `value` is unchanged.
        return std::string(name) == variable ? value.c_str() : nullptr;
    }
    std::optional<Platform::UserAccount> Account(uid_t uid) const override
    {
        // `value` and `account.uid` have to agree: "4242" finds the account, while any other uid
        // gets nullopt, as for a user the system doesn't know.
        return uid == account.uid ? std::optional(account) : std::nullopt;
    }

    std::string variable = "PKEXEC_UID";
    std::string value = "4242";
    Platform::UserAccount account{4242, 4242, "ana", "Ana Lind", TestSupport::SandboxPath() / "users" / "ana",
                                  "/bin/bash"};
};

// Keeps a copy of each process it is asked to start and reports success, so the tests can check
// arguments, account and environment without running anything.
class RecordingLauncher : public Platform::ProcessLauncher {
public:
    bool Start(const Platform::UserProcess& process) override
    {
        started.push_back(process);
        return true;
    }
    std::vector<Platform::UserProcess> started;
};

class InvokingUserStepsTest : public SetupTest::SetupAppTest {
protected:
    void TearDown() override
    {
        // The sheet and its pages go first, while what the base fixture set up is still in place.
        sheet.reset();
        SetupAppTest::TearDown();
    }

    // Held by the fixture so that it outlives the scoped identity sources that the test bodies
    // build on it.
    PkexecIdentity identity;
    std::unique_ptr<CSetupSheet> sheet;
};

TEST_F(InvokingUserStepsTest, LastCheckTimeAndTheUsersNameAreTheInvokingUsers)
{
    // Read before any identity source is installed, so this is the hive of the user really running
    // the test. Inside the loop the same call gives the invoking user's hive.
    const fs::path rootHive = Platform::RegistryHiveFile(Platform::RegistryHive::CurrentUser);
    for (const char* variable : {"PKEXEC_UID", "SUDO_UID"}) {
        SCOPED_TRACE(variable);
        identity.variable = variable;
        Platform::ScopedIdentitySource scoped(identity);
        EXPECT_EQ(CSetupApp::InvokingUserName(), "Ana Lind");
        app.WriteLastCheckTime(1765584000);
        const fs::path hive = Platform::RegistryHiveFile(Platform::RegistryHive::CurrentUser);
        EXPECT_EQ(hive.parent_path(), identity.account.home / "config");
        EXPECT_NE(TestFiles::ReadText(hive).find(CSetupApp::lastCheckValue), std::string::npos);
        // The start-menu folder removal clears for the current user is hers too.
        EXPECT_EQ(app.GetStartMenuFolder(false), (identity.account.home / "applications" / "Orvane").string());
    }
    // A hive that was never created passes as well, and the short circuit keeps ReadText from
    // being called on a missing file.
    EXPECT_TRUE(!fs::exists(rootHive) ||
                TestFiles::ReadText(rootHive).find(CSetupApp::lastCheckValue) == std::string::npos)
        << "root's own settings are untouched";
}

TEST_F(InvokingUserStepsTest, TheFinishPageStartsProgramsAsTheInvokingUserWithHerEnvironment)
{
    const fs::path folder = TestSupport::MakeScratchFolder("finish");
    TestFiles::WriteText(folder / "x.txt", "x");
    TestFiles::WriteText(folder / "components.xml",
                         R"(<components><component id="a" name="Alpha" href="x.txt" exe="bin/a"
                                                   runafterinstall="true"/></components>)");
    app.LoadManifest((folder / "components.xml").c_str(), true);
    Setup::GetLocalRoot().GetFirstChild()->selected = true;
    // The manifest's relative exe is resolved against this folder, so "bin/a" becomes Orvane/bin/a
    // under the scratch folder, where the script is written next.
    app.installFolder = (folder / "Orvane").c_str();
    TestFiles::WriteText(folder / "Orvane" / "bin" / "a", "#!/bin/sh\n");
    fs::permissions(folder / "Orvane" / "bin" / "a", fs::perms::owner_all);

    Platform::ScopedIdentitySource scoped(identity);
    RecordingLauncher launcher;
    Platform::ScopedProcessLauncher launching(launcher);
    auto* finish = new CFinishPage(nullptr);
    sheet = std::make_unique<CSetupSheet>("");
    sheet->SetWizardMode();
    sheet->AddPage(finish);
    sheet->show();
    // The one selected component with runafterinstall gives one box. The test never ticks it, so
    // the start expected below relies on the box being ticked from the outset.
    ASSERT_EQ(finish->GetRunBoxes().size(), 1u);
    sheet->PressButton(MFCUtil::PSBTN_FINISH);

    ASSERT_EQ(launcher.started.size(), 1u);
    const Platform::UserProcess& started = launcher.started[0];
    EXPECT_EQ(started.arguments, (std::vector<std::string>{(folder / "Orvane" / "bin" / "a").string(), "-nocheck"}));
    EXPECT_EQ(started.folder, (folder / "Orvane").string());
    // Has to be an assertion that stops the test, because the next line dereferences the optional.
    ASSERT_TRUE(started.account);
    EXPECT_EQ(started.account->uid, 4242u);
    // Compares whole NAME=value entries, so a longer home folder that merely begins with the
    // expected one doesn't match.
    auto has = [&started](const std::string& entry) {
        return std::find(started.environment.begin(), started.environment.end(), entry) != started.environment.end();
    };
    EXPECT_TRUE(has("HOME=" + identity.account.home.string()));
    EXPECT_TRUE(has("USER=ana"));
    // rfind with position 0 matches only at the start of the entry, so this rejects the variable
    // whatever its value.
    EXPECT_FALSE(std::any_of(started.environment.begin(), started.environment.end(),
                             [](const std::string& entry) { return entry.rfind("PKEXEC_UID=", 0) == 0; }));
}

// Explore opens the install folder for the user who ran setup: it is offered
// (and opens it) under pkexec, and not offered to a plain root login, for
// which it could do nothing.
TEST_F(InvokingUserStepsTest, ExploreIsOfferedOnlyWhenItCanOpenTheFolder)
{
    const fs::path folder = TestSupport::MakeScratchFolder("explore");
    app.installFolder = (folder / "Orvane").c_str();
    fs::create_directories(folder / "Orvane");
    RecordingLauncher launcher;
    Platform::ScopedProcessLauncher launching(launcher);
    // Real uid 0, but lookups of PKEXEC_UID and SUDO_UID both return null, so no invoking user can
    // be found.
    PkexecIdentity plainRoot;
    plainRoot.variable = "NONE";
    // The launcher is shared by both passes. The pkexec pass comes first and makes the single
    // recorded start, which is why the count is checked against 1 inside the branch.
    for (const PkexecIdentity* who : {&identity, &plainRoot}) {
        SCOPED_TRACE(who == &identity ? "pkexec" : "plain root");
        Platform::ScopedIdentitySource scoped(*who);
        auto* finish = new CFinishPage(nullptr);
        sheet = std::make_unique<CSetupSheet>("");
        sheet->SetWizardMode();
        sheet->AddPage(finish);
        sheet->show();
        auto* explore = qobject_cast<QPushButton*>(MFCUtil::GetDlgItem(finish, CFinishPage::IDC_EXPLORE));
        ASSERT_NE(explore, nullptr);
        // Qt reports a widget as visible only once its ancestors are shown, so this check depends
        // on the sheet's show() above.
        EXPECT_EQ(explore->isVisible(), who == &identity);
        if (explore->isVisible()) {
            QTest::mouseClick(explore, Qt::LeftButton);
            ASSERT_EQ(launcher.started.size(), 1u);
            EXPECT_EQ(launcher.started[0].arguments,
                      (std::vector<std::string>{"xdg-open", (folder / "Orvane").string()}));
        }
    }
}

}  // namespace
