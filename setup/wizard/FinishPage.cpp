/*
 * Builds the wizard's closing page, words the outcome from what the run recorded in CSetupApp, and
 * carries out the user's last choices. Activation picks the text and decides which controls show:
 * the restart choice when a restart is needed, otherwise, after an installation, the run boxes and
 * the Explore button. Finish then reads the boxes back by control number, so both steps must
 * number the components alike, and both go through ForEachComponent for that. Programs and the
 * folder view are started as the user who ran setup.
 */
#include "setup/wizard/FinishPage.h"

#include "foundation/SystemInformation.h"
#include "platform/PathPlace.h"
#include "platform/ProcessAsUser.h"
#include "setup/app/SetupApp.h"
#include "setup/engine/InstallInfo.h"
#include "setup/wizard/SimplePages.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* noCheckSwitch = "-nocheck";

Util::String Resolved(const Util::String& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? Util::String(resolved) : Util::String();
}

// Starts the command in the install folder as the user who ran setup; a
// failure is reported as the program runner reports it.
void StartForUser(const std::vector<std::string>& command, const Util::String& folder)
{
    // Returns without a word: the page offers neither run boxes nor Explore when no invoking user
    // is known, so there is nothing to report.
    if (!Platform::InvokingUser())
        return;
    if (!Platform::StartForInvokingUser(command, folder))
        MFCUtil::ShowMessageBox(MFCUtil::ShownText(Util::String::Format("Failed to invoke %s.\n%s",
                                                                        command.front().c_str(), std::strerror(errno))),
                                QString(), MFCUtil::MB_OK | MFCUtil::MB_ICONERROR);
}

// The text and the list, cut when long: the previous page has it whole.
Util::String WithList(Util::String text, const std::vector<Util::String>& names)
{
    // With 10 names, eight are listed and the last line says "and 2 more"; with exactly 8 there is
    // no such line.
    constexpr std::size_t shown = 8;
    for (std::size_t i = 0; i < names.size() && i < shown; ++i)
        text += "\n" + names[i];
    if (names.size() > shown)
        text += Util::String::Format("\nand %zu more", names.size() - shown);
    return text;
}

// What went wrong, as the previous page listed it: the finish page has no Back.
Util::String WithErrors(Util::String text, const CSetupApp& app)
{
    return WithList(text, app.runErrors);
}

// Empty when no folder is kept for others, so callers append it without a test. The inner list is
// closed before the second heading is added, so each list is cut at its own eight names.
Util::String FoldersKeptText(const CSetupApp& app)
{
    if (app.keptForOthers.empty())
        return {};
    return WithList(WithList("\n\nThese folders stay because other programs keep files in them; a later removal "
                             "takes them once they are empty:",
                             app.keptForOthers) +
                        "\nSetup's note of them stays for that, with the folders that hold it:",
                    app.setupNoteKept);
}

// The order of the cases matters: a stopped run has its own text, then comes a removal with
// nothing to report, then one without an installation record. What remains is split by whether the
// software itself went. OnSetActive uses this for failed removals as well as for good ones.
Util::String RemovalText(const CSetupApp& app)
{
    if (app.runStopped)
        return app.StoppedRemovalText();
    const std::vector<Util::String>& leftBehind = app.leftBehind;
    const bool failed = app.worstRunLevel >= 2;
    if (!failed && leftBehind.empty() && app.keptForOthers.empty())
        return "The components have been successfully removed from your computer.";
    if (app.recordMissing)
        return WithList(Util::String::Format("The components' menu entries and settings have been removed from your "
                                             "computer, but no installation record was found in %s, so none of "
                                             "the files there were removed: setup cannot tell its own from others. "
                                             "These stay; remove them yourself if you no longer need them:",
                                             app.installFolder.c_str()),
                        leftBehind) +
               FoldersKeptText(app);
    // Every file setup installed went: what stays is not the software.
    if (app.softwareRemoved || !failed) {
        // A failed run comes here too when softwareRemoved is set, so errors that did not keep the
        // software in place are not told as an incomplete removal.
        Util::String text = "The components have been removed from your computer.";
        // When the install folder is the one thing left, a sentence names it, as a list with that
        // single entry would say that the folder stays in itself.
        if (leftBehind.size() == 1 && leftBehind.front() == app.installFolder)
            text = Util::String::Format(
                "The components have been removed from your computer, but their folder %s stays; remove it "
                "yourself.",
                app.installFolder.c_str());
        else if (!leftBehind.empty())
            text = WithList(Util::String::Format("The components have been removed from your computer. These stay "
                                                 "in %s because setup did not install them, or did not install "
                                                 "what they hold; remove them yourself if you no longer need them:",
                                                 app.installFolder.c_str()),
                            leftBehind);
        return text + FoldersKeptText(app);
    }
    Util::String text = WithErrors("The removal did not complete: some components could not be removed:", app) +
                        "\nRun setup again to remove them.";
    if (!leftBehind.empty())
        text = WithList(text + "\n\nThese stay on your computer:", leftBehind);
    return text + FoldersKeptText(app);
}

// installationChanged decides whether the user reads that something was put on the computer. A
// stopped run is told apart first, so its text lists no errors even if some were recorded.
Util::String FailedInstallationText(const CSetupApp& app)
{
    if (app.runStopped)
        return app.installationChanged
                   ? Util::String("The installation was stopped before it finished; the components installed "
                                  "before the stop stay.\nRun setup again to complete the installation.")
                   : Util::String("The installation was stopped before it changed anything on your computer.\nRun "
                                  "setup again when you wish to install.");
    if (!app.installationChanged)
        return WithErrors("The installation did not complete, and nothing on your computer was changed:", app) +
               "\nRun setup again when you wish to try once more.";
    return WithErrors("The installation did not complete: some components could not be installed:", app) +
           "\nRun setup again to repair the installation.";
}

// Whether every component the run installed was there before: the run updated them.
// Every component the run put in place was there before in an older version.
// A repair, which puts a component in place again at the version it had, is
// told as an installation.
bool UpdatedOnly()
{
    // A single selected component that is new or had the same version makes the answer false:
    // updating one from 1 to 2 while adding another reads as installed. With nothing selected, any
    // stays false and so does the answer.
    bool any = false;
    bool allOlder = true;
    for (CInstallInfo* root : {&Setup::GetLocalRoot(), &Setup::GetDownloadableRoot()}) {
        Setup::ForEachRecord(*root, [&](CInstallInfo& record) {
            if (record.isComponent && record.selected) {
                any = true;
                allOlder = allOlder && record.IsInstalled() && record.version > record.installedVersion;
            }
        });
    }
    return any && allOlder;
}

}  // namespace

CFinishPage::CFinishPage(MFCUtil::CPropertySheetBase* sheet) : CWizardPage(sheet, IDD, "Finish")
{
    // The template takes the number of the first run box. OnSetActive has to delete it before the
    // boxes are made, or a search for IDC_RUN_FIRST could find it in place of the first
    // component's box.
    runTemplate = new QCheckBox(QStringLiteral("Run the software"), this);
    MFCUtil::SetControlId(runTemplate, IDC_RUN_FIRST);
    runColumn = new QVBoxLayout;
    // The program's icon beside the restart question; run boxes never show with it.
    QLabel* restartIcon = Setup::MakeSharpPicture(this, [](qreal ratio) {
        return Setup::ComputerIcon().pixmap(QSize(32, 32), ratio);
    });
    MFCUtil::SetControlId(restartIcon, IDC_RESTART_ICON);
    MFCUtil::HideWindow(restartIcon, true);
    runColumn->addWidget(restartIcon, 0, Qt::AlignLeft);
    runColumn->addWidget(runTemplate);
    Grid()->addLayout(runColumn, 1, 1, 1, 2);
    auto* now = new QRadioButton(QStringLiteral("Reboot my computer &now"), this);
    MFCUtil::SetControlId(now, IDC_REBOOT_NOW);
    auto* later = new QRadioButton(QStringLiteral("Reboot my computer &later"), this);
    MFCUtil::SetControlId(later, IDC_REBOOT_LATER);
    Grid()->addWidget(now, 2, 1, 1, 2);
    Grid()->addWidget(later, 3, 1, 1, 2);
    auto* explore = new QPushButton(QStringLiteral("&Explore"), this);
    MFCUtil::SetControlId(explore, IDC_EXPLORE);
    Grid()->addWidget(explore, 4, 1, 1, 1, Qt::AlignLeft);
    Grid()->setRowStretch(5, 1);
    // Stays hidden unless OnSetActive tells of an installation that needs no restart and knows the
    // invoking user.
    MFCUtil::HideWindow(explore, true);
}

template <class Visit>
void CFinishPage::ForEachComponent(Visit visit)
{
    // n runs on across both trees and counts components without a run box too. It is the link
    // between a box and its record, so the trees must keep their components and order from
    // AddRunBoxes until OnWizardFinish.
    int n = 0;
    for (CInstallInfo* root : {&Setup::GetLocalRoot(), &Setup::GetDownloadableRoot()}) {
        Setup::ForEachRecord(*root, [&](CInstallInfo& record) {
            if (record.isComponent)
                visit(record, n++);
        });
    }
}

Util::FileName CFinishPage::RunnableProgram(const CInstallInfo& record)
{
    const CSetupApp& app = CSetupApp::Get();
    if (record.program.empty() || app.installFolder.empty())
        return {};
    const Util::FileName candidate(app.installFolder, record.program);
    if (!Platform::LiesBelow(candidate.c_str(), app.installFolder.c_str()))
        return {};
    const Util::String program = Resolved(candidate);
    struct stat info {};
    // A directory can carry execute permission as well, so the test for a regular file is needed
    // beside access.
    if (program.empty() || stat(program.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode) || access(program.c_str(), X_OK) != 0)
        return {};
    return Util::FileName(program);
}

bool CFinishPage::OnSetActive()
{
    const bool result = CWizardPage::OnSetActive();
    CSetupApp& app = App();
    MFCUtil::HideWindow(MFCUtil::GetDlgItem(GetSheet(), MFCUtil::IDCANCEL), true);
    // The template box only gave the boxes their place.
    delete runTemplate;
    runTemplate = nullptr;
    const bool removing = app.mode == CSetupEngine::MODE_REMOVE;
    const bool failed = app.worstRunLevel >= 2;
    Util::String text;
    if (app.restartNeeded) {
        text = Util::String::Format("A reboot is required to complete the %s. You can to do this now  (in which case "
                                    "you should close all applications before clicking Finish) or at a later date.",
                                    removing ? "removal of components" : "installation");
        Setup::SetChecked(this, IDC_REBOOT_NOW, true);
        MFCUtil::HideWindow(MFCUtil::GetDlgItem(this, IDC_RESTART_ICON), false);
    } else {
        MFCUtil::HideWindow(MFCUtil::GetDlgItem(this, IDC_REBOOT_NOW), true);
        MFCUtil::HideWindow(MFCUtil::GetDlgItem(this, IDC_REBOOT_LATER), true);
        if (removing) {
            text = RemovalText(app);
        } else {
            text = Util::String::Format(UpdatedOnly() ? "The components have been successfully updated in\n%s."
                                                      : "The components have been successfully installed in\n%s.",
                                        app.installFolder.c_str());
            // The folder opens for the user who ran setup; a plain root login
            // has none, and gets no button that would do nothing.
            MFCUtil::HideWindow(MFCUtil::GetDlgItem(this, IDC_EXPLORE), !Platform::InvokingUser());
            AddRunBoxes();
        }
    }
    // A run with errors is not reported as a success; the page says what went
    // wrong, what the user can still do, and what a removal leaves.
    if (failed)
        text = removing ? RemovalText(app) : FailedInstallationText(app);
    SetPageText(text);
    GetSheet()->SetWizardButtons(MFCUtil::PSWIZB_FINISH);
    QPushButton* finish = SheetButton(MFCUtil::ID_WIZFINISH);
    if (finish)
        finish->setText(QStringLiteral("&Finish"));
    // The controls shown only now take the keys, or Finish when none shows
    // (the one that had them went with the template).
    MFCUtil::FocusInside(this);
    if (finish && window()->focusWidget() == this)
        finish->setFocus(Qt::OtherFocusReason);
    return result;
}

void CFinishPage::AddRunBoxes()
{
    // Programs start as the user who ran setup: without one known, none start.
    if (!Platform::InvokingUser())
        return;
    ForEachComponent([this](CInstallInfo& record, int n) {
        if (!record.selected || !record.runAfterInstall || RunnableProgram(record).empty())
            return;
        auto* box = new QCheckBox(MFCUtil::ToQString(Util::String::Format("Run the %s", record.name.c_str())), this);
        // The numbers can have gaps: if only the third component can be run, its box is
        // IDC_RUN_FIRST + 2, or 1010, and OnWizardFinish finds it with the same n.
        MFCUtil::SetControlId(box, IDC_RUN_FIRST + n);
        // The list is still empty for the first box alone, so that one starts checked and the
        // others unchecked.
        box->setChecked(runBoxes.empty());
        runColumn->addWidget(box);
        // Qt does not show a child that is added to a page already visible, so without this the
        // box would stay hidden.
        box->show();
        runBoxes.push_back(box);
    });
    AssignMnemonics();
}

bool CFinishPage::OnKillActive()
{
    // Deleting a box also takes it out of the page and its layout. The list must be emptied with
    // them, or it would keep dangling pointers and the next activation would check no box.
    for (QCheckBox* box : runBoxes)
        delete box;
    runBoxes.clear();
    // Cancel belongs to the sheet, so hiding it would otherwise last into other pages.
    MFCUtil::HideWindow(MFCUtil::GetDlgItem(GetSheet(), MFCUtil::IDCANCEL), false);
    return CWizardPage::OnKillActive();
}

bool CFinishPage::OnCommand(int id)
{
    if (id == IDC_EXPLORE) {
        OnExplore();
        return true;
    }
    return CWizardPage::OnCommand(id);
}

void CFinishPage::OnExplore()
{
    const CSetupApp& app = App();
    StartForUser({"xdg-open", app.installFolder}, app.installFolder);
}

// Reads the boxes by number, so it has to run before OnKillActive deletes them. The result is true
// whatever becomes of the starts: StartForUser shows a failure itself and the next program is
// still tried.
bool CFinishPage::OnWizardFinish()
{
    CSetupApp& app = App();
    if (app.mode != CSetupEngine::MODE_REMOVE) {
        ForEachComponent([this, &app](CInstallInfo& record, int n) {
            if (!Setup::IsChecked(this, IDC_RUN_FIRST + n))
                return;
            // Asked again because the file may have gone since the box was made.
            const Util::FileName program = RunnableProgram(record);
            if (!program.empty())
                StartForUser({program, noCheckSwitch}, app.installFolder);
        });
    }
    if (app.restartNeeded && Setup::IsChecked(this, IDC_REBOOT_NOW))
        WinUtil::Reboot("Orvane Installation");
    return true;
}

#include "moc_FinishPage.cpp"
