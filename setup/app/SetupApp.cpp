#include "setup/app/SetupApp.h"

#include "foundation/ErrorText.h"
#include "foundation/Exception.h"
#include "foundation/RegistryKey.h"
#include "foundation/RestartOperations.h"
#include "foundation/Stream.h"
#include "foundation/TimeStamp.h"
#include "platform/AdministrativeRights.h"
#include "platform/Folders.h"
#include "platform/InvokingUser.h"
#include "platform/Process.h"
#include "platform/PendingFileOperations.h"
#include "setup/app/Elevation.h"
#include "setup/engine/InstallInfo.h"
#include "setup/net/InetUtils.h"
#include "setup/wizard/CheckPage.h"
#include "setup/wizard/FinishPage.h"
#include "setup/wizard/FolderPage.h"
#include "setup/wizard/ProgressPages.h"
#include "setup/wizard/SetupSheet.h"
#include "setup/wizard/StatusPage.h"
#include "setup/wizard/SimplePages.h"
#include "setup/wizard/StartWindow.h"
#include "uiframework/app/SingleInstance.h"
#include "uiframework/app/WindowlessStart.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/dialogs/DialogBase.h"
#include "uiframework/dialogs/MessageBox.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QApplication>
#include <QCursor>
#include <QUrl>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

namespace {

constexpr const char* webManifestName = "components.xml";
constexpr const char* ownerKey = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr unsigned newVersionsStyle = MFCUtil::MB_YESNO | MFCUtil::MB_ICONINFORMATION | 0x1000;  // system-modal
// Only No may be remembered: bit n set keeps answer n from being remembered.
constexpr unsigned rememberOnlyNo = 1u << MFCUtil::IDYES;

// The warnings and errors of work done behind the start window, kept to be
// shown once it is done: its thread has no window to show them in.
class KeptReports : public Util::Stream {
public:
    bool IsOpen() const override { return true; }
    void WriteAt(std::uint64_t, const void*, std::size_t) override {}
    void Report(const char* text, int level) override
    {
        if (level == LEVEL_WARNING || level == LEVEL_ERROR)
            texts.push_back(text);
    }
    std::vector<Util::String> texts;
};

// Setup's own per-user settings.
Util::String SettingsKeyName()
{
    return Util::String::Format("Software\\Orvane\\%s", MFCUtil::CAppBase::GetAppName().c_str());
}

}  // namespace

CSetupApp::CSetupApp(int& argc, char** argv) : MFCUtil::CAppBase(argc, argv, ROW_SETUP)
{
    downloadClient = &Setup::GetInetDownloadClient();
    programStarter = &Setup::GetProcessStarter();
    for (int i = 1; i < argc; ++i)
        startArguments.emplace_back(argv[i]);
    runElevated = &CSetupApp::RunAndWait;
    findSudoUse = [] { return Setup::FindSudoUse(); };
}

CSetupApp::~CSetupApp() = default;

int CSetupApp::RunAndWait(const std::vector<std::string>& command)
{
    const pid_t process = Platform::StartProcess(command);
    return process > 0 ? Platform::WaitForProcess(process) : -1;
}

CSetupApp& CSetupApp::Get()
{
    return *static_cast<CSetupApp*>(GetApp());
}

void CSetupApp::SetOwnProgram()
{
    ownProgram = Util::FileName(QCoreApplication::applicationFilePath().toStdString());
}

bool CSetupApp::ActivateRunningInstance() const
{
    if (const auto running = GetAppInfo().FindRunningInstance()) {
        running->Activate();
        return true;
    }
    return AnotherInstanceHeldTheMark();
}

CSetupApp::Switches CSetupApp::TakeSwitches()
{
    // "-l /srv/list.xml", "-w /mirror": a path, whatever its first word.
    MFCUtil::JoinPathSwitches(Setup::pathSwitches);
    Switches found;
    if (MFCUtil::FindSwitch("u", nullptr, true))
        found.mode = MODE_REMOVE;
    else if (MFCUtil::FindSwitch("h", nullptr, false))
        found.mode = MODE_HIDDEN_CHECK;
    else if (MFCUtil::FindSwitch("c", nullptr, false))
        found.mode = MODE_CHECK_NOW;

    Util::String value;
    if (MFCUtil::FindSwitch("d", &value, true))
        found.basePath = value + "/";
    value.clear();
    if (MFCUtil::FindSwitch("w", &value, true))
        found.localFolder = value;
    value.clear();
    if (MFCUtil::FindSwitch("l", &value, true)) {
        found.manifest = value;
        // "-l" last, or before another switch.
        found.listNotNamed = value.empty();
    }
    value.clear();
    if (MFCUtil::FindSwitch(selectionSwitch, &value, true))
        found.selection = value;
    return found;
}

void CSetupApp::TakeLosingModeSwitches()
{
    // The first mode switch found won; the others given are known all the same.
    while (MFCUtil::FindSwitch("u", nullptr, true) || MFCUtil::FindSwitch("h", nullptr, false) ||
           MFCUtil::FindSwitch("c", nullptr, false)) {
    }
}

void CSetupApp::ReadCommandLine()
{
    const Switches found = TakeSwitches();
    mode = found.mode >= 0 ? found.mode : installFolder.empty() ? MODE_INSTALL : MODE_MAINTENANCE;
    if (found.basePath)
        basePath = *found.basePath;
    if (found.localFolder)
        localFolder = *found.localFolder;
    if (found.manifest) {
        manifest = *found.manifest;
        listNotNamed = found.listNotNamed;
    }
    if (found.selection) {
        carriedSelection.clear();
        std::istringstream keys(*found.selection);
        for (std::string key; std::getline(keys, key, ',');)
            carriedSelection.push_back(QByteArray::fromPercentEncoding(QByteArray::fromStdString(key)).toStdString());
        selectionCarried = true;
    }
}

void CSetupApp::ApplyCarriedSelection()
{
    if (!selectionCarried)
        return;
    selectionCarried = false;
    for (CInstallInfo* root : {&Setup::GetLocalRoot(), &Setup::GetDownloadableRoot()}) {
        Setup::ForEachRecord(*root, [this](CInstallInfo& record) {
            if (record.isComponent)
                record.selected = std::find(carriedSelection.begin(), carriedSelection.end(), record.GetKey()) !=
                                  carriedSelection.end();
        });
    }
}

bool CSetupApp::CheckRights()
{
    // The update check needs no rights: the rights are asked for once there is
    // something to install.
    if (Platform::HasAdministrativeRights() || mode == MODE_HIDDEN_CHECK || mode == MODE_CHECK_NOW)
        return true;
    Elevate(startArguments);
    return false;
}

bool CSetupApp::MayChangeInstallation(MFCUtil::CDialogBase* wizard)
{
    if (Platform::HasAdministrativeRights())
        return true;
    // The check ran as the user; the elevated setup checks again and installs.
    std::vector<std::string> arguments = {"-c"};
    for (const std::string& argument : startArguments) {
        if (argument != "-h" && argument != "/h" && argument != "-c" && argument != "/c" &&
            argument.compare(1, std::strlen(selectionSwitch), selectionSwitch) != 0)
            arguments.push_back(argument);
    }
    // The user's ticks go along: the elevated setup checks again and ticks the
    // same. Keys are percent-encoded, so that a "," in one does not split it.
    std::string chosen;
    for (CInstallInfo* root : {&Setup::GetLocalRoot(), &Setup::GetDownloadableRoot()}) {
        Setup::ForEachRecord(*root, [&chosen](CInstallInfo& record) {
            if (record.isComponent && record.selected)
                chosen += (chosen.empty() ? "" : ",") +
                          QUrl::toPercentEncoding(QString::fromStdString(record.GetKey())).toStdString();
        });
    }
    arguments.push_back(std::string("-") + selectionSwitch + chosen);
    if (wizard)
        wizard->hide();
    const bool elevated = Elevate(arguments);
    if (wizard) {
        if (elevated)
            wizard->EndDialog(MFCUtil::IDCANCEL);
        else
            wizard->show();
    }
    return false;
}

bool CSetupApp::Elevate(const std::vector<std::string>& arguments)
{
    const std::string program = ownProgram.empty() ? Platform::ProgramFile().string() : std::string(ownProgram);
    std::error_code noFolder;
    const std::vector<std::string> absolute =
        Setup::AbsoluteArguments(arguments, std::filesystem::current_path(noFolder));
    const int code = runElevated(Setup::ElevationCommand(program, absolute, Setup::PolicyNamesProgram(program),
                                                         Platform::CurrentEnvironment()));
    // Nothing was done here: this setup ends unsuccessfully unless the
    // elevated one ran, whose result is this one's.
    const bool nothingDone = code < 0 || code == Setup::elevationRefused || code == Setup::elevationDismissed;
    exitStatus = nothingDone ? 1 : code;
    handedOver = !nothingDone;
    // The elevated setup did the work and kept (or, removing, deleted) the
    // settings: this one writes none back over them.
    if (!nothingDone)
        saveSettingsOnExit = false;
    if (code == Setup::elevationDismissed)
        return false;
    if (code < 0 || code == Setup::elevationRefused) {
        const Util::String advice = Setup::ElevationAdvice(program, absolute, findSudoUse());
        const Util::String why = code < 0 ? "No program was found to ask for it from here." : "";
        MFCUtil::ShowMessageBox(MFCUtil::ShownText(Util::String(rightsText) + "\n" + why + "\n" + advice), QString(),
                                MFCUtil::MB_OK | MFCUtil::MB_ICONERROR);
        return false;
    }
    return true;
}

int CSetupApp::UsageStatus(const std::vector<std::string>& rest, bool listNotNamed)
{
    // "-l" without its list: ChooseManifest says so.
    if (rest.empty() || listNotNamed)
        return -1;
    if (rest == std::vector<std::string>{"--help"}) {
        std::fputs(usageText, stdout);
        return 0;
    }
    for (const std::string& argument : rest)
        std::fprintf(stderr, "unknown option %s\n", argument.c_str());
    std::fputs(usageText, stderr);
    return 2;
}

bool CSetupApp::CommandLineUnderstood()
{
    TakeLosingModeSwitches();
    const int status = UsageStatus(MFCUtil::RemainingArguments(), listNotNamed);
    if (status < 0)
        return true;
    exitStatus = status;
    return false;
}

int CSetupApp::CommandLineStatus(int argc, char** argv)
{
    // The same lookups as a run with the application, on a copy of the
    // arguments.
    std::vector<char*> arguments(argv, argv + argc);
    arguments.push_back(nullptr);
    int count = argc;
    MFCUtil::SetProgramArguments(&count, arguments.data());
    MFCUtil::FindSwitch("qqq", nullptr, true);
    MFCUtil::FindSwitch("nocheck", nullptr, false);
    const Switches found = TakeSwitches();
    TakeLosingModeSwitches();
    const int status = UsageStatus(MFCUtil::RemainingArguments(), found.listNotNamed);
    MFCUtil::SetProgramArguments(nullptr, nullptr);
    return status;
}

bool CSetupApp::ChooseLocalFolder()
{
    if (localFolder.empty())
        return true;
    localFolder = localFolder.GetFullPath();
    struct stat status;
    const int error = stat(localFolder.c_str(), &status) != 0 ? errno : S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
    if (error == 0)
        return true;
    MFCUtil::ShowMessageBox(
        MFCUtil::ShownText(Util::String::Format("Cannot open \"%s\":\n%s", localFolder.c_str(),
                                                Util::GetWin32ErrorText(error).c_str())),
        QString(), MFCUtil::MB_OK | MFCUtil::MB_ICONWARNING);
    return false;
}

bool CSetupApp::ChooseManifest()
{
    if (listNotNamed) {
        MFCUtil::ShowMessageBox(MFCUtil::ShownText(listNotNamedText), QString(),
                                MFCUtil::MB_OK | MFCUtil::MB_ICONWARNING);
        listNotNamed = false;
        return false;
    }
    if (manifest.empty()) {
        manifest = LocateFile(webManifestName);
        // Without a list beside it setup can only ask the update server: say
        // where a list comes from.
        if (mode == MODE_INSTALL && !manifest.Exists())
            MFCUtil::ShowMessageBox(MFCUtil::ShownText(noManifestText), QString(),
                                    MFCUtil::MB_OK | MFCUtil::MB_ICONWARNING);
        return true;
    }
    manifest = manifest.GetFullPath();
    // A release folder stands for the manifest in it.
    if (manifest.IsDirectory())
        manifest = Util::FileName(manifest, webManifestName);
    struct stat status;
    if (stat(manifest.c_str(), &status) != 0) {
        // Why it cannot be opened: missing, a link loop, a folder on the way
        // that is none.
        const Util::String reason = Util::GetWin32ErrorText(errno);
        MFCUtil::ShowMessageBox(
            MFCUtil::ShownText(Util::String::Format("Cannot open \"%s\"", manifest.c_str()) +
                               (reason.empty() ? Util::String() : ":\n" + reason)),
            QString(), MFCUtil::MB_OK | MFCUtil::MB_ICONWARNING);
        manifest.clear();
        return false;
    }
    return true;
}

Util::String CSetupApp::InvokingUserName()
{
    // Root logged in as itself is named as root.
    const auto account = Platform::CurrentIdentitySource().Account(Platform::InvokingUser().value_or(getuid()));
    if (!account)
        return {};
    // The full name from the comment; the login name otherwise.
    return account->fullName.empty() ? Util::String(account->login) : Util::String(account->fullName);
}

void CSetupApp::FindCompanyAndUser()
{
    if (company.empty() || user.empty()) {
        const auto key = WinUtil::CRegistryKey::OpenExisting(HKEY_LOCAL_MACHINE, ownerKey);
        if (key.IsOpen()) {
            if (company.empty())
                company = key.ReadString("RegisteredOrganization");
            if (user.empty())
                user = key.ReadString("RegisteredOwner");
        }
    }
    if (user.empty())
        user = InvokingUserName();
}

void CSetupApp::UseOwnFolderForRemoval()
{
    if (mode != MODE_REMOVE || !installFolder.empty())
        return;
    // No installation is registered (an install ended part-way, before it
    // wrote its entry): only a folder that holds an installation record is
    // one, the folder this setup belongs to or the one an installation goes
    // to by default. A setup started from elsewhere is not the installation.
    for (const Util::FileName& folder : {ownProgram.GetDirectory(), GetDefaultInstallFolder()}) {
        if (IsRealDirectory(folder) && !FindManifest(folder).empty()) {
            installFolder = folder;
            return;
        }
    }
}

bool CSetupApp::LoadLocalManifest()
{
    if (mode != MODE_INSTALL && mode != MODE_REMOVE && mode != MODE_MAINTENANCE)
        return true;
    if (manifest.empty() || !manifest.Exists())
        return true;
    bool loaded = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    KeptReports reports;
    try {
        Setup::CStartWindow::RunBehind([this, &reports] {
            const Util::PushCurrentStream keep(reports);
            LoadManifest(manifest, true);
        });
        loaded = true;
    } catch (const Util::Exception& exception) {
        MFCUtil::ShowMessageBox(MFCUtil::ShownText(Util::String::Format("Failed to load information from %s:\n%s",
                                                                        manifest.c_str(), exception.what())),
                                QString(), MFCUtil::MB_OK | MFCUtil::MB_ICONWARNING);
    } catch (...) {
        MFCUtil::ShowMessageBox(
            MFCUtil::ShownText(Util::String::Format("Failed to load information from %s", manifest.c_str())),
            QString(), MFCUtil::MB_OK | MFCUtil::MB_ICONWARNING);
    }
    QApplication::restoreOverrideCursor();
    for (const Util::String& text : reports.texts)
        MFCUtil::ShowMessageBox(MFCUtil::ShownText(text), QString(), MFCUtil::MB_OK | MFCUtil::MB_ICONWARNING);
    return loaded;
}

std::vector<CSetupApp::Page> CSetupApp::PagesForMode() const
{
    std::vector<Page> pages;
    switch (mode) {
    case MODE_MAINTENANCE:
        pages.push_back(Page::Welcome);
        [[fallthrough]];
    case MODE_INSTALL:
        if (checkWeb && CountLocalComponents() > 0)
            pages.push_back(Page::ChooseCheck);
        if (checkWeb)
            pages.push_back(Page::CheckProgress);
        if (!licenceText.empty())
            pages.push_back(Page::Licence);
        pages.insert(pages.end(), {Page::Status, Page::Folder, Page::InstallProgress, Page::Finish});
        break;
    case MODE_REMOVE:
        pages = {Page::InstallProgress, Page::Finish};
        break;
    case MODE_HIDDEN_CHECK:
        pages = {Page::Status, Page::InstallProgress, Page::Finish};
        break;
    case MODE_CHECK_NOW:
        pages = {Page::CheckProgress, Page::Status, Page::InstallProgress, Page::Finish};
        break;
    default:
        break;
    }
    // A check with nothing installed offers a first installation: its folder
    // is chosen as an installation's is.
    if ((mode == MODE_HIDDEN_CHECK || mode == MODE_CHECK_NOW) && installFolder.empty())
        pages.insert(std::find(pages.begin(), pages.end(), Page::InstallProgress), Page::Folder);
    return pages;
}

std::time_t CSetupApp::ParseLastCheckTime(const Util::String& text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (std::sscanf(text.c_str(), "%4d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) < 3)
        return 0;
    // Fields out of range count as never checked, not as a normalised date.
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 60)
        return 0;
    const Util::TimeStamp stamp(year, month, day, hour, minute, second);
    // A day past the month's end (31 April) would move into the next month.
    if (!stamp.IsValid() || stamp.Format("%Y-%m-%d") != Util::String::Format("%04d-%02d-%02d", year, month, day))
        return 0;
    return static_cast<std::time_t>(stamp.GetSeconds());
}

Util::String CSetupApp::FormatLastCheckTime(std::time_t time)
{
    return Util::TimeStamp::FromSeconds(time).Format("%Y-%m-%d %H:%M");
}

std::time_t CSetupApp::ReadLastCheckTime() const
{
    const auto key = WinUtil::CRegistryKey::OpenExisting(HKEY_CURRENT_USER, SettingsKeyName());
    return key.IsOpen() ? ParseLastCheckTime(key.ReadString(lastCheckValue)) : 0;
}

void CSetupApp::WriteLastCheckTime(std::time_t now) const
{
    WinUtil::CRegistryKey key(HKEY_CURRENT_USER, SettingsKeyName());
    if (key.IsOpen())
        key.WriteString(lastCheckValue, FormatLastCheckTime(now));
}

bool CSetupApp::HiddenCheckWantsWizard(std::time_t lastCheck)
{
    const std::time_t modified =
        downloadClient ? downloadClient->GetLastModified(updateHost, basePath + webManifestName) : 0;
    // A time the server did not give (or could not: it was not reached)
    // proves nothing: the check runs.
    if (modified != 0 && modified < lastCheck)
        return false;
    try {
        // In the background nothing is asked but whether to see what is newer.
        CSetupEngine::CheckForUpdates(false);
    } catch (...) {
        exitStatus = 1;
        return false;
    }
    WriteLastCheckTime(std::time(nullptr));
    if (!FindNewerDownloadable())
        return false;
    return MFCUtil::MessageBoxNoRemind(newVersionsText, newVersionsCaption, newVersionsStyle, rememberOnlyNo) !=
           MFCUtil::IDNO;
}

std::unique_ptr<MFCUtil::CPropertyPageBase> CSetupApp::MakePage(Page page, MFCUtil::CPropertySheetBase* sheet)
{
    switch (page) {
    case Page::Welcome: return std::make_unique<CWelcomePage>(sheet);
    case Page::ChooseCheck: return std::make_unique<CChooseCheckPage>(sheet);
    case Page::Licence: return std::make_unique<CLicencePage>(sheet);
    case Page::Folder: return std::make_unique<CInstallChooseFolderPage>(sheet);
    case Page::CheckProgress: return std::make_unique<CCheckProgressPage>(sheet);
    case Page::Status: return std::make_unique<CStatusPage>(sheet);
    case Page::InstallProgress: return std::make_unique<CInstallProgressPage>(sheet);
    case Page::Finish: return std::make_unique<CFinishPage>(sheet);
    default: return nullptr;
    }
}

void CSetupApp::AddPages(MFCUtil::CPropertySheetBase& sheet, const std::vector<Page>& pages)
{
    for (Page page : pages) {
        if (auto made = MakePage(page, &sheet))
            sheet.AddPage(made.release());
    }
}

int CSetupApp::RunWizard(const std::vector<Page>& pages)
{
    CSetupSheet sheet("");
    sheet.SetWizardMode();
    AddPages(sheet, pages);
    if (sheet.GetPageCount() == 0)
        return MFCUtil::IDCANCEL;
    return sheet.DoModal();
}

bool CSetupApp::RunWaitingFileOperations()
{
    std::vector<std::string> failures;
    Platform::RunPendingFileOperations([&failures](const std::string& line) { failures.push_back(line); });
    if (failures.empty())
        return true;
    // Each line says whether its operation is tried again or was dropped.
    Util::String text = "Setup could not finish replacing or deleting these files:";
    for (const std::string& line : failures)
        text += "\n" + line;
    MFCUtil::ShowMessageBox(MFCUtil::ShownText(text), QString(), MFCUtil::MB_OK | MFCUtil::MB_ICONWARNING);
    return false;
}

bool CSetupApp::InitInstance()
{
    RunWaitingFileOperations();
    if (!CAppBase::InitInstance())
        return false;
    SetOwnProgram();
    FindInstallation();
    ReadCommandLine();
    if (!CommandLineUnderstood())
        return false;
    // The running setup is brought forward; what this one was asked to do is
    // not done, and a script that started it learns so.
    if (ActivateRunningInstance()) {
        std::fputs(anotherRunningText, stderr);
        exitStatus = 1;
        return false;
    }
    // Rights are tested once the mode is known: the hidden check ends silently.
    if (!CheckRights())
        return false;
    // A window at once, before the reading that may take a while; the hidden
    // check shows nothing unless it finds something.
    std::unique_ptr<Setup::CStartWindow> starting;
    if (mode != MODE_HIDDEN_CHECK) {
        starting = std::make_unique<Setup::CStartWindow>();
        starting->ShowPainted();
    }
    // A list or folder named on the command line that cannot be opened or
    // read ends a run no one attends: what it was told to do cannot be done.
    // Attended, the user was told and may still go on; the run did not do
    // what its command line asked all the same.
    const bool unattended = MFCUtil::CResponder::Instance().IsUnattended();
    if (!ChooseManifest() || !ChooseLocalFolder()) {
        exitStatus = 1;
        if (unattended)
            return false;
    }
    FindCompanyAndUser();
    UseOwnFolderForRemoval();
    if (mode == MODE_REMOVE && installFolder.empty()) {
        MFCUtil::ShowMessageBox(MFCUtil::ShownText(nothingInstalledText), QString(),
                                MFCUtil::MB_OK | MFCUtil::MB_ICONINFORMATION);
        exitStatus = 1;
        return false;
    }
    if (!LoadLocalManifest()) {
        exitStatus = 1;
        if (unattended)
            return false;
    }
    const std::vector<Page> pages = PagesForMode();
    if (mode == MODE_HIDDEN_CHECK && !HiddenCheckWantsWizard(ReadLastCheckTime()))
        return false;
    starting.reset();
    // A wizard cancelled (or, unattended, never shown) did nothing; a wizard
    // that handed over to an elevated setup ends with that setup's status.
    if (RunWizard(pages) == MFCUtil::IDCANCEL && !handedOver && exitStatus == 0)
        exitStatus = 1;
    return false;
}

int CSetupApp::ExitInstance()
{
    const int code = CAppBase::ExitInstance();
    // What did not finish is not a success.
    if (!RunWaitingFileOperations() && exitStatus == 0)
        exitStatus = 1;
    return code != 0 ? code : exitStatus;
}

#include "moc_SetupApp.cpp"
