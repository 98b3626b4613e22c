/*
 * Lets the user choose the install folder and menu entry for a first installation and checks both
 * before the installation may begin. The values live in CSetupApp: UpdateData(true) reads the
 * controls into it and UpdateData(false) writes it back to them, so a handler that needs the
 * current text must read the controls first. Next runs the folder check, and a refusal at any step
 * keeps the page open. Passing it sets startAtOnce in the app.
 */
#include "setup/wizard/FolderPage.h"
#include "platform/AtomicFile.h"

#include "setup/app/SetupApp.h"
#include "setup/engine/InstallInfo.h"
#include "setup/wizard/FolderBrowser.h"
#include "setup/wizard/SimplePages.h"
#include "uiframework/core/DataExchange.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <unistd.h>

namespace {

constexpr const char* notAccessibleText =
    "The selected installation folder is not accessible.\nPlease choose another installation location.";
constexpr const char* invalidFolderCaption = "Invalid Installation Folder";

int Ask(QWidget* owner, const Util::String& text, const char* caption, unsigned type)
{
    return MFCUtil::ShowMessageBox(MFCUtil::ShownText(text), caption ? QString::fromLatin1(caption) : QString(),
                                   type, owner);
}

// Creates a uniquely named folder inside folder and removes it again.
bool CanCreateIn(const Util::FileName& folder)
{
    // mkdtemp fills in the X's in place, so the pattern must be writable and afterwards names the
    // folder that rmdir takes away. A real attempt also catches what permission bits do not tell,
    // such as a read-only file system.
    Util::String pattern = Util::FileName(folder, ".orvane-write-test-XXXXXX");
    if (!mkdtemp(pattern.data()))
        return false;
    rmdir(pattern.c_str());
    return true;
}

}  // namespace

CInstallChooseFolderPage::CInstallChooseFolderPage(MFCUtil::CPropertySheetBase* sheet)
    : CWizardPage(sheet, IDD, "Choose Installation Location")
{
    // Set before OnInitDialog first fills the controls, so the box starts checked.
    App().allUsers = 1;
    // The box takes the folder whole, however long: one too long is refused
    // with a word on Next, never cut.
    auto* folder = new QLineEdit(this);
    MFCUtil::SetControlId(folder, IDC_FOLDER);
    // The page's text above explains the folder in sentences; a reader hears
    // the field by what it holds.
    folder->setAccessibleName(QStringLiteral("Installation folder"));
    // textEdited comes from the user's editing and not from setText, so a folder put in the box by
    // the program does not count as a change.
    connect(folder, &QLineEdit::textEdited, this, [this] { OnFolderChanged(); });
    auto* browse = new QPushButton(QStringLiteral("B&rowse"), this);
    MFCUtil::SetControlId(browse, IDC_BROWSE);
    auto* createEntry = new QCheckBox(QStringLiteral("Create application &menu entry with the following name:"), this);
    MFCUtil::SetControlId(createEntry, IDC_CREATE_START_MENU);
    auto* name = new QLineEdit(this);
    MFCUtil::SetControlId(name, IDC_START_MENU_NAME);
    // The check box above names the field only in its sentence.
    name->setAccessibleName(QStringLiteral("Application menu entry name"));
    auto* allUsers = new QCheckBox(QStringLiteral("Install for &all users"), this);
    MFCUtil::SetControlId(allUsers, IDC_ALL_USERS);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder, 1);
    folderRow->addWidget(browse);
    Grid()->addLayout(folderRow, 1, 1, 1, 2);
    Grid()->addWidget(createEntry, 2, 1, 1, 2);
    Grid()->addWidget(name, 3, 1, 1, 2);
    Grid()->addWidget(allUsers, 4, 1, 1, 2);
    Grid()->setRowStretch(5, 1);
    PageText()->setMinimumWidth(MFCUtil::DialogUnitsToPixelsX(200));
}

bool CInstallChooseFolderPage::IsPageApplicable()
{
    // A check shows the page only when it offers a first installation.
    const int mode = App().mode;
    return mode == CSetupEngine::MODE_INSTALL || mode == CSetupEngine::MODE_CHECK_NOW ||
           mode == CSetupEngine::MODE_HIDDEN_CHECK;
}

void CInstallChooseFolderPage::DoDataExchange(MFCUtil::CDataExchange* exchange)
{
    CWizardPage::DoDataExchange(exchange);
    CSetupApp& app = App();
    Util::String folder = app.installFolder;
    MFCUtil::DDX_Path(exchange, IDC_FOLDER, folder);
    app.installFolder = folder;
    if (exchange->saveAndValidate) {
        app.allUsers = Setup::IsChecked(this, IDC_ALL_USERS) ? 1 : 0;
        app.startMenuName =
            MFCUtil::EditedPath(MFCUtil::WindowText(MFCUtil::GetDlgItem(this, IDC_START_MENU_NAME)), app.startMenuName);
        app.createStartMenuEntries = Setup::IsChecked(this, IDC_CREATE_START_MENU);
    } else {
        Setup::SetChecked(this, IDC_ALL_USERS, app.allUsers != 0);
        MFCUtil::SetWindowText(MFCUtil::GetDlgItem(this, IDC_START_MENU_NAME),
                               MFCUtil::PathToQString(app.startMenuName));
        Setup::SetChecked(this, IDC_CREATE_START_MENU, app.createStartMenuEntries);
    }
    // Runs in both directions, so the name field is enabled or greyed to match the check box after
    // an exchange as well as after a click.
    UpdateNameEdit();
}

void CInstallChooseFolderPage::UpdateNameEdit()
{
    MFCUtil::EnableWindow(MFCUtil::GetDlgItem(this, IDC_START_MENU_NAME),
                          Setup::IsChecked(this, IDC_CREATE_START_MENU));
}

bool CInstallChooseFolderPage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    // Replaces any folder the app already held, and must come before UpdateData(false), which puts
    // it in the box.
    App().installFolder = CSetupEngine::GetDefaultInstallFolder();
    UpdateData(false);
    return true;
}

std::int64_t CInstallChooseFolderPage::SpaceRequired()
{
    return Setup::GetLocalRoot().GetInstallSize(true) + Setup::GetDownloadableRoot().GetInstallSize(true);
}

bool CInstallChooseFolderPage::OnSetActive()
{
    SetPageText(Util::String::Format(
        "Please select the directory in which you wish to install the software. %s of free space is required.\n\n"
        "Click Start when you are ready to begin installation.",
        Util::FormatByteSize(static_cast<unsigned long long>(SpaceRequired()), 1).c_str()));
    MFCUtil::HideWindow(MFCUtil::GetDlgItem(this, IDC_ALL_USERS), App().writeRegistryBlocks);
    // The page's text asks for Start: its Next button says so and begins the installation.
    SetNextText("&Start");
    return CWizardPage::OnSetActive();
}

bool CInstallChooseFolderPage::OnKillActive()
{
    // The button belongs to the sheet and serves the other pages too, so its usual label is put
    // back.
    SetNextText("&Next >");
    return CWizardPage::OnKillActive();
}

bool CInstallChooseFolderPage::OnCommand(int id)
{
    if (id == IDC_BROWSE) {
        OnBrowse();
        return true;
    }
    if (id == IDC_CREATE_START_MENU) {
        UpdateNameEdit();
        return true;
    }
    return CWizardPage::OnCommand(id);
}

void CInstallChooseFolderPage::OnFolderChanged()
{
    // The app must hold the new text first, since the state of Cancel is taken from installFolder.
    UpdateData(true);
    // With an empty folder the sheet's Cancel is greyed, as the folder must be given.
    if (GetSheet())
        MFCUtil::EnableWindow(MFCUtil::GetDlgItem(GetSheet(), MFCUtil::IDCANCEL), !App().installFolder.empty());
}

// Climbs one level at a time until a directory is found. If only /opt exists, /opt/a/b becomes
// /opt/a and then /opt; a missing /x becomes / because a slash at position 0 is kept. A name
// without a slash that is no directory gives an empty result, and so does an empty path.
Util::FileName CInstallChooseFolderPage::NearestExistingFolder(const Util::FileName& folder)
{
    Util::FileName candidate = folder;
    while (!candidate.empty() && !candidate.IsDirectory()) {
        const size_t slash = candidate.find_last_of('/');
        if (slash == Util::String::npos)
            return {};
        candidate = Util::FileName(slash == 0 ? Util::String("/") : Util::String(candidate.substr(0, slash)));
    }
    return candidate;
}

void CInstallChooseFolderPage::OnBrowse()
{
    UpdateData(true);
    CSetupApp& app = App();
    // Made absolute before the climb, which cuts at slashes and would find nothing for a bare name
    // that does not exist yet. The absolute path stays in the box even when the user cancels the
    // dialog.
    app.installFolder = app.installFolder.GetFullPath();
    const Util::String chosen = Setup::BrowseForFolder(this, NearestExistingFolder(app.installFolder));
    if (!chosen.empty())
        app.installFolder = chosen;
    UpdateData(false);
}

// The order matters. The name is judged before the disk is asked, and leftovers are cleared only
// after folder, space and menu entry have passed, so a refused folder sees no more than the
// short-lived write test. The question about a folder in use comes last, because leftovers would
// otherwise count as the user's files.
bool CInstallChooseFolderPage::CheckFolder()
{
    CSetupApp& app = App();
    UpdateData(true);
    // As typed, and then as its full path (which would read a "\\" as a "/"):
    // a refused folder stays in the box as the user gave it.
    const auto refuses = [this](const Util::String& folder) {
        const Util::String fault = CSetupEngine::InstallFolderNameFault(folder);
        if (!fault.empty())
            Ask(this,
                Util::String::Format("The folder %s cannot be used as an installation folder: %s", folder.c_str(),
                                     fault.c_str()),
                invalidFolderCaption, MFCUtil::MB_OK | MFCUtil::MB_ICONSTOP);
        return !fault.empty();
    };
    if (refuses(app.installFolder))
        return false;
    app.installFolder = app.installFolder.GetFullPath();
    UpdateData(false);
    // A reference, so it follows app.installFolder when UpdateData(true) below reads the box
    // again. The box has just been given the full path, so that reading brings back the folder
    // that was checked and not the text as first typed.
    const WinUtil::CFileName& folder = app.installFolder;
    if (refuses(folder))
        return false;

    if (!CSetupEngine::IsUsableInstallFolder(folder) || folder.find('"') != Util::String::npos) {
        Ask(this, Util::String::Format("The folder %s cannot be used as an installation folder.", folder.c_str()),
            invalidFolderCaption, MFCUtil::MB_OK | MFCUtil::MB_ICONSTOP);
        return false;
    }
    const std::uint64_t freeSpace = folder.GetFreeSpace();
    // All bits set stands for free space that could not be read. It has to be caught before the
    // comparison: as a number it is 18446744073709551615 and would satisfy any requirement.
    if (freeSpace == ~std::uint64_t(0)) {
        Ask(this, notAccessibleText, invalidFolderCaption, MFCUtil::MB_OK | MFCUtil::MB_ICONSTOP);
        return false;
    }
    // A negative sum is raised to 0 first; -1 cast to unsigned would become the largest value and
    // refuse the folder for lack of space. Exactly enough space passes.
    const auto required = static_cast<std::uint64_t>(std::max<std::int64_t>(SpaceRequired(), 0));
    if (required > freeSpace) {
        Ask(this,
            Util::String::Format("There is insufficient space in the selected location (%s required, %s available).\n"
                                 "Please free some disk space or select a different installation location and try "
                                 "again.",
                                 Util::FormatByteSize(required, 1).c_str(), Util::FormatByteSize(freeSpace, 1).c_str()),
            nullptr, MFCUtil::MB_OK | MFCUtil::MB_ICONSTOP);
        return false;
    }
    if (folder.IsDirectory() && !CanCreateIn(folder)) {
        Ask(this, Util::String::Format("Cannot create files in folder %s.", folder.c_str()), nullptr,
            MFCUtil::MB_OK | MFCUtil::MB_ICONSTOP);
        return false;
    }
    UpdateData(true);
    if (!WinUtil::CFileName(app.startMenuName).IsValidName()) {
        Ask(this, "The application menu entry name is not valid.", nullptr, MFCUtil::MB_OK);
        return false;
    }
    if (Setup::IsChecked(this, IDC_CREATE_START_MENU)) {
        // Both places are looked at whatever the all users box says, yet the question comes at
        // most once: after OK the loop ends. The second button, Cancel, is the default, so a stray
        // Enter overwrites nothing.
        for (bool allUsers : {false, true}) {
            if (app.GetStartMenuFolder(allUsers).IsDirectory()) {
                if (Ask(this,
                        Util::String::Format("The application menu entry \"%s\" already exists.\nIf you continue the "
                                             "existing application menu entry will be overwritten.",
                                             app.startMenuName.c_str()),
                        "Application Menu", MFCUtil::MB_OKCANCEL | MFCUtil::MB_ICONEXCLAMATION | MFCUtil::MB_DEFBUTTON2) ==
                    MFCUtil::IDCANCEL)
                    return false;
                break;
            }
        }
    }
    // What a setup killed while installing here left is setup's own partial
    // files, not the user's: they are cleared rather than asked about.
    if (folder.IsDirectory())
        Platform::RemoveStaleTemporariesBelow(folder.c_str());
    // A link named as the folder is installed into through it: what the
    // folder it leads to holds is what the question is about.
    const auto holdsAnything = [&folder] {
        char reached[PATH_MAX];
        // A folder that does not exist or cannot be resolved counts as empty, so nothing is asked.
        return folder.IsDirectory() && realpath(folder.c_str(), reached) && Util::FileName(reached).HasMatches();
    };
    // Retry looks into the folder afresh, so emptying it ends the loop without another question.
    // Ignore accepts it as it is; Abort, or any other answer, returns to the page.
    while (holdsAnything()) {
        const int answer = Ask(this,
                               Util::String::Format("%s\nis not empty. If you wish to install the software in this "
                                                    "location anyway, click Ignore.\nIf not, please remove the files "
                                                    "and click Retry or click Abort to choose another installation "
                                                    "location.",
                                                    folder.c_str()),
                               nullptr, MFCUtil::MB_ABORTRETRYIGNORE | MFCUtil::MB_ICONEXCLAMATION);
        if (answer == MFCUtil::IDIGNORE)
            break;
        if (answer != MFCUtil::IDRETRY)
            return false;
    }
    return true;
}

int CInstallChooseFolderPage::OnWizardNext()
{
    // The result -1 keeps the wizard on this page. startAtOnce is set only once the check has
    // passed, so a refused folder does not ask for a start.
    if (!CheckFolder())
        return -1;
    App().startAtOnce = true;
    return CWizardPage::OnWizardNext();
}

#include "moc_FolderPage.cpp"
