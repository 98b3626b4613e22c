/*
 * Checks the application base: command-line switches, the fatal-error report, program starts, the
 * update check at start-up, the cell editor, saving and recovery names. The tests share one
 * application object and one CResponder, which answers questions from a hook or script and records
 * them in Asked(). A test therefore sets the answers first, makes the call, then reads the record.
 * Whatever it changes on the shared application must be put back, by a guard object, by TearDown
 * or at its end. Cases that end the process run in a child.
 */
#include "shared/uiframework/UiTestApp.h"
#include "uicheck/WaitUntil.h"
#include "uicheck/WindowCheck.h"

#include "foundation/Progress.h"
#include "foundation/RegistryKey.h"
#include "foundation/Stream.h"
#include "support/PseudoTerminal.h"
#include "support/Sandbox.h"
#include "support/TestFiles.h"
#include "uiframework/lists/CellEdit.h"
#include "uiframework/dialogs/ChooseCheckForUpdates.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace MFCUtil;

namespace {

class AppBaseTest : public UiTest::UiTest {};

// An argument list FindSwitch may change, with storage that outlives the call.
struct Arguments {
    // The pointers lead into the strings of texts, so they are taken only once that list is
    // complete, and it must not change afterwards.
    explicit Arguments(std::vector<std::string> list) : texts(std::move(list))
    {
        for (std::string& text : texts)
            pointers.push_back(text.data());
        // Ends the list as argv ends; the null is not part of count.
        pointers.push_back(nullptr);
        count = static_cast<int>(texts.size());
        // Hands over the addresses of the count and the array: FindSwitch shortens the list in
        // place, and Remaining() sees the result.
        SetProgramArguments(&count, pointers.data());
    }
    // Withdraws the list before its storage goes, so that no later lookup follows dangling
    // pointers.
    ~Arguments() { SetProgramArguments(nullptr, nullptr); }
    // Goes by count, not by the vector's size, which stays the same when a switch is taken out.
    std::vector<std::string> Remaining() const { return {pointers.begin(), pointers.begin() + count}; }

    std::vector<std::string> texts;
    std::vector<char*> pointers;
    int count;
};

TEST_F(AppBaseTest, FindSwitchTakesTheSwitchAndItsValueOutOfTheArguments)
{
    // With prefix, name need only match the start of a switch, and the rest may be its value:
    // "-wait=123" with "wait=" gives "123". Otherwise the value is the next argument, unless that
    // is a switch itself: "-d -u" gives an empty value and leaves "-u" in place. Names match
    // without regard to case, but need a leading "-" or "/".
    struct Case {
        std::vector<std::string> arguments;
        const char* name;
        bool wantValue;
        bool prefix;
        bool found;
        const char* value;
        std::vector<std::string> remaining;
    } cases[] = {
        {{"prog", "-d", "house.svl"}, "d", true, false, true, "house.svl", {"prog"}},
        {{"prog", "-d", "-u"}, "d", true, false, true, "", {"prog", "-u"}},
        {{"prog", "-wait=123", "x"}, "wait=", true, true, true, "123", {"prog", "x"}},
        {{"prog", "/NoCheck", "x"}, "nocheck", false, false, true, "", {"prog", "x"}},
        {{"prog", "nocheck", "-nocheckx"}, "nocheck", false, false, false, "", {"prog", "nocheck", "-nocheckx"}},
        {{"prog", "-qqqq"}, "qqq", false, true, true, "", {"prog"}},
        // An absolute path is a value, not a switch; "/name" alone still is one.
        {{"prog", "-w", "/usr/pkgs"}, "u", false, true, false, "", {"prog", "-w", "/usr/pkgs"}},
        {{"prog", "-w", "/usr/pkgs"}, "w", true, true, true, "/usr/pkgs", {"prog"}},
        {{"prog", "-d", "/x"}, "d", true, true, true, "", {"prog", "/x"}},
    };
    for (const Case& c : cases) {
        Arguments arguments(c.arguments);
        Util::String value;
        // Without wantValue a null pointer is passed, so value stays empty, as those rows expect.
        EXPECT_EQ(FindSwitch(c.name, c.wantValue ? &value : nullptr, c.prefix), c.found) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
        EXPECT_EQ(arguments.Remaining(), c.remaining) << c.name;
    }
}

TEST_F(AppBaseTest, ProgramTableAndNames)
{
    EXPECT_EQ(CAppBase::GetAppName(), "Configuration Program");
    EXPECT_STREQ(CAppBase::s_appInfo[CAppBase::ROW_SETUP].displayName, "Installation Program");
    // Instance numbers follow the row, so no two programs of the table share one.
    for (int row = 0; row < CAppBase::ROW_COUNT; ++row)
        EXPECT_EQ(CAppBase::s_appInfo[row].instanceNumber, 0x12349321u + row);
    // The mutex name carries the number in decimal: 0x12349321 is 305435425.
    EXPECT_EQ(CAppBase::s_appInfo[0].GetMutexName(), "Orvane 305435425");
}

TEST_F(AppBaseTest, FatalReportOffersToGoOnAndANestedFailureGoesStraightToTheQuestion)
{
    int nestedReports = 0;
    // "No" to the exit question lets ReportFatal return, so the test can go on.
    CResponder::Instance().SetHook([&](const Question& question) -> std::optional<Answer> {
        Answer answer;
        answer.result = question.caption == "Exit" ? IDNO : IDOK;
        // Fails again while the first report is still open. The counter limits this to the first
        // "Error" box.
        if (question.caption == "Error" && nestedReports++ == 0)
            ::UiTest::App().ReportFatal("second failure");
        return answer;
    });
    ::UiTest::App().ReportFatal("Division by zero.");

    const auto& asked = CResponder::Instance().Asked();
    // The order shows the nesting: the outer report, the nested failure's exit question asked from
    // within it, then the outer exit question.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].caption, "Error");
    EXPECT_EQ(asked[0].type, unsigned(MB_OK | MB_ICONERROR));
    EXPECT_TRUE(asked[0].text.startsWith("The program has encountered a problem.\nDivision by zero.\nPlease check on "
                                         "the Orvane website ("));
    EXPECT_TRUE(asked[0].text.contains(")\nfor an updated version of the Configuration Program and, if necessary,\n"
                                       "report the circumstances of this problem to "));
    EXPECT_EQ(asked[1].caption, "Exit");  // the nested failure: no second report
    EXPECT_EQ(asked[1].text, "Exit now?");
    EXPECT_EQ(asked[1].type, unsigned(MB_YESNO | MB_ICONERROR));
    EXPECT_EQ(asked[2].caption, "Exit");
    // Declining to exit clears the state, so a later failure gets its full report again.
    EXPECT_FALSE(::UiTest::App().IsReportingFatal());
}

// Runs in the child process of a death test. With IDYES the report ends the process and does not
// return; other questions are answered with OK.
void ExitWhenAsked(int answer)
{
    ::UiTest::App();
    CResponder::Instance().SetHook([answer](const Question& question) -> std::optional<Answer> {
        Answer reply;
        reply.result = question.caption == "Exit" ? answer : IDOK;
        return reply;
    });
    ::UiTest::App().ReportFatal("failure");
}

// Every question raises another failure. The first level shows its report, the second goes
// straight to the exit question, and the third ends the process without asking.
void ThirdNestedFailure()
{
    ::UiTest::App();
    CResponder::Instance().SetHook([](const Question&) -> std::optional<Answer> {
        ::UiTest::App().ReportFatal("again");  // never returns at the third level
        return std::nullopt;
    });
    ::UiTest::App().ReportFatal("first");
}

TEST_F(AppBaseTest, FatalReportExitsWithCode42)
{
    // This style starts the test program anew for the child instead of continuing in a bare fork,
    // which would carry over locks of threads that do not exist there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitWhenAsked(IDYES), testing::ExitedWithCode(42), "");
    EXPECT_EXIT(ThirdNestedFailure(), testing::ExitedWithCode(42), "");
}

class ThrowingObject : public QObject {
public:
    // Throws out of Qt's event delivery for the one type the test posts; other events take the
    // usual way.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw Util::Exception("The link has gone.");
        return QObject::event(event);
    }
};

TEST_F(AppBaseTest, ExceptionReachingTheEventLoopIsReportedAndEndsTheLoopWhenTheUserGoesOn)
{
    CResponder::Instance().SetHook([](const Question& question) -> std::optional<Answer> {
        Answer answer;
        answer.result = question.caption == "Exit" ? IDNO : IDOK;
        return answer;
    });
    ThrowingObject target;
    // The counts run on from test to test, so only the difference says anything.
    const Util::ReportCounts before = Util::GetReportCounts();
    // Posted rather than sent, so that the loop started below delivers it. Qt owns the event from
    // here on.
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    // The guard ends with the test: a leftover exit() would end every later
    // test's modal loop at once.
    QObject guard;
    QTimer::singleShot(60000, &guard, [] { QCoreApplication::exit(1); });  // never reached when it works
    // The program that ends so failed: its status says it.
    EXPECT_EQ(::UiTest::App().exec(), 42);
    // One exception counts as one error, though three questions come up for it.
    EXPECT_EQ(Util::GetReportCounts().errors, before.errors + 1);
    // The error goes to the user-interface thread's report stream (a message
    // box), then comes the fatal-error report.
    const auto& asked = CResponder::Instance().Asked();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_TRUE(asked[0].text.contains("The link has gone.")) << asked[0].text.toStdString();
    EXPECT_EQ(asked[1].caption, "Error");
    EXPECT_EQ(asked[2].text, "Exit now?");
}

// Runs a shell command line as the program; the shell is the program here,
// its arguments reach it as a vector.
std::vector<Util::String> ShellArguments(const char* script, std::vector<Util::String> rest)
{
    // After "-c" and the script, the shell takes the next argument as $0. The "sh" fills that
    // place, so that rest starts at $1.
    std::vector<Util::String> arguments{"-c", script, "sh"};
    arguments.insert(arguments.end(), rest.begin(), rest.end());
    return arguments;
}

TEST_F(AppBaseTest, AWindowedProgramDrawsNoProgressOnTheTerminalItWasStartedFrom)
{
    ::UiTest::App();
    // The master is read without blocking, so the loop further down ends at once when nothing was
    // drawn.
    TestSupport::PseudoTerminal terminal;
    ::fcntl(terminal.master, F_SETFL, O_NONBLOCK);
    unsigned lastPercent = 0;
    // A thread of its own, so that its standard output stream and reporter are fresh.
    std::thread([&] {
        // Standard output belongs to the whole process, not to this thread, so it is saved here
        // and put back afterwards.
        const int saved = ::dup(STDOUT_FILENO);
        ::dup2(terminal.slave, STDOUT_FILENO);
        Util::ProgressReporter reporter;
        {
            // The inner block ends before standard output is restored, so anything drawn as the
            // scope closes would reach the terminal as well.
            Util::PushProgressReporter scope(reporter);
            Util::ReportProgress(10, 100);
            Util::ReportProgress(50, 100, "Printing page %d", 1);
        }
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        lastPercent = reporter.GetLastPercent();
    }).join();
    std::string shown;
    char buffer[256];
    for (ssize_t got; (got = ::read(terminal.master, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, static_cast<std::size_t>(got));
    EXPECT_EQ(shown, "");
    // 50 of 100 arrived at the reporter: the terminal stayed empty because nothing was drawn, not
    // because nothing was reported. The join above makes the value readable here.
    EXPECT_EQ(lastPercent, 50u);
}

TEST_F(AppBaseTest, RunProgramHandsHostileArgumentsOverUnchanged)
{
    const auto folder = TestSupport::MakeScratchFolder("run-program");
    const std::string out = (folder / "arguments.txt").string();
    // Each of these would be split, altered, executed or lost if the arguments were joined into a
    // command line for a shell.
    const std::vector<Util::String> hostile = {"two words", "\"quoted\"", "semi;colon", "$(touch pwned)", "back\\slash",
                                               "'single'", ""};
    // Brackets around each argument make blanks and the empty one visible in the file. The exit
    // code 7 shows that RP_WAIT hands back the program's own status.
    const std::string script = "for a; do printf '[%s]\\n' \"$a\"; done > '" + out + "'; exit 7";
    EXPECT_EQ(RunProgram("/bin/sh", ShellArguments(script.c_str(), hostile), RP_WAIT), 7);
    std::string expected;
    for (const Util::String& argument : hostile)
        expected += "[" + argument + "]\n";
    EXPECT_EQ(TestSupport::ReadFile(out), expected);
    // This file would lie in the current folder if the "$(touch pwned)" argument had been
    // executed.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(AppBaseTest, RunProgramLeaksNoDescriptorAndReportsAProgramThatCannotStart)
{
    const int leaked = ::open("/dev/null", O_RDONLY);  // deliberately without close-on-exec
    // Below 3 it would be a standard stream, which the child is meant to have.
    ASSERT_GE(leaked, 3);
    // The shell looks for the number among its own descriptors and exits with 1 if it was
    // inherited, else with 0.
    const std::string script = "test -e /proc/self/fd/" + std::to_string(leaked) + " && exit 1; exit 0";
    EXPECT_EQ(RunProgram("/bin/sh", ShellArguments(script.c_str(), {}), RP_WAIT), 0);
    ::close(leaked);

    const Util::ReportCounts before = Util::GetReportCounts();
    EXPECT_EQ(RunProgram("/nonexistent/program", {"-c"}, RP_WAIT), -1);
    // Without RP_WAIT a failed start is noticed too: it gives -1 and one error, like the waited
    // one.
    EXPECT_EQ(RunProgram("/nonexistent/program", {}, 0), -1);
    EXPECT_EQ(Util::GetReportCounts().errors, before.errors + 2);
}

// The update check at start-up, with setup registered under App Paths as a
// script that notes its arguments.
class UpdateCheckTest : public UiTest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        folder = TestSupport::MakeScratchFolder("update-check");
        log = folder / "setup.log";
        const auto setup = folder / "OrvaneSetup";
        // With "-c" it stays until the test lets it go (5 s at most), as setup
        // stays while the user looks at its window.
        const std::string go = (folder / "go").string();
        // The script appends its arguments to the log and ends at once unless the first is "-c".
        // Then it looks for the "go" file up to 100 times at 0.05 s, and writes "released" only if
        // the file is there at the end.
        TestSupport::WriteFile(setup, "#!/bin/sh\necho \"$@\" >> '" + log.string() +
                                          "'\n[ \"$1\" = -c ] || exit 0\ni=0\n"
                                          "while [ ! -e '" + go + "' ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done\n"
                                          "[ -e '" + go + "' ] && echo released >> '" + log.string() + "'\n");
        // A freshly written file is not executable, and setup is started as a program.
        std::filesystem::permissions(setup, std::filesystem::perms::owner_all);
        Register(setup.string().c_str());
        app.updateChecks = true;
        // The application outlives the test, so TearDown needs the value to put back.
        savedAutoCheck = app.autoCheck;
    }
    void TearDown() override
    {
        // Registry key and application settings are shared with other tests; left as they are, a
        // later InitInstance could start a script from this test's folder.
        Register(nullptr);
        app.updateChecks = false;
        app.autoCheck = savedAutoCheck;
        UiTest::TearDown();
    }
    static void Register(const char* path)
    {
        // The key's unnamed value holds the program's full path, as is usual under App Paths. A
        // null path removes the whole key.
        WinUtil::CRegistryKey key(HKEY_LOCAL_MACHINE,
                                  "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\OrvaneSetup.exe");
        if (path)
            key.WriteString("", path);
        else
            key.DeleteTree();
    }
    // A log never written reads as an empty string, which is how the tests tell that setup was not
    // started.
    std::string SetupCalls() const { return TestSupport::ReadFile(log); }

    CAppBase& app = ::UiTest::App();
    std::filesystem::path folder;
    std::filesystem::path log;
    int savedAutoCheck = 0;
};

// Setup's check is started, not waited for: a program waiting for setup
// would hold the files setup is to replace.
TEST_F(UpdateCheckTest, FirstStartAsksAndStartsSetupsCheckWithoutWaitingForIt)
{
    // -1 means the user has not chosen yet, so the chooser opens; 0 stands for checks on request,
    // 1 for automatic ones.
    app.autoCheck = -1;
    CResponder::Instance().ScriptResult(IDOK);  // as the chooser opens: automatic, check now
    ASSERT_TRUE(app.InitInstance());
    // Only made after InitInstance has returned. Had InitInstance waited for setup, the script
    // would have given up after its 5 s and "released" would be missing from the log.
    TestSupport::WriteFile(folder / "go", "");
    EXPECT_EQ(app.autoCheck, 1);
    // The 10 s outlast the script's own 5 s, so its end is seen in either case.
    EXPECT_TRUE(UiCheck::WaitUntil([this] { return SetupCalls().find("released") != std::string::npos; }, 10000));
    EXPECT_EQ(SetupCalls(), "-c\nreleased\n") << "setup was still running when the program went on";
}

TEST_F(UpdateCheckTest, ChoosingOnRequestStoresZeroAndDoesNotCheck)
{
    app.autoCheck = -1;
    // The callback works on the open chooser, and IDOK then closes it, so the click must come
    // before the answer.
    CResponder::Instance().ScriptDialog(IDOK, [](QWidget* chooser) {
        EXPECT_TRUE(UiCheck::LooksRight(*chooser));
        QTest::mouseClick(static_cast<QRadioButton*>(GetDlgItem(chooser, CChooseCheckForUpdates::IDC_ON_REQUEST)),
                          Qt::LeftButton);
        // Choosing checks on request rules out an immediate one, so that box is greyed.
        EXPECT_FALSE(GetDlgItem(chooser, CChooseCheckForUpdates::IDC_CHECK_NOW)->isEnabled());
    });
    app.InitInstance();
    EXPECT_EQ(app.autoCheck, 0);
    EXPECT_EQ(SetupCalls(), "");
}

TEST_F(UpdateCheckTest, NothingHappensWhenCancelledOfflineSwitchedOffOrNotRegistered)
{
    app.autoCheck = -1;
    CResponder::Instance().ScriptResult(IDCANCEL);
    app.InitInstance();
    EXPECT_EQ(app.autoCheck, -1);  // asked again next time

    app.autoCheck = 1;  // automatic, but there is no connection here
    app.InitInstance();

    app.autoCheck = -1;
    {
        // The setting is still -1, so only the switch keeps the chooser away. It is also taken out
        // of the arguments, which leaves the document name for the program.
        Arguments arguments({"prog", "-nocheck", "house.svl"});
        app.InitInstance();
        EXPECT_EQ(arguments.Remaining(), (std::vector<std::string>{"prog", "house.svl"}));
    }
    app.updateChecks = false;
    app.InitInstance();
    // Switched on again, so that the missing registration alone is the reason for the next
    // silence.
    app.updateChecks = true;
    Register(nullptr);
    app.InitInstance();

    // The one question is the cancelled chooser at the start; the later calls asked nothing.
    EXPECT_EQ(CResponder::Instance().Asked().size(), 1u);
    EXPECT_EQ(SetupCalls(), "");
}

}  // namespace

namespace {

// Notes the cell editor's notices.
class EditParent : public CWndBase {
public:
    // Takes the editor's notice alone and keeps its wParam; false leaves other messages unhandled.
    bool OnWndMsg(unsigned message, WPARAM wParam, LPARAM, LRESULT* result) override
    {
        if (message != WM_CELLEDITDONE)
            return false;
        notices.push_back(static_cast<int>(wParam));
        *result = 1;
        return true;
    }
    std::vector<int> notices;
};

TEST_F(AppBaseTest, PressOutsideTheCellEditorAcceptsTheEdit)
{
    EditParent parent;
    parent.resize(300, 200);
    auto* field = new QLineEdit(&parent);
    field->setGeometry(10, 10, 100, 20);
    auto* other = new QLineEdit(&parent);
    other->setGeometry(10, 100, 100, 20);
    auto* peer = new QPushButton(&parent);
    peer->setGeometry(120, 10, 20, 20);
    parent.show();
    CCellEdit editor(field, false);
    // The peer counts as part of the editor, so a press on it does not end the edit.
    editor.SetPeerWindow(peer);
    editor.BeginEdit();
    // Makes this the editor that a press elsewhere in the program ends.
    SetCurrentCellEdit(&editor);
    QTest::keyClicks(field, "Hall");

    QTest::mouseClick(field, Qt::LeftButton);
    QTest::mouseClick(peer, Qt::LeftButton);
    // Neither the field itself nor its peer is outside, so no notice has come yet.
    EXPECT_TRUE(parent.notices.empty());
    QTest::mouseClick(other, Qt::LeftButton);
    // Accepted, then the in-place editor's window goes.
    EXPECT_EQ(parent.notices, (std::vector<int>{1, 0}));
    // The editor is a local object; the application must not keep a pointer to it past the test.
    SetCurrentCellEdit(nullptr);
}

}  // namespace

namespace {

class RecordingDocuments : public CDocumentManager {
public:
    bool SaveAllModified() override
    {
        // Notes for each request whether it came from within a fatal-error report, which tells the
        // two kinds of call apart afterwards.
        savedDuringReport.push_back(::UiTest::App().IsReportingFatal());
        return answer;
    }
    std::vector<bool> savedDuringReport;
    bool answer = true;
};

TEST_F(AppBaseTest, SavingAsksTheDocumentsUnlessAPrintPreviewRuns)
{
    CAppBase& app = ::UiTest::App();
    RecordingDocuments documents;
    app.SetDocumentManager(&documents);
    documents.answer = false;
    EXPECT_FALSE(app.SaveAllModified());
    bool previewing = true;
    // Holds the flag by reference, so the test can end the preview by changing the variable.
    app.SetPrintPreviewQuery([&previewing] { return previewing; });
    // The documents would now agree, so a refusal can come from the preview alone.
    documents.answer = true;
    EXPECT_FALSE(app.SaveAllModified());
    previewing = false;
    EXPECT_TRUE(app.SaveAllModified());

    // The fatal-error report offers saving only while there is a main window.
    CResponder::Instance().SetHook([](const Question& question) -> std::optional<Answer> {
        Answer answer;
        answer.result = question.caption == "Exit" ? IDNO : IDOK;
        return answer;
    });
    app.ReportFatal("no window");
    QWidget mainWindow;
    app.SetMainWnd(&mainWindow);
    app.ReportFatal("with window");
    app.SetMainWnd(nullptr);
    // Two plain requests reached the documents, the refused one and the last, and then the report
    // with a main window. The request during the preview and the report without a window never
    // asked them.
    EXPECT_EQ(documents.savedDuringReport, (std::vector<bool>{false, false, true}));
    // Both the manager and the flag behind the query are locals, so the application has to let go
    // of them here.
    app.SetDocumentManager(nullptr);
    app.SetPrintPreviewQuery(nullptr);
}

TEST_F(AppBaseTest, RecoveryCopyLiesBesideTheDocumentAndNeverOverAnything)
{
    const auto folder = TestSupport::MakeScratchFolder("recovery");
    const Util::String document = (folder / "house.svl").string();
    TestSupport::WriteFile(document.c_str(), "document");
    const Util::String first = RecoveryCopyName(document);
    // The addition goes before the extension. The document itself stays where it is.
    EXPECT_EQ(first, (folder / "house (recovered).svl").string());
    TestSupport::WriteFile(first.c_str(), "earlier copy");
    // With the first name taken, counting starts at 2.
    EXPECT_EQ(RecoveryCopyName(document), (folder / "house (recovered 2).svl").string());
    // Without an extension the addition goes at the end. No such file exists here, so the name is
    // formed from the path alone.
    EXPECT_EQ(RecoveryCopyName((folder / "notes").string()), (folder / "notes (recovered)").string());
}

}  // namespace
