/*
 * Drives the progress and finish pages of setup's wizard as a user would, with real widgets, key
 * presses and button clicks, and checks their texts, the page the wizard ends on and setup's exit
 * status. A test usually fills the fixture's app, builds pages, shows them in a new sheet and runs
 * the operation, which works on another thread while the test pumps events. Questions the run asks
 * are answered through the responder, so scripted answers and hooks have to be in place before the
 * run or click that raises them. The look for running programs is replaced through a static
 * function that outlives a test, so the fixture puts it back. Finish page tests mostly skip the
 * run and set the app's result fields directly, because the page words its text from those.
 */
#include "SetupAppFixture.h"

#include "../engine/Files.h"

#include "foundation/CancelToken.h"
#include "platform/InstallFolders.h"
#include "setup/engine/InstallInfo.h"
#include "setup/wizard/FinishPage.h"
#include "setup/wizard/ProgressPages.h"
#include "setup/wizard/SetupSheet.h"
#include "setup/wizard/SimplePages.h"
#include "support/Sandbox.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/status/ScrollableStatic.h"
#include "uiframework/status/StatusListBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

using Page = CSetupApp::Page;
namespace fs = std::filesystem;

namespace {

// A progress page whose operation the test gives.
class TestProgressPage : public CProgressPage {
public:
    // The member is filled from the parameter of the same name, so after the initialiser list the
    // parameter is moved from and only the member holds the operation.
    TestProgressPage(MFCUtil::CPropertySheetBase* sheet, std::function<void()> body)
        : CProgressPage(sheet, 300, "Test"), body(std::move(body))
    {
    }
    // This runs on the run's worker thread and not on the test's, so what a body shares with its
    // test is atomic. A body must not be empty, as calling an empty std::function throws.
    void Run() override { body(); }
    std::function<void()> body;
};

// Holds the one sheet a test has open and the helpers to open pages, run them and read them. The
// pages are handled as raw pointers, which the tests use only while the sheet they were opened in
// is the current one.
class ProgressAndFinishTest : public SetupTest::SetupAppTest {
protected:
    // The order matters: the sheet goes first, while the app its pages work with is still set up,
    // and the base class tears that down last.
    void TearDown() override
    {
        sheet.reset();
        // Tests put lambdas here that capture their own local variables by reference. Left in
        // place, such a lambda would be called by a later test after those variables are gone.
        CInstallProgressPage::isProgramRunning = &CInstallProgressPage::IsProgramRunning;
        // The test of the run boxes sets this variable for the whole process, so it is removed
        // here even when that test fails half-way.
        unsetenv("SUDO_UID");
        SetupAppTest::TearDown();
    }
    // Shows the given pages in a new wizard sheet, the first one active. It can be called
    // repeatedly in one test, as the table tests do, and each call replaces the sheet of the call
    // before.
    void Open(std::vector<MFCUtil::CPropertyPageBase*> pages)
    {
        // The new sheet is made before the assignment destroys the old one, so for a moment both
        // exist.
        sheet = std::make_unique<CSetupSheet>("");
        sheet->SetWizardMode();
        for (auto* page : pages)
            sheet->AddPage(page);
        sheet->show();
    }
    void Grab(const char* name) const
    {
        // Pictures are saved only when the variable names a folder; an ordinary run writes none.
        // The same name overwrites the earlier picture, so a loop that grabs under one name keeps
        // its last round.
        if (const char* folder = std::getenv("ORVANE_GRAB_DIR"))
            sheet->grab().save(QString::fromLatin1(folder) + "/" + name + ".png");
    }
    // Returns nothing because the ASSERT macros need a void function. A failed wait leaves only
    // this helper, and the calling test goes on to its next line with the failure recorded.
    static void RunToEnd(CProgressPage& page)
    {
        page.GetDialog()->Start(0);
        // Both conditions are needed: the dialog can stop counting as running while its worker is
        // still there. qWaitFor handles events meanwhile, so the worker's lines and questions can
        // reach the window, and it gives up after 60 seconds.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !page.GetDialog()->IsRunning() && !page.GetDialog()->HasWorker(); }, 60000));
    }
    static std::vector<std::string> StatusLines(CProgressPage& page)
    {
        // Copies the texts, so the result stays valid when a later run changes the list or the
        // sheet is replaced.
        std::vector<std::string> lines;
        const MFCUtil::CStatusListBox& list = page.GetDialog()->GetStatusPane()->GetStatusList();
        for (int index = 0; index < list.GetLineCount(); ++index)
            lines.push_back(list.GetLine(index).text);
        return lines;
    }
    bool Enabled(int id) const { return sheet->GetWizardButton(id)->isEnabled(); }
    // Components a, b, c of the local tree, all selected, run after installing,
    // with programs bin/a, bin/b and bin/c.
    void LoadRunnable(const fs::path& folder)
    {
        // One byte long, which a test of the download size relies on; all three components share
        // it as their file. The programs named by exe are not made here, so a test that wants one
        // to exist writes it itself.
        TestFiles::WriteText(folder / "x.txt", "x");
        TestFiles::WriteText(folder / "components.xml",
                             R"(<components>
                               <component id="a" name="Alpha" href="x.txt" exe="bin/a" runafterinstall="true"/>
                               <component id="b" name="Beta" href="x.txt" exe="bin/b" runafterinstall="true"/>
                               <component id="c" name="Gamma" href="x.txt" exe="bin/c" runafterinstall="true"/>
                             </components>)");
        // True loads the list into the local tree and false into the downloadable one, as the
        // roots read afterwards show.
        app.LoadManifest((folder / "components.xml").c_str(), true);
        // Selects group records and the root along with the components, so that the tree counts as
        // wholly selected.
        Setup::ForEachRecord(Setup::GetLocalRoot(), [](CInstallInfo& record) { record.selected = true; });
    }

    // The removal page of an empty install folder, shown and active.
    CInstallProgressPage* OpenRemovalPage()
    {
        // Answers no for every row, so that the removal asks nothing and a real program on the
        // test computer cannot hold it up.
        CInstallProgressPage::isProgramRunning = [](int) { return false; };
        app.mode = CSetupEngine::MODE_REMOVE;
        app.installFolder = TestSupport::MakeScratchFolder("nothing-installed").c_str();
        auto* page = new CInstallProgressPage(nullptr);
        Open({page, new CFinishPage(nullptr)});
        sheet->activateWindow();
        // Key presses go to the focused widget, and there is none to rely on before the window is
        // active. The null result is for the caller to assert on, since a function that returns a
        // value cannot use ASSERT itself.
        if (!QTest::qWaitForWindowActive(sheet.get()))
            return nullptr;
        // Lets events still queued from showing and activating the window, focus changes among
        // them, take effect before a test asks which control has the keys.
        QApplication::processEvents();
        return page;
    }

    // Owned here and replaced by each Open; TearDown empties it before the base class cleans up.
    std::unique_ptr<CSetupSheet> sheet;
};

TEST_F(ProgressAndFinishTest, ACleanRunMovesOnAndAWarningStays)
{
    // Switched by the test between two runs of the same page and read by the body on the worker
    // thread, hence atomic.
    std::atomic<bool> warn = false;
    auto* page = new TestProgressPage(nullptr, [&warn] {
        Util::GetCurrentStream().PrintLine("working");
        if (warn)
            Util::Warning("Something was odd.");
    });
    // The second page is only somewhere to go: reaching index 1 shows that the wizard moved on by
    // itself.
    Open({page, new CWelcomePage(nullptr)});
    ASSERT_EQ(sheet->GetActiveIndex(), 0);
    EXPECT_FALSE(page->IsPageComplete());
    EXPECT_TRUE(UiCheck::LooksRight(*sheet));

    // The run with the warning comes first because the page has to stay for it. The clean run then
    // starts from the same page, and its move to index 1 cannot be left over from the first.
    warn = true;
    RunToEnd(*page);
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    EXPECT_TRUE(Enabled(MFCUtil::ID_WIZNEXT));
    EXPECT_TRUE(MFCUtil::GetDlgItem(sheet.get(), MFCUtil::IDCANCEL)->isEnabled());

    warn = false;
    RunToEnd(*page);
    EXPECT_EQ(sheet->GetActiveIndex(), 1);
}

TEST_F(ProgressAndFinishTest, ComponentLinesOfGroups)
{
    const fs::path folder = TestSupport::MakeScratchFolder("groups");
    TestFiles::WriteText(folder / "x.txt", "x");
    TestFiles::WriteText(folder / "components.xml", R"(<components><node name="Tools">
        <component id="a" name="A" href="x.txt"/><component id="b" name="B" href="x.txt"/></node>
        <component id="c" name="C" href="x.txt"/></components>)");
    app.LoadManifest((folder / "components.xml").c_str(), true);
    CInstallInfo& root = Setup::GetLocalRoot();
    CInstallInfo* tools = root.GetFirstChild();
    ASSERT_NE(tools, nullptr);
    CInstallInfo* a = tools->GetFirstChild();
    CInstallInfo* b = a->GetNextSibling();
    CInstallInfo* c = tools->GetNextSibling();
    // With an indent of 4 the root's line starts at column 4, Tools at 8 and a component in Tools
    // at 12. A wholly selected group folds into one line ending in "... ", a partly selected one
    // gives its bare name and then its selected children, and an unselected one gives nothing. In
    // the third row a is off, so Tools is opened to show B, while C stands at 8 beside Tools.
    const struct {
        bool a, b, c;
        std::vector<Util::String> lines;
    } cases[] = {
        {true, true, true, {"    Local Components... "}},
        {true, true, false, {"    Local Components", "        Tools... "}},
        {false, true, true, {"    Local Components", "        Tools", "            B ", "        C "}},
        {false, false, false, {}},
    };
    for (const auto& test : cases) {
        a->selected = test.a;
        b->selected = test.b;
        // All three are set in each round, so no selection carries over from the row before.
        c->selected = test.c;
        EXPECT_EQ(CInstallProgressPage::ComponentLines(root, 4), test.lines);
    }

    // A downloadable component tells its download size.
    app.localFolder = folder.c_str();
    // The list states no size, so the expected 1 byte is the length of x.txt in the local folder.
    // With an indent of 0 the line starts with the name itself.
    TestFiles::WriteText(folder / "web.xml", R"(<components><component id="d" name="D" href="x.txt"/></components>)");
    app.LoadManifest((folder / "web.xml").c_str(), false);
    CInstallInfo* d = Setup::GetDownloadableRoot().GetFirstChild();
    ASSERT_NE(d, nullptr);
    d->selected = true;
    EXPECT_EQ(CInstallProgressPage::ComponentLines(*d, 0),
              std::vector<Util::String>{"D (1 bytes download)"});
}

TEST_F(ProgressAndFinishTest, RunningProgramsAreAskedAboutInTurn)
{
    int checks = 0;
    // Row 0 runs at the first look and is gone at the second, as if the user closed it before
    // pressing Retry; row 1 runs whenever it is asked about. The calls go row 0 with checks at 1
    // (true), row 0 with 2 (false), then row 1 (true), which gives two questions in all.
    CInstallProgressPage::isProgramRunning = [&checks](int row) {
        ++checks;
        return row == 0 ? checks < 2 : row == 1;
    };
    app.mode = CSetupEngine::MODE_REMOVE;
    auto* page = new CInstallProgressPage(nullptr);
    Open({page, new CFinishPage(nullptr)});
    EXPECT_EQ(StatusLines(*page),
              std::vector<std::string>{"The Orvane installation program is ready to remove the Orvane components "
                                       "from your computer. Click Start when you are ready."});
    Grab("installation");
    // Answers are used in the order they are scripted: Retry for the first program, Cancel for the
    // second. Both are set before the run, which would otherwise meet a question without an
    // answer.
    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDRETRY);
    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDCANCEL);
    RunToEnd(*page);
    const auto& asked = MFCUtil::CResponder::Instance().Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].caption, "Configuration Program Running");
    EXPECT_EQ(asked[0].text, "An instance of the Orvane Configuration Program is running.\nPlease close the "
                             "application and click Retry when ready.");
    // The second question is about the next program and not the first one again, so Retry did look
    // anew and found row 0 gone.
    EXPECT_EQ(asked[1].caption, "Configuration Program Lite Running");
    // Cancelled: the wizard stays, and Back, Next and Cancel are open again.
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    EXPECT_TRUE(MFCUtil::GetDlgItem(sheet.get(), MFCUtil::IDCANCEL)->isEnabled());
}

// After a run with errors the page stays; Enter goes on to the next page and
// never runs the operation again.
TEST_F(ProgressAndFinishTest, EnterAfterAFailedRunGoesOnRatherThanRunningAgain)
{
    // Counted on the worker thread and read on the test's. The count is what tells a second run
    // from a mere stay on the page.
    std::atomic<int> runs = 0;
    auto* page = new TestProgressPage(nullptr, [&runs] {
        ++runs;
        Util::ReportError("Something could not be removed.");
    });
    Open({page, new CFinishPage(nullptr)});
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    RunToEnd(*page);
    ASSERT_EQ(runs, 1);
    ASSERT_EQ(sheet->GetActiveIndex(), 0);
    QTest::keyClick(sheet->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(sheet->GetActiveIndex(), 1);
    // Handles the events the key press may have queued, so that a second start posted for later
    // would show in the count below.
    QTest::qWait(0);
    EXPECT_EQ(runs, 1);
}

// On the removal page Enter is its Start, as the page's text asks, not the
// greyed Next.
TEST_F(ProgressAndFinishTest, EnterOnTheRemovalPageStartsTheRemoval)
{
    CInstallProgressPage* page = OpenRemovalPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(sheet->GetActiveIndex(), 0);
    // With Next disabled, Enter has no other default button to fall to, which makes this the state
    // where it has to reach Start.
    ASSERT_FALSE(Enabled(MFCUtil::ID_WIZNEXT));
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->GetDialog()->IsRunning() && !page->GetDialog()->HasWorker(); },
                                60000));
    // Before a run the page shows one line, its invitation to click Start, so any other count
    // means that the run wrote to the list.
    EXPECT_NE(StatusLines(*page).size(), 1u) << "the removal did not run";
}

// Tab reaches every control of the removal page, Cancel too, and from
// wherever Enter does not belong to the focused control it starts the removal.
TEST_F(ProgressAndFinishTest, TabReachesCancelAndEnterStartsTheRemovalFromTheList)
{
    CInstallProgressPage* page = OpenRemovalPage();
    ASSERT_NE(page, nullptr);
    QWidget* cancel = MFCUtil::GetDlgItem(sheet.get(), MFCUtil::IDCANCEL);
    ASSERT_NE(cancel, nullptr);
    bool reached = false;
    QWidget* list = nullptr;
    // Each press goes to whichever control has the keys at that moment, so the loop walks the tab
    // order. Eight presses are meant to go round the page and the wizard's buttons, and it does
    // not stop early because both Cancel and the list have to be met.
    for (int press = 0; press < 8; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached = reached || QApplication::focusWidget() == cancel;
        // The focus lands on a widget inside the pane, not on the pane itself, so the test is for
        // an ancestor. That inner widget is kept for the key press below.
        if (page->GetDialog()->GetStatusPane()->isAncestorOf(QApplication::focusWidget()))
            list = QApplication::focusWidget();
    }
    EXPECT_TRUE(reached) << "Tab never reaches Cancel";
    ASSERT_NE(list, nullptr) << "Tab never reaches the status list";
    // The loop may have ended on any control, so the keys are put back on the list first.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->GetDialog()->IsRunning() && !page->GetDialog()->HasWorker(); },
                                60000));
    EXPECT_NE(StatusLines(*page).size(), 1u) << "Enter on the list did not start the removal";
}

// A run that reported errors ends setup unsuccessfully, whatever the user
// presses afterwards; warnings leave the exit status alone.
TEST_F(ProgressAndFinishTest, ARunWithErrorsFailsSetupsExitStatus)
{
    CInstallProgressPage::isProgramRunning = [](int) { return false; };
    app.mode = CSetupEngine::MODE_REMOVE;
    // The worst level is 1 for a warning and 2 for an error. The first row ends at 1 and leaves
    // the exit status at 0; the second ends at 2 and turns it into 1.
    const struct {
        std::string folder;
        int worst;
        int exitStatus;
    } cases[] = {
        {TestSupport::MakeScratchFolder("nothing-installed").string(), 1, 0},  // a warning: no record found
        {"/", 2, 1},  // no folder that can be an installation folder
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.folder);
        app.installFolder = row.folder.c_str();
        // Reset for each row, so that the status checked below comes from this row's run alone.
        app.exitStatus = 0;
        auto* page = new CInstallProgressPage(nullptr);
        Open({page, new CFinishPage(nullptr)});
        RunToEnd(*page);
        EXPECT_EQ(page->GetDialog()->GetWorstReportLevel(), row.worst);
        EXPECT_EQ(app.exitStatus, row.exitStatus);
    }
}

// A Stop early in an install, answered Yes: the install stops before it
// touches the installation, the run stays to say so and ends unsuccessfully,
// and the finish page tells the stop, never an installation.
TEST_F(ProgressAndFinishTest, AStopEarlyInAnInstallCancelsIt)
{
    const fs::path folder = TestSupport::MakeScratchFolder("stopped");
    LoadRunnable(folder);
    // Not created here: its absence after the run is the proof that the stop came before the
    // install touched anything.
    const fs::path target = folder / "Orvane";
    app.installFolder = target.c_str();
    std::atomic<bool> looking = false;
    // The look for running programs is under way when the user stops, and
    // does not watch for the stop itself.
    CInstallProgressPage::isProgramRunning = [&looking](int) {
        // Fetched inside the look, on the thread that runs the install, because it is the current
        // token of that run that the Stop cancels.
        const std::shared_ptr<Util::CancelToken> token = Util::GetCurrentCancelToken();
        looking = true;
        // Holds the install at this point until the Stop is answered Yes. The limit of 60000
        // rounds of a millisecond or more lets a lost stop end in a failed check instead of a
        // hang.
        for (int wait = 0; wait < 60000 && !token->IsCancelled(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;
    };
    auto* page = new CInstallProgressPage(nullptr);
    auto* finish = new CFinishPage(nullptr);
    Open({page, finish});
    page->GetDialog()->Start(0);
    // Only once the look has begun is the run known to be under way and still before any change,
    // which is the moment the Stop has to hit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return looking.load(); }, 60000));
    // Scripted before the click, because the click itself raises the question.
    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDYES);
    // While a run is going the Start button is its Stop, so the same button is clicked.
    page->GetDialog()->GetStartButton()->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !page->GetDialog()->IsRunning() && !page->GetDialog()->HasWorker(); }, 60000));
    EXPECT_EQ(MFCUtil::CResponder::Instance().Asked().front().text,
              "Are you sure you wish to cancel the installation?");
    EXPECT_FALSE(fs::exists(target)) << "the stopped install made its folder";
    EXPECT_EQ(StatusLines(*page).back(), "Successfully aborted installation.");
    EXPECT_EQ(app.exitStatus, 1);
    EXPECT_EQ(sheet->GetActivePage(), page) << "a stopped install does not go on by itself";
    // The wizard did not move on by itself, so the test presses Next to reach the finish page and
    // read its text.
    sheet->PressButton(MFCUtil::PSBTN_NEXT);
    ASSERT_EQ(sheet->GetActivePage(), finish);
    const std::string text =
        MFCUtil::WithoutPathJoiners(MFCUtil::WindowText(MFCUtil::GetDlgItem(finish, Setup::IDC_PAGE_TEXT)))
            .toStdString();
    // Finding the text at position 0 makes this a test of how it begins; whatever follows is left
    // open.
    EXPECT_EQ(text.rfind("The installation was stopped before it changed anything on your computer.", 0), 0u)
        << text;
}

// A Yes to the Stop's question that comes after the install has ended
// cancels nothing, and the page says so rather than nothing.
TEST_F(ProgressAndFinishTest, AStopAnsweredAfterTheInstallEndedSaysItCancelledNothing)
{
    const fs::path folder = TestSupport::MakeScratchFolder("ended");
    LoadRunnable(folder);
    app.installFolder = (folder / "Orvane").c_str();
    std::atomic<bool> asked = false;
    // Keeps the install from ending before the question is up: the worker waits here until the
    // hook below sets the flag. Without it a quick install could finish before the click, and no
    // question would be asked.
    CInstallProgressPage::isProgramRunning = [&asked](int) {
        for (int wait = 0; wait < 60000 && !asked; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;
    };
    auto* page = new CInstallProgressPage(nullptr);
    Open({page, new CFinishPage(nullptr)});
    // The user reads the question while the install goes on to its end.
    MFCUtil::CResponder::Instance().SetHook([&](const MFCUtil::Question&) -> std::optional<MFCUtil::Answer> {
        asked = true;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->GetDialog()->IsRunning(); }, 60000));
        MFCUtil::Answer yes;
        yes.result = MFCUtil::IDYES;
        return yes;
    });
    page->GetDialog()->Start(0);
    // No wait is needed between start and click, since the install cannot get past its look for
    // running programs until this click has raised the question.
    page->GetDialog()->GetStartButton()->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !page->GetDialog()->IsRunning() && !page->GetDialog()->HasWorker(); }, 60000));
    EXPECT_TRUE(asked);
    const std::vector<std::string> lines = StatusLines(*page);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "The installation ended before it could be cancelled.");
    // The success line has to stand exactly once: the late Yes neither removes it nor makes the
    // page report the end a second time.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Installation completed successfully."), 1);
    EXPECT_EQ(app.exitStatus, 0) << "the install did finish";
}

TEST_F(ProgressAndFinishTest, InstallationPageListsTheSelection)
{
    const fs::path folder = TestSupport::MakeScratchFolder("listing");
    LoadRunnable(folder);
    auto* page = new CInstallProgressPage(nullptr);
    Open({page, new CFinishPage(nullptr)});
    // All three components are selected, so the list folds to the line of the root instead of
    // naming Alpha, Beta and Gamma.
    EXPECT_EQ(StatusLines(*page),
              (std::vector<std::string>{
                  "The Orvane installation program is ready to update your computer with the following components:",
                  "    Local Components... ", "Click Start when you are ready."}));
}

TEST_F(ProgressAndFinishTest, RunBoxesKeepTheirNumbersAndStartTheCheckedProgram)
{
    const fs::path folder = TestSupport::MakeScratchFolder("finish");
    LoadRunnable(folder);
    app.installFolder = (folder / "Orvane").c_str();
    const fs::path marker = folder / "started.txt";
    // Only the programs of a and c exist, so b, in the middle, gets no box. That gap is what the
    // check of the box numbers needs.
    for (const char* name : {"a", "c"}) {
        const fs::path program = folder / "Orvane" / "bin" / name;
        // The script writes its working folder and its arguments to the marker, so one file shows
        // both how and where the finish page started it.
        TestFiles::WriteText(program, "#!/bin/sh\necho \"$PWD $*\" > '" + marker.string() + "'\n");
        // Includes the right to execute, which a freshly written text file does not have.
        fs::permissions(program, fs::perms::owner_all);
    }
    setenv("SUDO_UID", "0", 1);
    auto* finish = new CFinishPage(nullptr);
    Open({finish});
    EXPECT_EQ(MFCUtil::WithoutPathJoiners(MFCUtil::WindowText(MFCUtil::GetDlgItem(finish, Setup::IDC_PAGE_TEXT)))
                  .toStdString(),
              "The components have been successfully installed in\n" + (folder / "Orvane").string() + ".");
    // A screen reader reads it without the joiners that keep the path whole.
    EXPECT_EQ(MFCUtil::GetDlgItem(finish, Setup::IDC_PAGE_TEXT)->accessibleName().toStdString(),
              "The components have been successfully installed in\n" + (folder / "Orvane").string() + ".");
    ASSERT_EQ(finish->GetRunBoxes().size(), 2u);
    EXPECT_EQ(MFCUtil::GetControlId(finish->GetRunBoxes()[0]), CFinishPage::IDC_RUN_FIRST);
    // Gamma is the third component, so its box has the first number plus 2 although it is only the
    // second box shown. A number therefore still leads to its component when one before it has no
    // box.
    EXPECT_EQ(MFCUtil::GetControlId(finish->GetRunBoxes()[1]), CFinishPage::IDC_RUN_FIRST + 2);
    // Only the first box starts checked, so Finish starts a and not c; both scripts write the same
    // marker, and two starts would overwrite each other.
    EXPECT_TRUE(finish->GetRunBoxes()[0]->isChecked());
    EXPECT_FALSE(finish->GetRunBoxes()[1]->isChecked());
    EXPECT_TRUE(finish->GetRunBoxes()[1]->text().contains("Gamma"));
    EXPECT_FALSE(MFCUtil::GetDlgItem(finish, CFinishPage::IDC_EXPLORE)->isHidden());
    EXPECT_TRUE(MFCUtil::GetDlgItem(finish, CFinishPage::IDC_REBOOT_NOW)->isHidden());
    EXPECT_TRUE(MFCUtil::GetDlgItem(sheet.get(), MFCUtil::IDCANCEL)->isHidden());
    EXPECT_TRUE(UiCheck::LooksRight(*sheet));
    Grab("finish");

    sheet->PressButton(MFCUtil::PSBTN_FINISH);
    // The shell creates the marker before echo has written to it, so its existence alone is not
    // enough; the size shows that there is something to read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(marker) && fs::file_size(marker) > 0; }, 10000));
    EXPECT_EQ(TestFiles::ReadText(marker), (folder / "Orvane").string() + " -nocheck\n");

    // A program outside the install folder never gets a box.
    CInstallInfo* alpha = Setup::GetLocalRoot().GetFirstChild();
    alpha->program = "../../outside";
    TestFiles::WriteText(folder / "outside", "#!/bin/sh\n");
    fs::permissions(folder / "outside", fs::perms::owner_all);
    EXPECT_TRUE(CFinishPage::RunnableProgram(*alpha).empty());
}

// The install folder stands whole on the finish page: a folder too long for a
// line wraps after one of its "/", never inside a folder's name.
TEST_F(ProgressAndFinishTest, TheFinishTextWrapsTheInstallFolderOnlyAfterASlash)
{
    // A short folder, one too long for a line whose names contain hyphens, and one with spaces.
    // Hyphens and spaces are where a line would ordinarily break, so they put the rule to the
    // test.
    const char* const folders[] = {
        "/opt/Orvane",
        "/srv/installations-for-the-whole-household/living-room-and-kitchen/audio-video-configuration/Orvane",
        "/home/someone/Programs for the house/Orvane",
    };
    for (const char* folder : folders) {
        app.installFolder = folder;
        auto* finish = new CFinishPage(nullptr);
        Open({finish});
        const auto* label = qobject_cast<const QLabel*>(MFCUtil::GetDlgItem(finish, Setup::IDC_PAGE_TEXT));
        ASSERT_NE(label, nullptr);
        // The label's text carries invisible joiners that keep the names whole, so they are taken
        // out before comparing with the plain folder.
        EXPECT_EQ(MFCUtil::WithoutPathJoiners(label->text()).toStdString(),
                  std::string("The components have been successfully installed in\n") + folder + ".");
        EXPECT_TRUE(UiCheck::LooksRight(*sheet)) << folder;
        Grab("finish-folder");
    }
}

// After a run that installed only components that were there before in an
// older version (a check for updates, an update from a newer list) the page
// says they were updated; a repair at the same version says installed.
TEST_F(ProgressAndFinishTest, AfterAnUpdateTheFinishPageSaysUpdated)
{
    const fs::path folder = TestSupport::MakeScratchFolder("updated");
    LoadRunnable(folder);
    app.installFolder = folder.c_str();
    // Opens a new finish page at each call, so that the text is worded from the records as they
    // are then.
    const auto text = [&] {
        auto* finish = new CFinishPage(nullptr);
        Open({finish});
        return MFCUtil::WithoutPathJoiners(MFCUtil::WindowText(MFCUtil::GetDlgItem(finish, Setup::IDC_PAGE_TEXT)))
            .toStdString();
    };
    Setup::ForEachRecord(Setup::GetLocalRoot(),
                         [](CInstallInfo& record) { record.installedVersion = Util::Version(0, 9, 0, 0); });
    EXPECT_EQ(text(), "The components have been successfully updated in\n" + folder.string() + ".");
    // One of them repaired at the version it had.
    Setup::GetLocalRoot().GetFirstChild()->installedVersion = Util::Version(1, 0, 0, 0);
    // One component out of three that was not older is enough to turn "updated" into "installed",
    // though the other two still stand at 0.9.0.0.
    EXPECT_EQ(text(), "The components have been successfully installed in\n" + folder.string() + ".");
    // One of them new: installed.
    Setup::GetLocalRoot().GetFirstChild()->installedVersion = Util::Version(0, 0, 0, 0);
    EXPECT_EQ(text(), "The components have been successfully installed in\n" + folder.string() + ".");
}

// A removal that leaves only the user's own file in the install folder warns
// rather than fails, on its page as on the finish page; setup's exit status
// still tells that the folder stays.
TEST_F(ProgressAndFinishTest, ARemovalThatLeavesOnlyTheUsersFileWarnsAndSaysWhatStays)
{
    CInstallProgressPage::isProgramRunning = [](int) { return false; };
    const fs::path source = TestSupport::MakeScratchFolder("source");
    LoadRunnable(source);
    const fs::path folder = Platform::InstallFolders::ForThisProcess().programFiles / "Orvane";
    app.installFolder = folder.c_str();
    // Installs for real, without a page, so that the removal finds files and a record of what
    // setup put there.
    app.InstallAll();
    ASSERT_TRUE(fs::exists(folder / "x.txt"));
    // Written after the install, so the record does not name it and the removal has to leave it,
    // and with it the folder.
    TestFiles::WriteText(folder / "mine.txt", "the user's own");
    // The page is made after the switch, since the same class serves installing and removing.
    app.mode = CSetupEngine::MODE_REMOVE;
    auto* page = new CInstallProgressPage(nullptr);
    auto* finish = new CFinishPage(nullptr);
    Open({page, finish});
    RunToEnd(*page);
    const std::vector<std::string> lines = StatusLines(*page);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Uninstallation completed with warnings.") << testing::PrintToString(lines);
    EXPECT_EQ(page->GetDialog()->GetWorstReportLevel(), 1);
    // The worst level is only 1 here, yet the status is 1 as well: it comes from the folder that
    // stays and not from the level. A removal that warns only about a missing record leaves it at
    // 0.
    EXPECT_EQ(app.exitStatus, 1) << "the install folder stays";
    sheet->PressButton(MFCUtil::PSBTN_NEXT);
    ASSERT_EQ(sheet->GetActivePage(), finish);
    const std::string text =
        MFCUtil::WithoutPathJoiners(MFCUtil::WindowText(MFCUtil::GetDlgItem(finish, Setup::IDC_PAGE_TEXT)))
            .toStdString();
    EXPECT_EQ(text.rfind("The components have been removed from your computer. These stay in " + folder.string(), 0),
              0u)
        << text;
}

TEST_F(ProgressAndFinishTest, FinishTextsForRestartRemovalAndErrors)
{
    const fs::path folder = TestSupport::MakeScratchFolder("texts");
    LoadRunnable(folder);
    app.installFolder = folder.c_str();
    const std::string stays = (folder / "stays.txt").string();
    const std::string emptied = (folder / "empty folder").string();
    // One error of two lines, to check that the page keeps an error's own line break.
    const std::vector<Util::String> damaged = {"Failed to download pack.zip from the Orvane web site update area.\n"
                                               "The downloaded file is damaged: its SHA-256 digest does not match."};
    const std::string kept = (folder / "applications").string();
    const std::string note = (folder / "setup" / "CreatedFolders.txt").string();
    const std::string noteFolder = (folder / "setup").string();
    // The rows are filled by position, and the members with defaults come last so that a row can
    // end early. A new member belongs at the end, or the rows that give later values would shift.
    const struct {
        int mode;
        bool restart;
        // 0 is a clean run, 1 one with warnings and 2 one with errors or a stop.
        int worst;
        // With the install folder as its only entry, the text speaks of the folder alone; with
        // files in it, the text lists them.
        std::vector<Util::String> leftBehind;
        // Only the beginning of the page's text, so a row may leave out what follows.
        std::string text;
        bool softwareRemoved = false;
        std::vector<Util::String> errors = {};
        // Separates two failed installs at level 2: false promises that nothing was changed, true
        // advises running setup again to repair.
        bool changed = false;
        std::vector<Util::String> keptForOthers = {};
        std::vector<Util::String> setupNoteKept = {};
        bool recordMissing = false;
        // The row that sets this has level 2 but no errors, and expects the text of a stop instead
        // of that of a failed removal.
        bool stopped = false;
    } cases[] = {
        {CSetupEngine::MODE_REMOVE, false, 0, {}, "The components have been successfully removed from your computer."},
        {CSetupEngine::MODE_INSTALL, true, 0, {}, "A reboot is required to complete the installation."},
        {CSetupEngine::MODE_REMOVE, true, 1, {}, "A reboot is required to complete the removal of components."},
        // Back is not offered: the page says what went wrong, and what the
        // user can do; a run that failed before it changed anything needs
        // no repair.
        {CSetupEngine::MODE_INSTALL, false, 2, {},
         "The installation did not complete, and nothing on your computer was changed:\n" + damaged[0] +
             "\nRun setup again when you wish to try once more.",
         false, damaged},
        {CSetupEngine::MODE_INSTALL, false, 2, {},
         "The installation did not complete: some components could not be installed:\nFailed to create x.\nRun "
         "setup again to repair the installation.",
         false, {"Failed to create x."}, true},
        {CSetupEngine::MODE_REMOVE, false, 2, {},
         "The removal did not complete: some components could not be removed:\nCannot remove y.\nRun setup again to "
         "remove them.",
         false, {"Cannot remove y."}},
        {CSetupEngine::MODE_REMOVE, false, 2, {stays, folder.string()},
         "The removal did not complete: some components could not be removed:\nCannot remove y.\nRun setup again to "
         "remove them.\n\nThese stay on your computer:\n" + stays + "\n" + folder.string(),
         false, {"Cannot remove y."}},
        // Every file setup installed went: what stays is the user's own, a
        // file, an empty folder or a folder holding the user's files.
        {CSetupEngine::MODE_REMOVE, false, 1, {stays, emptied},
         "The components have been removed from your computer. These stay in " + folder.string() +
             " because setup did not install them, or did not install what they hold; remove them yourself if you "
             "no longer need them:\n" + stays + "\n" + emptied,
         true},
        // No record: no file of the folder was removed.
        {CSetupEngine::MODE_REMOVE, false, 1, {stays},
         "The components' menu entries and settings have been removed from your computer, but no installation "
         "record was found in " + folder.string() + ", so none of the files there were removed: setup cannot tell "
         "its own from others. These stay; remove them yourself if you no longer need them:\n" + stays,
         false, {}, false, {}, {}, true},
        // Stopped part-way: the next removal finishes it.
        {CSetupEngine::MODE_REMOVE, false, 2, {},
         "The removal was stopped before it finished; what it removed is gone.\nRun it again to complete it: setup -u "
         "in " + folder.string() + ".",
         false, {}, false, {}, {}, false, true},
        {CSetupEngine::MODE_REMOVE, false, 1, {folder.string()},
         "The components have been removed from your computer, but their folder " + folder.string() +
             " stays; remove it yourself.",
         true},
        // Folders another program keeps files in stay, with setup's note of them.
        {CSetupEngine::MODE_REMOVE, false, 1, {},
         "The components have been removed from your computer.\n\nThese folders stay because other programs keep "
         "files in them; a later removal takes them once they are empty:\n" + kept +
             "\nSetup's note of them stays for that, with the folders that hold it:\n" + note + "\n" + noteFolder,
         true, {}, false, {kept}, {note, noteFolder}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        // Every result field is set for each row, defaults included, so nothing of the row before
        // reaches this page. A field added to the table has to be set here too.
        app.mode = test.mode;
        app.restartNeeded = test.restart;
        app.worstRunLevel = test.worst;
        app.leftBehind = test.leftBehind;
        app.softwareRemoved = test.softwareRemoved;
        app.runErrors = test.errors;
        app.installationChanged = test.changed;
        app.keptForOthers = test.keptForOthers;
        app.setupNoteKept = test.setupNoteKept;
        app.recordMissing = test.recordMissing;
        app.runStopped = test.stopped;
        auto* finish = new CFinishPage(nullptr);
        Open({finish});
        const std::string text =
            MFCUtil::WithoutPathJoiners(MFCUtil::WindowText(MFCUtil::GetDlgItem(finish, Setup::IDC_PAGE_TEXT)))
                .toStdString();
        EXPECT_EQ(text.rfind(test.text, 0), 0u) << text;
        // All three components are selected and meant to be run, but no program of theirs exists
        // in this folder, so even the install rows offer no box.
        EXPECT_TRUE(finish->GetRunBoxes().empty());
        EXPECT_EQ(MFCUtil::GetDlgItem(finish, CFinishPage::IDC_REBOOT_NOW)->isHidden(), !test.restart);
        EXPECT_EQ(MFCUtil::GetDlgItem(finish, CFinishPage::IDC_RESTART_ICON)->isHidden(), !test.restart);
        // The reboot choice starts checked when a restart is needed, and reads as unchecked when
        // it is hidden.
        EXPECT_EQ(Setup::IsChecked(finish, CFinishPage::IDC_REBOOT_NOW), test.restart);
        EXPECT_TRUE(sheet->GetWizardButton(MFCUtil::ID_WIZFINISH)->isVisible());
        EXPECT_FALSE(sheet->GetWizardButton(MFCUtil::ID_WIZBACK)->isEnabled());
        // The keys start on a control a reader names: the reboot choice, a
        // control the page shows, or Finish when it shows none.
        QWidget* focus = sheet->focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(focus->isVisible()) << focus->metaObject()->className();
        if (test.restart)
            EXPECT_EQ(focus, MFCUtil::GetDlgItem(finish, CFinishPage::IDC_REBOOT_NOW));
        else
            EXPECT_TRUE(focus == sheet->GetWizardButton(MFCUtil::ID_WIZFINISH) || finish->isAncestorOf(focus))
                << focus->metaObject()->className();
        // A name set for readers or a text of its own is enough; a control with neither would
        // leave a reader silent when the page opens.
        EXPECT_FALSE(focus->accessibleName().isEmpty() && MFCUtil::WindowText(focus).isEmpty())
            << focus->metaObject()->className();
        // Wherever something failed, was stopped or stays behind, the word must not appear
        // anywhere in the text, also past the beginning compared above.
        if (test.worst >= 2 || !test.leftBehind.empty() || !test.keptForOthers.empty()) {
            EXPECT_EQ(text.find("successfully"), std::string::npos);
        }
        EXPECT_EQ(text.find("previous page"), std::string::npos) << "Back is not offered";
    }
}

}  // namespace
