#include "SetupAppFixture.h"

#include "../engine/FakeDownloadClient.h"
#include "../engine/Files.h"
#include "../engine/ZipWriter.h"

#include "foundation/CancelToken.h"
#include "foundation/Exception.h"
#include "foundation/RegistryKey.h"
#include "platform/Clock.h"
#include "setup/engine/InstallInfo.h"
#include "setup/wizard/CheckPage.h"
#include "setup/wizard/FinishPage.h"
#include "setup/wizard/FolderPage.h"
#include "setup/wizard/ProgressPages.h"
#include "setup/wizard/SetupSheet.h"
#include "support/Sandbox.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/status/ScrollableStatic.h"
#include "uiframework/status/StatusListBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using Page = CSetupApp::Page;
namespace fs = std::filesystem;

namespace {

class CheckPageTest : public SetupTest::SetupAppTest {
protected:
    CheckPageTest() : clockScope(clock), web(TestSupport::MakeScratchFolder("web")), client(web) {}
    void SetUp() override
    {
        SetupAppTest::SetUp();
        saved = app.downloadClient;
        app.downloadClient = &client;
    }
    void TearDown() override
    {
        sheet.reset();
        app.downloadClient = saved;
        SetupAppTest::TearDown();
    }
    void Serve(const char* version, const char* id = "a")
    {
        TestFiles::WriteText(web / "x.txt", "x");
        TestFiles::WriteText(web / "components.xml",
                             Util::String::Format(R"(<components><component id="%s" name="A" version="%s" )"
                                                  R"(href="x.txt"/></components>)",
                                                  id, version));
    }
    CCheckProgressPage* Open(const std::vector<Page>& pages)
    {
        sheet = std::make_unique<CSetupSheet>("");
        sheet->SetWizardMode();
        CSetupApp::AddPages(*sheet, pages);
        sheet->show();
        return dynamic_cast<CCheckProgressPage*>(sheet->GetActivePage());
    }
    static void WaitForEnd(CProgressPage& page)
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !page.GetDialog()->IsRunning() && !page.GetDialog()->HasWorker(); }, 60000));
    }
    static std::string LastLine(CProgressPage& page)
    {
        const MFCUtil::CStatusListBox& list = page.GetDialog()->GetStatusPane()->GetStatusList();
        return list.GetLineCount() ? list.GetLine(list.GetLineCount() - 1).text : "";
    }
    bool Shown(int id) const { return !sheet->GetWizardButton(id)->isHidden(); }
    bool Enabled(int id) const { return sheet->GetWizardButton(id)->isEnabled(); }

    Platform::ManualClock clock;
    Platform::ScopedClock clockScope;
    fs::path web;
    FakeDownloadClient client;
    Setup::IDownloadClient* saved = nullptr;
    std::unique_ptr<CSetupSheet> sheet;
};

TEST_F(CheckPageTest, PromptsWithAndWithoutLocalComponents)
{
    CCheckProgressPage* page = Open({Page::CheckProgress, Page::Finish});
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPrompt(), "Welcome to the Orvane installation program. The installation program must access "
                                 "the Orvane web site to determine available software updates. Click Start to "
                                 "perform the check.");
    // Nothing to install yet: Next waits for the check.
    page->OnKickIdle();
    EXPECT_FALSE(Enabled(MFCUtil::ID_WIZNEXT));
    EXPECT_TRUE(UiCheck::LooksRight(*sheet));

    Serve("1.0.0.0");
    app.LoadManifest((web / "components.xml").c_str(), true);
    app.mode = CSetupEngine::MODE_MAINTENANCE;
    Open({Page::Welcome, Page::CheckProgress, Page::Finish});
    sheet->PressButton(MFCUtil::PSBTN_NEXT);
    page = dynamic_cast<CCheckProgressPage*>(sheet->GetActivePage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPrompt(), "The installation program can access the Orvane web site to check for available "
                                 "software updates. Click Start to perform the check, or click Next to continue "
                                 "using only files available locally.");
    page->OnKickIdle();
    EXPECT_TRUE(Enabled(MFCUtil::ID_WIZNEXT));
}

TEST_F(CheckPageTest, CheckNowWithNothingNewerLeavesFinishAlone)
{
    Serve("2.0.0.0");
    WinUtil::CRegistryKey(HKEY_LOCAL_MACHINE, Util::String(Setup::componentsKey) + "a").WriteString("version",
                                                                                                    "2.0.0.0");
    app.mode = CSetupEngine::MODE_CHECK_NOW;
    CCheckProgressPage* page = Open({Page::CheckProgress, Page::Finish});
    ASSERT_NE(page, nullptr);
    WaitForEnd(*page);
    EXPECT_EQ(client.requests.size(), 1u);
    EXPECT_EQ(LastLine(*page), "No later versions are available; please try again later.");
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    EXPECT_TRUE(Shown(MFCUtil::ID_WIZFINISH));
    EXPECT_FALSE(Shown(MFCUtil::ID_WIZNEXT));
    EXPECT_FALSE(page->GetDialog()->GetStartButton()->isEnabled());
}

// A check that failed says why, and only that: it never goes on to say that
// nothing newer is available.
TEST_F(CheckPageTest, CheckNowThatFailsSaysOnlyWhy)
{
    Serve("2.0.0.0");
    client.failures = 1;
    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDCANCEL);
    app.mode = CSetupEngine::MODE_CHECK_NOW;
    CCheckProgressPage* page = Open({Page::CheckProgress, Page::Finish});
    ASSERT_NE(page, nullptr);
    WaitForEnd(*page);
    EXPECT_EQ(page->GetDialog()->GetWorstReportLevel(), 2);
    const MFCUtil::CStatusListBox& list = page->GetDialog()->GetStatusPane()->GetStatusList();
    bool saysWhy = false;
    for (int line = 0; line < list.GetLineCount(); ++line) {
        EXPECT_EQ(list.GetLine(line).text.find("No later versions"), std::string::npos) << list.GetLine(line).text;
        saysWhy |= list.GetLine(line).text.find("Failed to access the Orvane web site") != std::string::npos;
    }
    EXPECT_TRUE(saysWhy);
    EXPECT_TRUE(Shown(MFCUtil::ID_WIZFINISH));
}

// "setup -c" stopped by the user before the server answered: the check did
// not finish, so it claims nothing about later versions, the run ends
// unsuccessfully, and Enter presses the Finish that is left.
TEST_F(CheckPageTest, ACheckNowStoppedBeforeAnyAnswerEndsUnsuccessfully)
{
    Serve("2.0.0.0");
    app.mode = CSetupEngine::MODE_CHECK_NOW;
    app.exitStatus = 0;
    std::atomic<bool> waiting = false;
    // The server does not answer until the check is stopped.
    client.onRequest = [&] {
        const std::shared_ptr<Util::CancelToken> token = Util::GetCurrentCancelToken();
        waiting = true;
        for (int wait = 0; wait < 60000 && !token->IsCancelled(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Util::ThrowCancel();
    };
    sheet = std::make_unique<CSetupSheet>("");
    sheet->SetWizardMode();
    CSetupApp::AddPages(*sheet, {Page::CheckProgress, Page::Status, Page::Finish});
    std::vector<std::string> lines;
    bool finishIsDefault = false;
    MFCUtil::CResponder::Instance().ScriptDialog(UiCheck::KEY_LEFT_OPEN, [&](QWidget* window) {
        auto* page = dynamic_cast<CCheckProgressPage*>(sheet->GetActivePage());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return waiting.load(); }, 60000));
        // Stop, and Yes to "Are you sure ...?".
        MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDYES);
        page->GetDialog()->GetStartButton()->click();
        WaitForEnd(*page);
        const MFCUtil::CStatusListBox& list = page->GetDialog()->GetStatusPane()->GetStatusList();
        for (int line = 0; line < list.GetLineCount(); ++line)
            lines.push_back(list.GetLine(line).text);
        finishIsDefault = sheet->GetWizardButton(MFCUtil::ID_WIZFINISH)->isDefault();
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != window)
            target = window->focusWidget() ? window->focusWidget() : window;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(target, &press);
    });
    EXPECT_EQ(sheet->DoModal(), MFCUtil::ID_WIZFINISH) << "Enter did not press Finish";
    EXPECT_TRUE(finishIsDefault);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("No later versions"), std::string::npos) << line;
    EXPECT_EQ(app.exitStatus, 1);
}

// Escape in the check's embedded progress pane, where the focus starts,
// answers as the wizard's Cancel.
TEST_F(CheckPageTest, EscapeCancelsTheCheckWizard)
{
    Serve("2.0.0.0");
    app.startAtOnce = false;
    CSetupSheet wizard("");
    wizard.SetWizardMode();
    CSetupApp::AddPages(wizard, {Page::CheckProgress, Page::Finish});
    EXPECT_EQ(UiCheck::ResultOfKey(wizard, Qt::Key_Escape), MFCUtil::IDCANCEL);
}

// A user's check that needed rights to install: the elevated setup, started
// with what the user ticked, checks again and shows the same ticks.
TEST_F(CheckPageTest, TheTicksOfTheUsersCheckComeThroughTheElevation)
{
    // A key is carried whatever it holds: "," parts the keys on the command line.
    const struct {
        const char* id;
        const char* switchText;
    } cases[] = {
        {"a", "-select=a"},
        {"Room, large", "-select=Room%2C%20large"},
        {"100%,x", "-select=100%25%2Cx"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.id);
        Serve("2.0.0.0", row.id);
        Setup::ResetComponentTrees();
        app.LoadManifest((web / "components.xml").c_str(), false);
        Setup::GetDownloadableRoot().GetFirstChild()->selected = true;
        elevated.clear();
        {
            Platform::ScopedAdministrativeRights user(false);
            app.startArguments = {"-c"};
            EXPECT_FALSE(app.MayChangeInstallation(nullptr));
        }
        ASSERT_EQ(elevated.size(), 1u);
        EXPECT_EQ(elevated[0].back(), row.switchText);
        const std::vector<std::string> elevatedArguments(std::find(elevated[0].begin(), elevated[0].end(), "-c"),
                                                         elevated[0].end());

        // The elevated setup: a fresh start with those arguments.
        Setup::ResetComponentTrees();
        {
            SetupTest::Arguments arguments(elevatedArguments);
            app.ReadCommandLine();
        }
        EXPECT_EQ(app.mode, CSetupEngine::MODE_CHECK_NOW);
        CCheckProgressPage* page = Open(app.PagesForMode());
        ASSERT_NE(page, nullptr);
        WaitForEnd(*page);
        const CInstallInfo* a = Setup::GetDownloadableRoot().GetFirstChild();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->GetKey(), row.id);
        EXPECT_TRUE(a->selected) << "not selected by the manifest, but by the user before";
        EXPECT_EQ(sheet->GetActiveIndex(), 1);
    }
}

// The wizard ending as the check's worker starts (an unattended check), again
// and again, never has that worker in a page or dialog already destroyed:
// whether the sheet is deleted or its modal loop ends, which removes and
// deletes the pages as an unattended run does.
TEST_F(CheckPageTest, AWizardThatEndsAsTheCheckStartsLeavesNoWorkerInIt)
{
    Serve("2.0.0.0");
    app.localFolder = web.c_str();
    for (const bool throughModalLoop : {false, true}) {
        SCOPED_TRACE(throughModalLoop ? "modal loop ended" : "sheet deleted");
        for (int round = 0; round < 300; ++round) {
            app.startAtOnce = true;
            if (throughModalLoop) {
                sheet = std::make_unique<CSetupSheet>("");
                sheet->SetWizardMode();
                CSetupApp::AddPages(*sheet, {Page::CheckProgress, Page::Finish});
                // Ends the loop as soon as it runs: the check has just started.
                MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, nullptr);
                sheet->DoModal();
                ASSERT_EQ(sheet->GetPageCount(), 0);
            } else {
                CCheckProgressPage* page = Open({Page::CheckProgress, Page::Finish});
                ASSERT_NE(page, nullptr);
                ASSERT_TRUE(page->GetDialog()->IsInProgress());
            }
            sheet.reset();
        }
    }
    EXPECT_TRUE(MFCUtil::CAsyncOpDialog::OperationsInProgress().empty());
}

// A worker held in the page's work when the wizard ends is stopped while its
// page is still whole, for the check and the install, whether the sheet is
// deleted or its modal loop ends (the route of an unattended run, where the
// pages are removed after the loop).
TEST_F(CheckPageTest, AWizardEndedDuringItsWorkStopsTheWorkerWhileThePageIsWhole)
{
    Serve("2.0.0.0");
    app.localFolder.clear();
    const auto restore =
        qScopeGuard([] { CInstallProgressPage::isProgramRunning = &CInstallProgressPage::IsProgramRunning; });
    std::atomic<bool> entered = false;
    std::atomic<QWidget*> held = nullptr;
    std::atomic<int> wholeAtStop = -1;
    // Waits in the worker for the stop; the window thread waits for this
    // worker meanwhile, so the page is looked at as it stands then.
    const auto hold = [&] {
        entered = true;
        const std::shared_ptr<Util::CancelToken> token = Util::GetCurrentCancelToken();
        for (int wait = 0; wait < 60000 && !token->IsCancelled(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        wholeAtStop = token->IsCancelled() && dynamic_cast<CProgressPage*>(held.load()) != nullptr ? 1 : 0;
        Util::ThrowCancel();
    };
    client.onRequest = hold;
    CInstallProgressPage::isProgramRunning = [&hold](int) {
        hold();
        return false;
    };
    for (const Page work : {Page::CheckProgress, Page::InstallProgress}) {
        for (const bool throughModalLoop : {false, true}) {
            SCOPED_TRACE(std::string(work == Page::CheckProgress ? "check, " : "install, ") +
                         (throughModalLoop ? "modal loop ended" : "sheet deleted"));
            entered = false;
            wholeAtStop = -1;
            app.startAtOnce = true;
            sheet = std::make_unique<CSetupSheet>("");
            sheet->SetWizardMode();
            CSetupApp::AddPages(*sheet, {work, Page::Finish});
            held = sheet->GetPage(0);
            if (throughModalLoop) {
                // The loop ends once the worker is in the page's work.
                MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget*) {
                    EXPECT_TRUE(QTest::qWaitFor([&] { return entered.load(); }, 60000));
                });
                sheet->DoModal();
                EXPECT_EQ(sheet->GetPageCount(), 0);
            } else {
                sheet->show();
                ASSERT_TRUE(QTest::qWaitFor([&] { return entered.load(); }, 60000));
            }
            ASSERT_TRUE(entered);
            sheet.reset();
            EXPECT_EQ(wholeAtStop, 1) << "the worker was stopped only once its page was partly destroyed";
        }
    }
    EXPECT_TRUE(MFCUtil::CAsyncOpDialog::OperationsInProgress().empty());
}

TEST_F(CheckPageTest, AFoundUpdateMovesOnAndAFailureStays)
{
    Serve("2.0.0.0");
    app.localFolder = web.c_str();
    app.startAtOnce = true;
    CCheckProgressPage* page = Open({Page::CheckProgress, Page::Finish});
    ASSERT_NE(page, nullptr);
    WaitForEnd(*page);
    // Read from the -w folder: no request went out.
    EXPECT_TRUE(client.requests.empty());
    EXPECT_EQ(app.CountDownloadableComponents(), 1);
    EXPECT_EQ(sheet->GetActiveIndex(), 1);

    // A download that fails and is cancelled: an error, the wizard stays.
    app.localFolder.clear();
    client.failures = 1;
    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDCANCEL);
    sheet->SetActivePage(0);
    page->GetDialog()->Start(0);
    WaitForEnd(*page);
    EXPECT_EQ(page->GetDialog()->GetWorstReportLevel(), 2);
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    EXPECT_TRUE(Enabled(MFCUtil::ID_WIZBACK) || sheet->GetPrevPageId() == 0);
    EXPECT_EQ(app.CountDownloadableComponents(), 0);
    const auto& asked = MFCUtil::CResponder::Instance().Asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().text,
              "Failed to access the Orvane web site update area.\nPlease check your Internet connection.");
}

// "setup -c" with nothing installed: the check offers what it found, the
// user chooses a folder for it on the folder page, and it is installed there.
TEST_F(CheckPageTest, ACheckWithNothingInstalledInstallsIntoTheFolderChosenForIt)
{
    TestZip::Write(web / "a.zip", {TestZip::File("a.txt", "a")});
    TestFiles::WriteText(web / "components.xml", R"(<components><component id="a" name="A" version="1.0.0.0"
        href="a.zip" selectifnewer="true"/></components>)");
    app.mode = CSetupEngine::MODE_CHECK_NOW;
    const fs::path chosen = TestSupport::SandboxPath() / "chosen" / "Orvane";
    CCheckProgressPage* check = Open(app.PagesForMode());
    ASSERT_NE(check, nullptr);
    WaitForEnd(*check);
    ASSERT_EQ(sheet->GetActiveIndex(), 1) << LastLine(*check);
    sheet->PressButton(MFCUtil::PSBTN_NEXT);
    auto* folderPage = dynamic_cast<CInstallChooseFolderPage*>(sheet->GetActivePage());
    ASSERT_NE(folderPage, nullptr) << "the folder is asked for";
    auto* folder = qobject_cast<QLineEdit*>(MFCUtil::GetDlgItem(folderPage, CInstallChooseFolderPage::IDC_FOLDER));
    folder->selectAll();
    QTest::keyClicks(folder, QString::fromStdString(chosen.string()));
    sheet->PressButton(MFCUtil::PSBTN_NEXT);
    auto* install = dynamic_cast<CInstallProgressPage*>(sheet->GetActivePage());
    ASSERT_NE(install, nullptr) << testing::PrintToString(Asked());
    WaitForEnd(*install);
    EXPECT_EQ(install->GetDialog()->GetWorstReportLevel(), 0) << testing::PrintToString(Asked());
    EXPECT_EQ(TestFiles::ReadText(chosen / "a.txt"), "a");
}

// "setup -c": the check is what the run was started for. One that failed ends
// the run unsuccessfully though Finish closes the wizard; one that went
// through does not.
TEST_F(CheckPageTest, ACheckNowThatFailedEndsTheRunUnsuccessfully)
{
    app.mode = CSetupEngine::MODE_CHECK_NOW;
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "failed" : "nothing newer");
        Serve("1.0.0.0");
        Setup::ResetComponentTrees();
        app.exitStatus = 0;
        client.failures = fails ? 1 : 0;
        MFCUtil::CResponder::Instance().Reset();
        if (fails)
            MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDCANCEL);
        CCheckProgressPage* page = Open({Page::CheckProgress, Page::Status, Page::Finish});
        ASSERT_NE(page, nullptr);
        WaitForEnd(*page);
        if (fails) {
            EXPECT_TRUE(Shown(MFCUtil::ID_WIZFINISH)) << "the run ends with Finish";
        }
        EXPECT_EQ(app.exitStatus, fails ? 1 : 0);
    }
}

}  // namespace
