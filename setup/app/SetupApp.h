#pragma once

// CSetupApp: the setup program's application object. Start-up is a row of
// steps (InitInstance calls them in order; tests call them one at a time): the
// command line decides the mode, an existing installation and the manifest fill
// the settings, "Last Check Time" schedules the background check, and the
// wizard runs. Setup ends when the wizard closes.

#include "setup/app/Elevation.h"
#include "setup/engine/SetupEngine.h"
#include "uiframework/app/AppBase.h"

#include <ctime>
#include <functional>
#include <string>
#include <memory>
#include <optional>
#include <vector>

namespace MFCUtil {
class CDialogBase;
class CPropertyPageBase;
class CPropertySheetBase;
}  // namespace MFCUtil

class CSetupApp : public MFCUtil::CAppBase, public CSetupEngine {
    Q_OBJECT
public:
    // The wizard's pages, in the order a mode adds them.
    enum class Page { ChooseCheck, CheckProgress, Welcome, Licence, Status, Folder, InstallProgress, Finish };

    CSetupApp(int& argc, char** argv);
    ~CSetupApp() override;

    static CSetupApp& Get();

    bool InitInstance() override;
    int ExitInstance() override;

    // Carries out the file operations that wait for setup's end or next start;
    // failures are shown, each saying whether it is tried again. False when
    // something did not finish.
    static bool RunWaitingFileOperations();

    // Start-up steps.
    // The running program's own path.
    void SetOwnProgram();
    // Brings a running setup forward; true when there is one, starting or
    // with its window (this one ends).
    bool ActivateRunningInstance() const;
    // The switches setup takes, each taken out of the argument list; the
    // first mode switch decides (-1: none given) and the others stay.
    struct Switches {
        int mode = -1;
        std::optional<Util::String> basePath, localFolder, manifest, selection;
        bool listNotNamed = false;
    };
    static Switches TakeSwitches();
    // Takes the mode switches given after the one that decided.
    static void TakeLosingModeSwitches();
    // Mode, update-area base path, "-w" folder and "-l" manifest from the switches.
    void ReadCommandLine();
    // For the arguments left over once the switches are taken: -1 when there
    // are none (or a list meant for "-l" that ChooseManifest tells); else the
    // usage is printed and the answer is the exit status (0 for "--help"
    // alone, on standard output; 2 on standard error after naming what was
    // not understood).
    static int UsageStatus(const std::vector<std::string>& rest, bool listNotNamed);
    // Before the application is made, which needs a display: "--help" and a
    // command line not understood are answered here, with or without one.
    // Answers the exit status, or -1 when the command line is understood.
    static int CommandLineStatus(int argc, char** argv);
    // True when the switches read left nothing over but mode switches that
    // lost to the first (or a list meant for "-l" that ChooseManifest tells).
    // Otherwise the usage is printed (on standard output for "--help" alone,
    // with exit status 0; on standard error after naming what was not
    // understood, with 2) and setup ends.
    bool CommandLineUnderstood();
    // True when no "-w" folder was given or it is a folder; otherwise the
    // user is told why it cannot be opened.
    bool ChooseLocalFolder();
    // True when this setup goes on: it has the rights, or it only checks for
    // updates (which needs none). Otherwise the rights are asked for by
    // starting setup again elevated (Elevate), and this one ends.
    bool CheckRights();
    // Before installing after a check that ran as the user: true with the
    // rights; otherwise setup starts again elevated to check and install (with
    // the components the user ticked, "-select=key,key"), the wizard ends, and
    // the answer is false.
    bool MayChangeInstallation(MFCUtil::CDialogBase* wizard);
    // After the elevated setup's check: the components ticked as the user had
    // ticked them before the elevation (once; nothing without "-select=").
    void ApplyCarriedSelection();
    // Runs setup with arguments (folders made absolute) through pkexec and
    // waits; true when the elevated setup ran. When pkexec is missing, refuses
    // or has no agent to ask, the user is told what to run instead.
    bool Elevate(const std::vector<std::string>& arguments);
    // The local manifest's path: "-l" (a file, or a release folder holding
    // "components.xml") or "components.xml" located beside setup.
    // false when the list named on the command line cannot be opened (said, and the name dropped)
    bool ChooseManifest();
    // User and company when no installation gave them.
    void FindCompanyAndUser();
    // Removal without an Uninstall entry works on setup's own folder when it
    // holds an installation record, else on the default installation folder
    // when that holds one (an install ended part-way); else nothing is
    // installed and the install folder stays empty.
    void UseOwnFolderForRemoval();
    // Loads the local manifest (install, remove and maintenance modes); false
    // when it could not be read (the user is told why).
    bool LoadLocalManifest();
    // The pages this mode adds to the wizard.
    std::vector<Page> PagesForMode() const;
    // "Last Check Time": when an update check last finished (0 for never).
    // Only a check that finished writes it, so that one that failed is tried
    // again at the next start.
    std::time_t ReadLastCheckTime() const;
    void WriteLastCheckTime(std::time_t now) const;
    // The hidden check: true when the wizard should show (something newer is
    // there and the user wants to see it). It asks nothing when the update
    // server cannot be reached; a check that failed ends the run
    // unsuccessfully.
    bool HiddenCheckWantsWizard(std::time_t lastCheck);

    // "%4d-%d-%d %d:%d:%d" as local time; 0 when unreadable or out of range.
    static std::time_t ParseLastCheckTime(const Util::String& text);
    static Util::String FormatLastCheckTime(std::time_t time);
    // The full name (from passwd) of the user who ran setup: under sudo or
    // pkexec the invoking user, not root. Empty when unknown.
    static Util::String InvokingUserName();

    // The page object of a page; null for a page this build does not have.
    static std::unique_ptr<MFCUtil::CPropertyPageBase> MakePage(Page page, MFCUtil::CPropertySheetBase* sheet);
    static void AddPages(MFCUtil::CPropertySheetBase& sheet, const std::vector<Page>& pages);
    // Runs the wizard with the pages; answers how it ended.
    int RunWizard(const std::vector<Page>& pages);

    // The arguments setup was started with, and how an elevated command is run
    // (started and waited for; its exit code, -1 when it could not start).
    std::vector<std::string> startArguments;
    std::function<int(const std::vector<std::string>&)> runElevated;
    // Starts the command and waits: its exit code, -1 when it could not start.
    static int RunAndWait(const std::vector<std::string>& command);
    // What sudo can do for this user, for the advice when pkexec cannot help.
    std::function<Setup::SudoUse()> findSudoUse;
    // The program's exit status: non-zero when nothing was done for want of
    // rights, when a run reported errors or file operations did not finish at
    // the end, or the elevated setup's own.
    bool listNotNamed = false;  // "-l" was given without a list after it
    int exitStatus = 0;
    bool handedOver = false;    // an elevated setup ran in this one's place

    // The components ticked before an elevation, carried by "-select=".
    static constexpr const char* selectionSwitch = "select=";
    std::vector<std::string> carriedSelection;
    bool selectionCarried = false;

    // The worst report level of the last installation or removal (2 errors,
    // 1 warnings, 0 neither): the finish page tells a failed run as such, with
    // the errors the run reported.
    int worstRunLevel = 0;
    std::vector<Util::String> runErrors;
    // Whether the user stopped the last installation or removal before its end.
    bool runStopped = false;

    // The text of the remote check's question.
    static constexpr const char* newVersionsText =
        "New versions of Orvane components are available for download.\nDo you wish to view the details?";
    static constexpr const char* newVersionsCaption = "New Versions";
    static constexpr const char* rightsText =
        "The Orvane components may only be changed by a user with administrative privilege.\nPlease retry logged "
        "in as, or using the access rights of, a different user.";
    static constexpr const char* lastCheckValue = "Last Check Time";
    // Each command on a line of its own, which the box never breaks.
    static constexpr const char* noManifestText =
        "No component list (components.xml) was found beside setup, so only the update server can offer "
        "components.\nTo install from this computer, make a release folder in the source folder with\n\n"
        "    ./scripts/package\n\nand start setup with \"-l\" and that folder, for example:\n\n"
        "    setup -l build/release";
    static constexpr const char* usageText =
        "Usage: setup [-u | -c | -h] [-l LIST] [-w FOLDER] [-d AREA]\n"
        "Installs, updates, repairs and removes the Orvane software; without a switch\n"
        "it installs, or repairs and updates an installation it finds.\n"
        "\n"
        "  -u         remove the installation\n"
        "  -c         check the update server for newer components now\n"
        "  -h         check in the background; ask only when something is newer\n"
        "  -l LIST    read that component list (a file, or a release folder with\n"
        "             its components.xml)\n"
        "  -w FOLDER  take the downloadable components from FOLDER instead of the\n"
        "             update server\n"
        "  -d AREA    the update area on the update server (default: download)\n"
        "  --help     show this text\n"
        "\n"
        "Exit status: 0 when setup did what it was asked, 1 when it did not, 2 when\n"
        "the command line was not understood.\n";
    static constexpr const char* nothingInstalledText =
        "No Orvane software is installed on this computer, so nothing was removed.";
    static constexpr const char* anotherRunningText =
        "Another setup is running: its window has been brought to the front, and this one has done nothing.\n";
    static constexpr const char* listNotNamedText =
        "No component list follows \"-l\": give the list or its release folder after it.";
};
