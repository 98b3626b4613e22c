/*
 * Drives the setup wizard's pages inside the test process, pressing their real controls and then
 * checking what they show and what they leave in the shared `app` object. A test first puts `app`,
 * the uninstall entry or the disk in the state it wants, then opens a sheet with chosen pages,
 * since several pages take their text and choices from that state. Questions the wizard raises go
 * to CResponder, so answers are scripted before the press that raises them and the recorded
 * questions are checked afterwards. The second fixture keeps the folder page at index 0 and judges
 * a refusal by whether Next leaves that index.
 */
#include "SetupAppFixture.h"

#include "../engine/Files.h"

#include "foundation/RegistryKey.h"
#include "platform/AtomicFile.h"
#include "platform/InstallFolders.h"
#include "setup/engine/InstallInfo.h"
#include "setup/wizard/FolderPage.h"
#include "setup/wizard/SetupSheet.h"
#include "setup/wizard/SimplePages.h"
#include "support/Sandbox.h"
#include "uicheck/MessageBoxKey.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/controls/HtmlCtrl.h"
#include "uiframework/core/WindowUtil.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>

#include <cstdlib>
#include <memory>

#include <unistd.h>

using Page = CSetupApp::Page;
namespace fs = std::filesystem;

namespace {

// Holds one wizard at a time. The helpers act on whichever page is active when they are called, so
// a test can use the same calls before and after Next or Back.
class WizardPagesTest : public SetupTest::SetupAppTest {
protected:
    void TearDown() override
    {
        // Left to the member's own destructor, the sheet would outlive the base class's TearDown,
        // so it is destroyed here first.
        sheet.reset();
        SetupAppTest::TearDown();
    }
    // A shown wizard with the pages of the list.
    void Open(const std::vector<Page>& pages)
    {
        // A test may call this twice: the new sheet replaces the earlier one, which is then
        // destroyed, so a page pointer taken before the call must be fetched again.
        sheet = std::make_unique<CSetupSheet>("");
        sheet->SetWizardMode();
        // The order of the list is the order of the wizard, and a page's place in it is the number
        // GetActiveIndex gives: with {ChooseCheck, Licence, Status}, Licence is 1.
        CSetupApp::AddPages(*sheet, pages);
        sheet->show();
    }
    // With ORVANE_GRAB_DIR set, the sheet as it looks now is saved there as name.png.
    void Grab(const char* name) const
    {
        // Without the variable nothing is drawn or written, so ordinary runs leave no pictures.
        if (const char* folder = std::getenv("ORVANE_GRAB_DIR"))
            sheet->grab().save(QString::fromLatin1(folder) + "/" + name + ".png");
    }
    // Asked of the sheet at each call rather than kept, so Text and Click follow the wizard from
    // page to page.
    MFCUtil::CPropertyPageBase* Active() const { return sheet->GetActivePage(); }
    QString Text(int id) const { return MFCUtil::WindowText(MFCUtil::GetDlgItem(Active(), id)); }
    QString NextText() const { return sheet->GetWizardButton(MFCUtil::ID_WIZNEXT)->text(); }
    void Click(int id) const
    {
        auto* button = qobject_cast<QAbstractButton*>(MFCUtil::GetDlgItem(Active(), id));
        // A failed ASSERT returns from this helper and not from the test, which goes on without
        // the click having happened. The id in the message tells which control was wanted.
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    void Next() const { sheet->PressButton(MFCUtil::PSBTN_NEXT); }
    void Back() const { sheet->PressButton(MFCUtil::PSBTN_BACK); }
    // Stands for an earlier installation. It has to be written before FindInstallation is called;
    // the three values come back as the app's installFolder, user and company.
    static void WriteUninstallEntry(const Util::String& folder)
    {
        WinUtil::CRegistryKey entry(HKEY_LOCAL_MACHINE, Util::String(Setup::uninstallKey) + "\\Orvane Software");
        entry.WriteString("InstallLocation", folder);
        entry.WriteString("RegOwner", "Jo Bloggs");
        entry.WriteString("RegCompany", "Acme");
    }

    // Null until a test opens a wizard; DetailsPageAndDialog fills it itself instead of through
    // Open.
    std::unique_ptr<CSetupSheet> sheet;
};

// Walks the choices of the first page in one sheet, so each click is also checked to undo what the
// choice before it had set.
TEST_F(WizardPagesTest, WelcomeChoicesSetTheModeAndTheInstallFlags)
{
    WriteUninstallEntry("/opt/Orvane");
    // Finding the entry just written is what puts the app in maintenance mode, and the page opened
    // next shows Repair ticked because of it.
    app.FindInstallation();
    ASSERT_EQ(app.mode, CSetupEngine::MODE_MAINTENANCE);
    Open({Page::Welcome, Page::ChooseCheck});
    EXPECT_TRUE(Text(Setup::IDC_PAGE_TEXT).startsWith("Welcome to the Orvane installation program.\n\nYou can use"));
    EXPECT_TRUE(Setup::IsChecked(Active(), CWelcomePage::IDC_REPAIR));
    // isHidden tells whether the button itself was hidden, whatever the state of the windows
    // around it. The first page has nothing to go back to.
    EXPECT_TRUE(sheet->GetWizardButton(MFCUtil::ID_WIZBACK)->isHidden());
    EXPECT_TRUE(UiCheck::LooksRight(*sheet));
    Grab("welcome");

    Click(CWelcomePage::IDC_REMOVE);
    EXPECT_EQ(app.mode, CSetupEngine::MODE_REMOVE);

    // Values that differ from the entry's, so that the checks below prove the click brings the
    // recorded ones back: "/elsewhere" must become "/opt/Orvane" and "someone" must become "Jo
    // Bloggs".
    app.installFolder = "/elsewhere";
    app.user = "someone";
    Click(CWelcomePage::IDC_COPY_ONLY);
    EXPECT_EQ(app.mode, CSetupEngine::MODE_INSTALL);
    // Joined by "or" and expected false, so one flag left on is enough to fail: copying alone
    // makes no menu entries, registers nothing and writes no records.
    EXPECT_FALSE(app.createStartMenuEntries || app.registerPrograms || app.writeUninstallEntry ||
                 app.writeRegistryBlocks);
    EXPECT_EQ(app.installFolder, "/opt/Orvane");
    EXPECT_EQ(app.user, "Jo Bloggs");
    EXPECT_EQ(app.company, "Acme");

    Click(CWelcomePage::IDC_REPAIR);
    EXPECT_EQ(app.mode, CSetupEngine::MODE_MAINTENANCE);
    // The same four flags joined by "and": going back to Repair must switch on all that the
    // copy-only choice had switched off.
    EXPECT_TRUE(app.createStartMenuEntries && app.registerPrograms && app.writeUninstallEntry &&
                app.writeRegistryBlocks);

    // Leaving the page shows Back again.
    Next();
    EXPECT_FALSE(sheet->GetWizardButton(MFCUtil::ID_WIZBACK)->isHidden());
}

TEST_F(WizardPagesTest, WelcomeInInstallModeOffersCopyingOnly)
{
    // No uninstall entry is written and FindInstallation is not called, so the page meets the app
    // as the fixture leaves it and shows its shorter text.
    Open({Page::Welcome});
    EXPECT_EQ(Text(Setup::IDC_PAGE_TEXT),
              "Welcome to the Orvane installation program. When you are ready to install the software, click Next.");
    // The icons are checked beside their buttons, as a hidden choice must not leave its picture on
    // the page.
    for (int id : {CWelcomePage::IDC_REPAIR, CWelcomePage::IDC_REMOVE, CWelcomePage::IDC_REPAIR_ICON,
                   CWelcomePage::IDC_REMOVE_ICON})
        EXPECT_TRUE(MFCUtil::GetDlgItem(Active(), id)->isHidden()) << id;
    EXPECT_FALSE(MFCUtil::GetDlgItem(Active(), CWelcomePage::IDC_COPY_ONLY)->isHidden());
    EXPECT_TRUE(UiCheck::LooksRight(*sheet));
}

// The welcome has to be said once: by this page when it comes first, and by the Welcome page when
// that stands before it.
TEST_F(WizardPagesTest, ChooseCheckTextDependsOnAnEarlierPage)
{
    const QString welcome = "Welcome to the Orvane installation program.\n\n";
    Open({Page::ChooseCheck, Page::Folder});
    EXPECT_TRUE(Text(Setup::IDC_PAGE_TEXT).startsWith(welcome));
    EXPECT_TRUE(Setup::IsChecked(Active(), CChooseCheckPage::IDC_LOCAL_ONLY));
    EXPECT_EQ(NextText(), "&Next >");
    EXPECT_TRUE(UiCheck::LooksRight(*sheet));
    Grab("choose-check");

    // The mode is set directly, without an uninstall entry; the second Open then builds a new
    // sheet in which ChooseCheck has index 1.
    app.mode = CSetupEngine::MODE_MAINTENANCE;
    Open({Page::Welcome, Page::ChooseCheck});
    Next();
    ASSERT_EQ(sheet->GetActiveIndex(), 1);
    EXPECT_TRUE(Text(Setup::IDC_PAGE_TEXT).startsWith("If your computer is connected to the Internet"));
}

TEST_F(WizardPagesTest, ChoosingTheWebCheckStartsItAtOnce)
{
    Open({Page::ChooseCheck, Page::Status});
    Click(CChooseCheckPage::IDC_CHECK_WEB);
    EXPECT_EQ(NextText(), "&Start");
    Click(CChooseCheckPage::IDC_LOCAL_ONLY);
    EXPECT_EQ(NextText(), "&Next >");
    // A second click on the choice already made must change nothing, which the two flags checked
    // after Next confirm.
    Click(CChooseCheckPage::IDC_LOCAL_ONLY);
    Next();
    EXPECT_FALSE(app.checkWeb);
    EXPECT_FALSE(app.startAtOnce);
    // This is now the Status page's button: with no start at once asked for, it reads as an
    // ordinary Next.
    EXPECT_EQ(NextText(), "&Next >");

    // Returns to the choice in the same wizard, so the flags that were just false must be set anew
    // when the page is left the second time.
    Back();
    Click(CChooseCheckPage::IDC_CHECK_WEB);
    Next();
    EXPECT_TRUE(app.checkWeb);
    EXPECT_TRUE(app.startAtOnce);
}

TEST_F(WizardPagesTest, AnAcceptedLicenceIsSkippedGoingBack)
{
    // Set before the sheet is opened, so that the licence page has a text to show and takes its
    // place between the other two.
    app.licenceText = "<h1>Terms</h1><p>Be nice.</p>";
    Open({Page::ChooseCheck, Page::Licence, Page::Status});
    Next();
    ASSERT_EQ(sheet->GetActiveIndex(), 1);
    EXPECT_EQ(NextText(), "&Accept");
    EXPECT_TRUE(UiCheck::LooksRight(*sheet));
    Grab("licence");
    // The control is read as the QTextBrowser it derives from; toPlainText gives the words without
    // the tags, which shows that the HTML was rendered.
    const auto* html = qobject_cast<const QTextBrowser*>(MFCUtil::GetDlgItem(Active(), CLicencePage::IDC_LICENCE));
    ASSERT_NE(html, nullptr);
    EXPECT_TRUE(html->toPlainText().contains("Be nice."));
    Next();
    ASSERT_EQ(sheet->GetActiveIndex(), 2);
    EXPECT_EQ(NextText(), "&Next >");
    // From index 2 Back lands on 0, not 1, and the Next after it goes from 0 straight to 2: an
    // accepted licence is passed over in both directions.
    Back();
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    Next();
    EXPECT_EQ(sheet->GetActiveIndex(), 2);
}

TEST_F(WizardPagesTest, DetailsPageAndDialog)
{
    // Given before the page is made, as its boxes are filled from the app: the name box must show
    // "Jo".
    app.user = "Jo";
    app.company = "Acme";
    sheet = std::make_unique<CSetupSheet>("");
    sheet->SetWizardMode();
    // Made by hand rather than through AddPages, so the test keeps a typed pointer to the page.
    auto* page = new CDetailsPage(sheet.get());
    EXPECT_EQ(app.allUsers, 1);
    sheet->AddPage(page);
    sheet->show();
    EXPECT_EQ(MFCUtil::WindowText(MFCUtil::GetDlgItem(page, CDetailsPage::IDC_NAME)), "Jo");
    qobject_cast<QLineEdit*>(MFCUtil::GetDlgItem(page, CDetailsPage::IDC_COMPANY))->setText("Widgets Ltd");
    Setup::SetChecked(page, CDetailsPage::IDC_ALL_USERS, false);
    // Moves the controls' contents into the app without a press of Next, which would have no
    // further page to go to here. "Acme" becomes "Widgets Ltd", and the cleared box turns allUsers
    // from 1 to 0.
    ASSERT_TRUE(page->UpdateData(true));
    EXPECT_EQ(app.company, "Widgets Ltd");
    EXPECT_EQ(app.allUsers, 0);
    EXPECT_TRUE(UiCheck::LooksRight(*sheet));
    Grab("details");

    CDetailsDialog details("<p>What it does</p>", "Room Correction", nullptr);
    // Shown with show and not run as a modal dialog, so the test carries on and can look at it
    // while it is open.
    details.show();
    EXPECT_EQ(details.windowTitle(), "Room Correction");
    EXPECT_TRUE(details.GetHtml()->toPlainText().contains("What it does"));
    EXPECT_TRUE(UiCheck::LooksRight(details));
}

TEST_F(WizardPagesTest, AboutSetupIsInTheSystemMenu)
{
    Open({Page::Welcome});
    // Scripted first, because the menu is answered while ShowSystemMenu runs. The one answer is
    // the menu's; the About dialog it leads to is recorded as a second question.
    MFCUtil::CResponder::Instance().ScriptResult(CSetupSheet::IDM_ABOUTBOX);
    sheet->ShowSystemMenu();
    ASSERT_NE(sheet->GetSystemMenu(), nullptr);
    EXPECT_EQ(sheet->GetSystemMenu()->actions().back()->text(), "&About Setup...");
    const auto& asked = MFCUtil::CResponder::Instance().Asked();
    // An ASSERT, as the lines below index both entries. The order matters too: first the menu,
    // then the dialog chosen from it.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].kind, MFCUtil::Question::Kind::Menu);
    EXPECT_EQ(asked[1].kind, MFCUtil::Question::Kind::Dialog);
    EXPECT_EQ(asked[1].text, "MFCUtil::CAboutDialog");
}

// A right click with the mouse on the empty area of a page, as a user finds
// the window menu.
TEST_F(WizardPagesTest, ARightClickOnAPagesEmptyAreaOffersAboutSetup)
{
    Open({Page::Welcome});
    QWidget* page = sheet->GetActivePage();
    ASSERT_NE(page, nullptr);
    // Four pixels in from the bottom right corner: on a page of 400 by 300 this would be the point
    // (396, 296).
    const QPoint empty(page->width() - 4, page->height() - 4);
    // If a control lay there, the click would go to that control and the test would say nothing
    // about the page itself.
    ASSERT_EQ(page->childAt(empty), nullptr) << "a point on no control";
    MFCUtil::CResponder::Instance().ScriptResult(CSetupSheet::IDM_ABOUTBOX);
    // Through the window, as the window system delivers it.
    QTest::mouseClick(sheet->windowHandle(), Qt::RightButton, Qt::NoModifier, page->mapTo(sheet.get(), empty));
    const auto& asked = MFCUtil::CResponder::Instance().Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].kind, MFCUtil::Question::Kind::Menu);
    EXPECT_EQ(asked[1].text, "MFCUtil::CAboutDialog");
}

// Opens the wizard on the folder page for each test, with pages after it to move on to.
class FolderPageTest : public WizardPagesTest {
protected:
    void SetUp() override
    {
        WizardPagesTest::SetUp();
        Open({Page::Folder, Page::Finish, Page::Welcome});
        // The cast holds because Page::Folder heads the list just opened and is therefore the
        // active page.
        page = static_cast<CInstallChooseFolderPage*>(Active());
    }
    void Type(int id, const QString& text) const
    {
        auto* edit = qobject_cast<QLineEdit*>(MFCUtil::GetDlgItem(page, id));
        edit->setText(text);
        // QLineEdit sends textEdited for a user's typing but not for setText, so it is sent by
        // hand; otherwise a page listening for edits would not hear of the new text.
        emit edit->textEdited(text);
    }
    // Tells whether the page let Next through. After a success the wizard is put back on the
    // folder page, so calls can follow one another in a loop; after a refusal it is there already.
    bool Moves()
    {
        Next();
        const bool moved = sheet->GetActiveIndex() != 0;
        if (moved)
            sheet->SetActivePage(0);
        return moved;
    }
    // Belongs to the sheet that SetUp opened. A test that opens another sheet must set it again.
    CInstallChooseFolderPage* page = nullptr;
};

TEST_F(FolderPageTest, DefaultsAndControls)
{
    const auto folders = Platform::InstallFolders::ForThisProcess();
    EXPECT_EQ(MFCUtil::WindowText(MFCUtil::GetDlgItem(page, CInstallChooseFolderPage::IDC_FOLDER)).toStdString(),
              (folders.programFiles / "Orvane").string());
    EXPECT_EQ(app.allUsers, 1);
    EXPECT_TRUE(Setup::IsChecked(page, CInstallChooseFolderPage::IDC_CREATE_START_MENU));
    EXPECT_TRUE(MFCUtil::GetDlgItem(page, CInstallChooseFolderPage::IDC_ALL_USERS)->isHidden());
    EXPECT_TRUE(Text(Setup::IDC_PAGE_TEXT).contains("of free space is required."));
    // The text asks for Start, and so does the button.
    EXPECT_TRUE(Text(Setup::IDC_PAGE_TEXT).contains("Click Start when you are ready to begin installation."));
    EXPECT_EQ(NextText(), "&Start");
    EXPECT_TRUE(UiCheck::LooksRight(*sheet));
    Grab("folder");

    // The box was ticked, so this click clears it, and a name for a menu entry that will not be
    // made can no longer be typed.
    Click(CInstallChooseFolderPage::IDC_CREATE_START_MENU);
    EXPECT_FALSE(MFCUtil::GetDlgItem(page, CInstallChooseFolderPage::IDC_START_MENU_NAME)->isEnabled());

    Type(CInstallChooseFolderPage::IDC_FOLDER, "");
    EXPECT_FALSE(MFCUtil::GetDlgItem(sheet.get(), MFCUtil::IDCANCEL)->isEnabled());
    Type(CInstallChooseFolderPage::IDC_FOLDER, "/");
    EXPECT_TRUE(MFCUtil::GetDlgItem(sheet.get(), MFCUtil::IDCANCEL)->isEnabled());
}

TEST_F(FolderPageTest, BrowseStartsAtTheNearestExistingFolder)
{
    const fs::path scratch = TestSupport::MakeScratchFolder("browse");
    // Neither "a" nor "a/b" exists below the scratch folder, so the search for a place to start
    // goes up two levels and ends at the scratch folder itself.
    Type(CInstallChooseFolderPage::IDC_FOLDER, QString::fromStdString((scratch / "a" / "b").string()));
    MFCUtil::CResponder::Instance().ScriptFileName(QString::fromStdString((scratch / "chosen").string()));
    Click(CInstallChooseFolderPage::IDC_BROWSE);
    const auto& asked = MFCUtil::CResponder::Instance().Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, MFCUtil::Question::Kind::Folder);
    // In the recorded question fileName is where the browser started; the scripted name is what it
    // returned. The result must reach both the app and the box on the page.
    EXPECT_EQ(asked[0].fileName.toStdString(), scratch.string());
    EXPECT_EQ(app.installFolder, (scratch / "chosen").string());
    EXPECT_EQ(MFCUtil::WindowText(MFCUtil::GetDlgItem(page, CInstallChooseFolderPage::IDC_FOLDER)).toStdString(),
              (scratch / "chosen").string());
}

TEST_F(FolderPageTest, RefusalsKeepTheWizardOnThePage)
{
    const fs::path scratch = TestSupport::MakeScratchFolder("folders");
    fs::create_directories(scratch / "empty");
    TestFiles::WriteText(scratch / "full" / "file.txt", "x");
    // Links typed as the folder: installed into through them.
    fs::create_directory_symlink(scratch / "full", scratch / "to-full");
    fs::create_directory_symlink(scratch / "empty", scratch / "to-empty");
    const auto folders = Platform::InstallFolders::ForThisProcess();
    const std::string refused = "cannot be used as an installation folder.";
    // One row per folder and menu name. The answers are given to the questions in order, and
    // `question` is a part of the one question expected, empty when none may be asked. "not empty,
    // ignore", for instance, scripts IDIGNORE, must move on, and must have asked once with "is not
    // empty." in the text.
    const struct {
        const char* name;
        std::string folder;
        const char* startMenu;
        std::vector<int> answers;
        bool moves;
        std::string question;
    } cases[] = {
        {"root", "/", "Orvane", {}, false, refused},
        {"home", getenv("HOME"), "Orvane", {}, false, refused},
        {"temporary folder", Util::FileName::GetTempDirectory(), "Orvane", {}, false, refused},
        {"program files root", folders.programFiles.string(), "Orvane", {}, false, refused},
        {"double quote", (scratch / "a\"b").string(), "Orvane", {}, false, refused},
        {"new folder", (scratch / "new" / "Orvane").string(), "Orvane", {}, true, ""},
        {"empty folder", (scratch / "empty").string(), "Orvane", {}, true, ""},
        {"colon in name", (scratch / "new").string(), "a:b", {}, false, "The application menu entry name is not valid."},
        {"device name", (scratch / "new").string(), "CON", {}, false, "The application menu entry name is not valid."},
        {"not empty, abort", (scratch / "full").string(), "Orvane", {MFCUtil::IDABORT}, false, "is not empty."},
        {"not empty, ignore", (scratch / "full").string(), "Orvane", {MFCUtil::IDIGNORE}, true, "is not empty."},
        {"link to a folder not empty, abort", (scratch / "to-full").string(), "Orvane", {MFCUtil::IDABORT}, false,
         "is not empty."},
        {"link to an empty folder", (scratch / "to-empty").string(), "Orvane", {}, true, ""},
    };
    for (const auto& test : cases) {
        // Forgets the questions and answers of the row before; the counts below are for this row
        // alone.
        MFCUtil::CResponder::Instance().Reset();
        MFCUtil::CResponder::Instance().SetUnattended(true);
        for (int answer : test.answers)
            MFCUtil::CResponder::Instance().ScriptResult(answer);
        Type(CInstallChooseFolderPage::IDC_FOLDER, QString::fromStdString(test.folder));
        Type(CInstallChooseFolderPage::IDC_START_MENU_NAME, test.startMenu);
        EXPECT_EQ(Moves(), test.moves) << test.name;
        const auto asked = Asked();
        if (test.question.empty()) {
            EXPECT_TRUE(asked.empty()) << test.name << ": " << testing::PrintToString(asked);
        } else {
            // Ends the whole test, later rows included, since the next line reads the first
            // question.
            ASSERT_EQ(asked.size(), 1u) << test.name;
            EXPECT_NE(asked[0].find(test.question), std::string::npos) << test.name << ": " << asked[0];
        }
    }
    // The write test leaves nothing behind.
    EXPECT_TRUE(fs::is_empty(scratch / "empty"));
}

// A folder whose name the installation's records cannot hold as it is, as a
// user gives it (typed, pasted or picked in the folder browser), is refused
// with the reason and stays in the box as given; a long folder is taken
// whole, never cut.
TEST_F(FolderPageTest, FoldersTheRecordsCannotHoldAreRefusedWithTheReasonAndNoneIsCut)
{
    const fs::path scratch = TestSupport::MakeScratchFolder("names");
    // The byte E9 opens a sequence of three bytes in UTF-8, and here the name ends after it, so
    // the name is valid for the file system but is not UTF-8 text.
    const std::string latin1 = (scratch / "caf\xE9").string();
    fs::create_directories(latin1);
    std::string deep = scratch.string();
    // Grows by 41 bytes a turn and stops between 600 and 640: a long path, yet within the limit,
    // with no added name over 40 bytes.
    while (deep.size() < 600)
        deep += "/" + std::string(40, 'd');
    std::string deeper = scratch.string();
    // The same with the limit passed by at most 41 bytes. Its added names are short as well, so
    // the refusal can come from the total length and not from a single name.
    while (deeper.size() <= CSetupEngine::mostInstallFolderBytes)
        deeper += "/" + std::string(40, 'e');
    const struct {
        const char* name;
        std::string folder;
        // True when the folder comes from the folder browser instead of the keyboard.
        bool browsed;
        std::string reason;
    } cases[] = {
        {"backslash", (scratch / "Orvane\\2024").string(), false, "a \"\\\" in it would be taken for a \"/\""},
        {"tab", (scratch / "Or\tvane").string(), false, "it holds a control character"},
        {"not UTF-8", latin1, true, "its name is not UTF-8 text"},
        {"a name too long", (scratch / std::string(256, 'n')).string(), false, "one of its names is longer than 255 bytes"},
        {"too long", deeper, false, "it is longer than 1024 bytes"},
        {"long", deep, false, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        MFCUtil::CResponder::Instance().Reset();
        MFCUtil::CResponder::Instance().SetUnattended(true);
        if (test.browsed) {
            // fromStdString would replace the byte that is not UTF-8, and the page would be given
            // another name. PathToQString carries the path through, and the check of installFolder
            // proves it arrives byte for byte.
            MFCUtil::CResponder::Instance().ScriptFileName(MFCUtil::PathToQString(test.folder));
            Click(CInstallChooseFolderPage::IDC_BROWSE);
        } else {
            Type(CInstallChooseFolderPage::IDC_FOLDER, QString::fromStdString(test.folder));
        }
        const bool moved = Moves();
        EXPECT_EQ(app.installFolder, test.folder) << "taken whole, as given";
        // Beside the folder browser's own question.
        const std::vector<std::string> asked = Asked();
        // Browsing adds one question and a refusal adds one: two for "not UTF-8", one for "tab",
        // none for "long".
        ASSERT_EQ(asked.size(), (test.browsed ? 1u : 0u) + (test.reason.empty() ? 0u : 1u))
            << testing::PrintToString(asked);
        EXPECT_EQ(moved, test.reason.empty());
        if (test.reason.empty())
            continue;
        // The last question is the refusal, as the browser's comes before it.
        EXPECT_NE(asked.back().find(" cannot be used as an installation folder: " + test.reason), std::string::npos)
            << asked.back();
        EXPECT_EQ(MFCUtil::WindowText(MFCUtil::GetDlgItem(page, CInstallChooseFolderPage::IDC_FOLDER)),
                  MFCUtil::PathToQString(test.folder));
    }
}

// The page says the space the ticked components need as every size is said
// (a count of bytes whole), and a refusal naming a folder wider than the
// screen is shown whole, wrapped inside its box.
TEST_F(FolderPageTest, TheSpaceRequiredReadsAsASizeAndALongRefusalFitsItsBox)
{
    const fs::path scratch = TestSupport::MakeScratchFolder("sizes");
    TestFiles::WriteText(scratch / "abc.txt", "abc");
    TestFiles::WriteText(scratch / "components.xml",
                         R"(<components><component id="abc" name="Abc" href="abc.txt" selectifnewer="true"/></components>)");
    // Loaded before the sheet is opened again, so the page counts this component: abc.txt holds
    // "abc", hence the 3 bytes in the text.
    app.LoadManifest((scratch / "components.xml").c_str(), true);
    Open({Page::Folder, Page::Finish});
    // The Open above destroyed the page SetUp had stored, and Type would otherwise use a dangling
    // pointer.
    page = static_cast<CInstallChooseFolderPage*>(Active());
    EXPECT_TRUE(MFCUtil::WithoutPathJoiners(Text(Setup::IDC_PAGE_TEXT))
                    .startsWith("Please select the directory in which you wish to install the software. 3 bytes of "
                                "free space is required.\n"))
        << Text(Setup::IDC_PAGE_TEXT).toStdString();

    // A single name of 256 bytes, one more than a name may have, which also makes the message very
    // wide.
    const std::string folder = (scratch / std::string(256, 'n')).string();
    Type(CInstallChooseFolderPage::IDC_FOLDER, QString::fromStdString(folder));
    MFCUtil::CResponder::Instance().Reset();
    // The real message box has to appear to be measured, so the responder must not answer for the
    // user here.
    MFCUtil::CResponder::Instance().SetUnattended(false);
    std::vector<std::string> faults;
    // Has to exist before Next is pressed, as it meets the box while that is open: it looks for
    // faults, then presses Return to close it. Faults are collected and checked after the box has
    // gone.
    const UiCheck::MessageBoxKey enter(Qt::Key_Return, [&](QDialog& box) {
        faults = UiCheck::FindFaults(box);
        if (!box.screen()->availableGeometry().contains(box.geometry()))
            faults.push_back("the box lies beyond the screen");
    });
    EXPECT_FALSE(Moves());
    MFCUtil::CResponder::Instance().SetUnattended(true);
    EXPECT_EQ(enter.Text().toStdString(), "The folder " + folder +
                                       " cannot be used as an installation folder: one of its names is longer than "
                                       "255 bytes, the most the system allows.");
    // Compared with an empty list rather than tested for emptiness, so that a failure prints the
    // faults found.
    EXPECT_EQ(faults, std::vector<std::string>{});
}

// A first install killed while it unpacked leaves its partial file in the
// folder: setup's own, cleared rather than asked about; anything else in the
// folder is still asked about.
TEST_F(FolderPageTest, AKilledInstallsPartialFileIsNotAskedAbout)
{
    const fs::path folder = TestSupport::MakeScratchFolder("killed");
    const Platform::MarkedTemporary left = Platform::CreateMarkedTemporary(folder / "Sysloom");
    // Closing the descriptor leaves the file in place with nobody holding it, as when the process
    // that was writing it has died.
    close(left.fd);
    Type(CInstallChooseFolderPage::IDC_FOLDER, QString::fromStdString(folder.string()));
    EXPECT_TRUE(Moves());
    EXPECT_EQ(Asked(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(left.path));

    // The box still names the same folder, so the second attempt differs by this one file. Nothing
    // had been asked before, so a count of one belongs to it.
    TestFiles::WriteText(folder / "notes.txt", "the user's own");
    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDABORT);
    EXPECT_FALSE(Moves());
    EXPECT_EQ(Asked().size(), 1u);
}

TEST_F(FolderPageTest, RetryGoesOnOnceTheFolderIsEmptied)
{
    const fs::path full = TestSupport::MakeScratchFolder("full");
    TestFiles::WriteText(full / "file.txt", "x");
    Type(CInstallChooseFolderPage::IDC_FOLDER, QString::fromStdString(full.string()));
    // The hook runs while the question is open: it empties the folder as a user might, then
    // answers Retry. One recorded question shows that the page looked again and did not ask a
    // second time.
    MFCUtil::CResponder::Instance().SetHook([&full](const MFCUtil::Question&) {
        fs::remove(full / "file.txt");
        MFCUtil::Answer retry;
        retry.result = MFCUtil::IDRETRY;
        return std::optional<MFCUtil::Answer>(retry);
    });
    EXPECT_TRUE(Moves());
    EXPECT_EQ(Asked().size(), 1u);
}

TEST_F(FolderPageTest, InsufficientSpaceAndAnExistingStartMenuEntry)
{
    const fs::path scratch = TestSupport::MakeScratchFolder("space");
    TestFiles::WriteText(scratch / "big.txt", "x");
    TestFiles::WriteText(scratch / "components.xml",
                         R"(<components><component id="big" name="Big" href="big.txt"/></components>)");
    app.LoadManifest((scratch / "components.xml").c_str(), true);
    CInstallInfo* big = Setup::GetLocalRoot().GetFirstChild();
    ASSERT_NE(big, nullptr);
    big->selected = true;
    // 2 to the power of 62 is about 4.6 million million million bytes, beyond the free space of a
    // real disk, yet half the range of a signed 64-bit number, so adding to it has room before it
    // overflows.
    big->installedSize = std::int64_t(1) << 62;
    Type(CInstallChooseFolderPage::IDC_FOLDER, QString::fromStdString((scratch / "Orvane").string()));
    EXPECT_FALSE(Moves());
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_NE(Asked()[0].find("There is insufficient space in the selected location"), std::string::npos);
    // Small enough to pass the space check, so what stops the page next is the menu entry.
    big->installedSize = 10;

    MFCUtil::CResponder::Instance().Reset();
    MFCUtil::CResponder::Instance().SetUnattended(true);
    // The folder on disk is what makes the menu entry count as existing.
    fs::create_directories(app.GetStartMenuFolder(true).c_str());
    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDCANCEL);
    EXPECT_FALSE(Moves());
    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDOK);
    EXPECT_TRUE(Moves());
    // Cancel and OK each met the same question, so it is recorded twice. Without the Reset above,
    // the question about space would stand in the list as well.
    EXPECT_EQ(Asked(), std::vector<std::string>(2, "Application Menu|The application menu entry \"Orvane\" already exists.\n"
                                                   "If you continue the existing application menu entry will be "
                                                   "overwritten."));
}

}  // namespace
