#include "SetupAppFixture.h"

#include "../engine/Files.h"
#include "../engine/ZipWriter.h"

#include "foundation/RegistryKey.h"
#include "platform/Clock.h"
#include "platform/InstallFolders.h"
#include "setup/engine/InstallInfo.h"
#include "setup/wizard/FinishPage.h"
#include "setup/wizard/ProgressPages.h"
#include "setup/wizard/SetupSheet.h"
#include "support/Sandbox.h"
#include "uiframework/core/StandardIds.h"

#include <QTest>

#include <memory>

namespace fs = std::filesystem;

namespace {

const char* const helloComponent =
    R"(<components><component name="Hello" id="hello" version="1.0.0.1" href="hello.zip" exe="bin/hello"
         runafterinstall="true" selectifnewer="true">
       <registry><HKEY_CURRENT_USER><Software><KEY name="Orvane"><KEY name="Hello">
         <VALUE name="Folder">%INSTALLDIR%</VALUE></KEY></KEY></Software></HKEY_CURRENT_USER></registry>
       <startmenu><entry><name>Hello Read Me</name><target>%INSTALLDIR%/doc/read me.txt</target></entry></startmenu>
     </component></components>)";

class InstallThroughWizardTest : public SetupTest::SetupAppTest {
protected:
    InstallThroughWizardTest() : clockScope(clock) {}
    void TearDown() override
    {
        sheet.reset();
        SetupAppTest::TearDown();
    }
    static std::string Value(HKEY root, const std::string& key, const char* name)
    {
        return WinUtil::CRegistryKey::OpenExisting(root, key.c_str()).ReadString(name);
    }

    Platform::ManualClock clock;
    Platform::ScopedClock clockScope;
    std::unique_ptr<CSetupSheet> sheet;
};

TEST_F(InstallThroughWizardTest, APackageInstallsIntoTheSandbox)
{
    const fs::path source = TestSupport::MakeScratchFolder("package");
    TestZip::Write(source / "hello.zip", {TestZip::File("bin/hello", "#!/bin/sh\necho hello\n", 0755),
                                          TestZip::File("doc/read me.txt", "Read me.")});
    TestFiles::WriteText(source / "components.xml", helloComponent);
    TestFiles::WriteText(source / "setup", "setup program");
    app.ownProgram = (source / "setup").c_str();
    app.ownVersion = Util::Version(9, 1, 2, 3);
    app.manifest = (source / "components.xml").c_str();
    app.LoadLocalManifest();
    app.checkWeb = false;
    app.user = "Jo Bloggs";

    sheet = std::make_unique<CSetupSheet>("");
    sheet->SetWizardMode();
    CSetupApp::AddPages(*sheet, app.PagesForMode());
    ASSERT_EQ(sheet->GetPageCount(), 4);
    sheet->show();
    sheet->PressButton(MFCUtil::PSBTN_NEXT);  // components
    sheet->PressButton(MFCUtil::PSBTN_NEXT);  // folder
    auto* progress = dynamic_cast<CInstallProgressPage*>(sheet->GetActivePage());
    ASSERT_NE(progress, nullptr) << testing::PrintToString(Asked());
    progress->GetDialog()->Start(0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !progress->GetDialog()->IsRunning() && !progress->GetDialog()->HasWorker(); }, 60000));
    EXPECT_EQ(progress->GetDialog()->GetWorstReportLevel(), 0);
    auto* finish = dynamic_cast<CFinishPage*>(sheet->GetActivePage());
    ASSERT_NE(finish, nullptr) << "a clean run moves on";
    // Root with no invoking user known: nothing is offered to start.
    EXPECT_TRUE(finish->GetRunBoxes().empty());

    const auto folders = Platform::InstallFolders::ForThisProcess();
    const fs::path installed = folders.programFiles / "Orvane";
    EXPECT_EQ(app.installFolder, installed.string());
    EXPECT_EQ(TestFiles::ReadText(installed / "bin/hello"), "#!/bin/sh\necho hello\n");
    EXPECT_EQ(TestFiles::ModeOf(installed / "bin/hello"), 0755u);
    EXPECT_EQ(TestFiles::ReadText(installed / "doc/read me.txt"), "Read me.");
    const std::string record = TestFiles::ReadText(installed / "Manifest.txt");
    EXPECT_NE(record.find(installed.string() + "/doc/read me.txt\r\n"), std::string::npos) << record;

    const std::string appPaths = Setup::appPathsKey;
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, appPaths + "\\hello", ""), (installed / "bin/hello").string());
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, appPaths + "\\OrvaneSetup.exe", ""), (installed / "setup").string());
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, std::string(Setup::componentsKey) + "hello", "name"), "Hello");
    EXPECT_EQ(Value(HKEY_CURRENT_USER, "Software\\Orvane\\Hello", "Folder"), installed.string());
    const std::string uninstall = std::string(Setup::uninstallKey) + "\\" + Setup::uninstallEntryName;
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, uninstall, "RegOwner"), "Jo Bloggs");
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, uninstall, "InstallLocation"), installed.string());

    const fs::path entries = folders.applications / "Orvane";
    EXPECT_NE(TestFiles::ReadText(entries / "Hello Read Me.desktop").find("read me.txt"), std::string::npos);
    EXPECT_TRUE(fs::exists(entries / "Browse Installation.desktop"));
    EXPECT_NE(TestFiles::ReadText(entries / "Check for Updates.desktop").find("-c"), std::string::npos);
}

}  // namespace
