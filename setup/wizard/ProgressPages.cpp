/*
 * Runs setup's long work inside a wizard page: an embedded dialog does the work on its worker
 * thread and hands its callbacks to the page that owns it. Activating the page resets the dialog,
 * then either starts the run at once or waits for Start. While the work runs, Back, Next and
 * Cancel are greyed; completion frees them and, after a run without trouble, presses Next. The
 * installation page adds the component list, the wait for open programs and the choice between
 * removing and installing. It stores the outcome in the application object before the base
 * completion step, which may already move the wizard on.
 */
#include "setup/wizard/ProgressPages.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "setup/app/SetupApp.h"
#include "setup/engine/InstallInfo.h"
#include "setup/wizard/DownloadSizeRequests.h"
#include "uiframework/app/SingleInstance.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/status/ScrollableStatic.h"
#include "uiframework/status/StatusListBox.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

#include <unistd.h>

namespace {

enum : int { LEVEL_INFORMATION = 0, LEVEL_PLAIN = 3 };

// The second button is Cancel, so a stray Enter gives up the run instead of retrying.
constexpr unsigned runningQuestionStyle =
    MFCUtil::MB_RETRYCANCEL | MFCUtil::MB_DEFBUTTON2 | MFCUtil::MB_ICONQUESTION;

// Whether some process runs program (compared by the resolved path of its
// executable). Processes we may not look at are passed over.
bool AnyProcessRuns(const std::filesystem::path& program)
{
    std::error_code error;
    // A program that does not exist cannot be resolved; the error code turns that into a plain
    // "not running" instead of an exception.
    const std::filesystem::path wanted = std::filesystem::canonical(program, error);
    if (error)
        return false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Process folders carry a number as their name: "1234" is looked at, "self" and "meminfo"
        // are skipped.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code ignored;
        // The exe link names the resolved file, hence the canonical path on the other side. A link
        // that cannot be read yields an empty path, which never equals wanted.
        if (std::filesystem::read_symlink(entry.path() / "exe", ignored) == wanted)
            return true;
    }
    return false;
}

}  // namespace

CProgressPage::CProgressDialog::CProgressDialog(CProgressPage& page, const char* operationName)
    : MFCUtil::CAsyncOpDialog(IDD, &page, operationName), page(page)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pane = new QLabel(this);
    MFCUtil::SetControlId(pane, IDC_STATUS_PANE);
    pane->setMinimumSize(MFCUtil::DialogUnitsToPixelsX(240), MFCUtil::DialogUnitsToPixelsY(100));
    // The stretch of 1 gives the pane all spare height; Start keeps its own height at the lower
    // right.
    layout->addWidget(pane, 1);
    auto* start = new QPushButton(QStringLiteral("&Start"), this);
    MFCUtil::SetControlId(start, IDC_START);
    layout->addWidget(start, 0, Qt::AlignRight);
}

Util::String CProgressPage::CProgressDialog::GetPrompt()
{
    return page.GetPrompt();
}

// Called on the worker thread, so a page's Run must keep off the widgets; the installation page
// asks its questions through the current stream instead.
void CProgressPage::CProgressDialog::Run()
{
    page.Run();
}

// The page's turn comes after the dialog's own controls are set. The call is virtual, so the
// installation page also learns here that a run begins.
void CProgressPage::CProgressDialog::EnableControls(bool running, bool clearStatus)
{
    CAsyncOpDialog::EnableControls(running, clearStatus);
    page.EnableNavigation(running);
}

// The base goes first so that the closing line is already in the status list when the page reads
// it; ErrorLines relies on this by leaving that line out.
void CProgressPage::CProgressDialog::OnFinished()
{
    CAsyncOpDialog::OnFinished();
    page.OnRunComplete();
}

CProgressPage::CProgressPage(MFCUtil::CPropertySheetBase* sheet, int templateId, const char* caption)
    : CWizardPage(sheet, templateId, caption)
{
    // Only reserves the grid cell. The dialog needs OperationName, which is virtual: called from
    // this constructor it would give the base's empty name, so the dialog is made in OnInitDialog.
    auto* placeholder = new QWidget(this);
    MFCUtil::SetControlId(placeholder, IDC_PLACEHOLDER);
    Grid()->addWidget(placeholder, 1, 1, 1, 2);
    Grid()->setRowStretch(1, 1);
}

bool CProgressPage::IsPageApplicable()
{
    return App().mode != CSetupEngine::MODE_REMOVE;
}

bool CProgressPage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    dialog = new CProgressDialog(*this, OperationName());
    dialog->CreateEmbedded();
    // The dialog takes the placeholder's place.
    if (QWidget* placeholder = MFCUtil::GetDlgItem(this, IDC_PLACEHOLDER)) {
        // replaceWidget hands back the layout item of the replaced widget, which the caller owns.
        // Deleting the item leaves the widget alive, so the placeholder is deleted separately.
        delete Grid()->replaceWidget(placeholder, dialog);
        delete placeholder;
    }
    dialog->show();
    dialog->installEventFilter(this);
    if (QPushButton* start = dialog->GetStartButton()) {
        start->setDefault(true);
        start->setFocus();
    }
    complete = false;
    return true;
}

bool CProgressPage::eventFilter(QObject* watched, QEvent* event)
{
    // A key reaches the dialog only when the focused control inside it did not
    // take it. The default mark alone does not do: Start loses it to a button
    // that had the focus.
    if (watched == dialog && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        QPushButton* start = dialog->GetStartButton();
        // Enter on the number pad carries the keypad modifier, which is masked out; Ctrl+Enter or
        // Alt+Enter does not start the run.
        if (enter && !(key->modifiers() & ~Qt::KeypadModifier) && start && start->isVisible() && start->isEnabled() &&
            !dialog->IsRunning()) {
            start->click();
            return true;
        }
    }
    return CWizardPage::eventFilter(watched, event);
}

// Start is tested with isHidden rather than isVisible, because isVisible is also false while a
// parent is not yet shown.
bool CProgressPage::OnSetActive()
{
    const bool result = CWizardPage::OnSetActive();
    // Goes through the dialog's override, so EnableNavigation(false) runs as well and Cancel is
    // usable again.
    dialog->EnableControls(false, true);
    if (MFCUtil::CScrollableStatic* pane = dialog->GetStatusPane())
        pane->GetStatusList().Clear();
    CSetupApp& app = App();
    if (app.startAtOnce) {
        // The request is used up before the run starts: coming back to this page later waits for
        // Start unless another page asks again.
        app.startAtOnce = false;
        dialog->Start(0);
    } else {
        dialog->SetShowPrompt(true);
        // The page waits for Start: Enter presses it (Next is greyed until
        // the operation has run).
        if (QPushButton* start = dialog->GetStartButton(); start && !start->isHidden() && start->isEnabled())
            start->setFocus();
    }
    return result;
}

// When the dialog turns idle with worst level 0, Back and Next are left alone: either nothing has
// run yet or OnRunComplete follows and sets them. A level above 0 marks the page complete here
// already.
void CProgressPage::EnableNavigation(bool running)
{
    if (GetSheet()) {
        if (running) {
            complete = false;
            MFCUtil::EnableWindow(SheetButton(MFCUtil::ID_WIZBACK), false);
            MFCUtil::EnableWindow(SheetButton(MFCUtil::ID_WIZNEXT), false);
        } else if (dialog && dialog->GetWorstReportLevel() > 0) {
            // Set before the buttons are updated, so that IsPageComplete already answers true.
            complete = true;
            UpdateWizardButtons();
        }
    }
    EnableCancel(!running);
}

void CProgressPage::EnableCancel(bool enable)
{
    if (GetSheet())
        MFCUtil::EnableWindow(MFCUtil::GetDlgItem(GetSheet(), MFCUtil::IDCANCEL), enable);
}

// Until OnInitDialog has made the dialog nothing can be running, so the answer is yes.
bool CProgressPage::OnQueryCancel()
{
    return !(dialog && dialog->IsRunning());
}

// Ends a run in one of two ways. Worst level 0 without a Stop presses Next by itself; a level of 1
// or more, or a Stop, keeps the page open and moves Enter to the onward button.
void CProgressPage::OnRunComplete()
{
    complete = true;
    EnableCancel(true);
    UpdateWizardButtons();
    if (!GetSheet())
        return;
    if (dialog->GetWorstReportLevel() == 0 && !dialog->IsCancelling()) {
        GetSheet()->PressButton(MFCUtil::PSBTN_NEXT);
        return;
    }
    // The page stays to show what went wrong.
    MakeOnwardButtonDefault();
}

void CProgressPage::MakeOnwardButtonDefault()
{
    if (!GetSheet())
        return;
    // Finish is tried before Next, and a button that is missing, hidden or greyed is passed over.
    // The first usable one wins; if neither is usable, Start keeps its default mark.
    for (int id : {MFCUtil::ID_WIZFINISH, MFCUtil::ID_WIZNEXT}) {
        QPushButton* onward = SheetButton(id);
        if (!onward || !onward->isVisible() || !onward->isEnabled())
            continue;
        // Start gives up the mark and the focus, otherwise Enter could repeat the operation just
        // finished.
        if (QPushButton* start = dialog->GetStartButton())
            start->setDefault(false);
        onward->setDefault(true);
        onward->setFocus();
        break;
    }
}

Util::String CProgressPage::GetPrompt()
{
    return {};
}

void CProgressPage::AddLine(const Util::String& text, int level)
{
    if (MFCUtil::CScrollableStatic* pane = dialog->GetStatusPane())
        pane->AddStatus(text.c_str(), level);
}

CInstallProgressPage::CInstallProgressPage(MFCUtil::CPropertySheetBase* sheet)
    : CProgressPage(sheet, IDD, "Installation")
{
    MFCUtil::HideWindow(PageText(), true);
    MFCUtil::HideWindow(MFCUtil::GetDlgItem(this, Setup::IDC_PICTURE), true);
    // The callback makes the list again as sizes arrive. Once a run has begun the flag is false
    // and the answer changes nothing on screen; listing again would clear the run's own lines.
    sizes = std::make_unique<Setup::CDownloadSizeRequests>([this] {
        if (listWaitsForStart)
            ListComponents(true);
    });
}

// Defined here because the header only declares CDownloadSizeRequests, and unique_ptr needs the
// complete type to delete it.
CInstallProgressPage::~CInstallProgressPage() = default;

const char* CInstallProgressPage::OperationName() const
{
    return App().mode == CSetupEngine::MODE_REMOVE ? "Uninstallation" : "Installation";
}

// Walks the tree downwards. A group with everything selected becomes one line with its size; a
// partly selected one gives its bare name and then its children four spaces deeper, so a group at
// indent 4 lists its children at 8. What is not selected gives no line.
std::vector<Util::String> CInstallProgressPage::ComponentLines(const CInstallInfo& record, int indent)
{
    std::vector<Util::String> lines;
    const Util::String margin(static_cast<size_t>(indent), ' ');
    Util::String download;
    if (!record.IsLocal()) {
        const Setup::DownloadSize size = record.GetDownloadSize();
        // The unknown case is tested first and wins over open questions. While some answers are
        // still due, the sum so far is not shown, since it could still change.
        if (!size.bytes)
            download = "(download size unknown)";
        else if (size.toAsk > 0)
            download = "(asking the server for the download size)";
        else
            download = Util::String::Format("(%s download)", Setup::SizeText(size.bytes).c_str());
    }
    if (record.isComponent) {
        if (record.selected)
            lines.push_back(Util::String::Format("%s%s %s", margin.c_str(), record.name.c_str(), download.c_str()));
        return lines;
    }
    if (record.GetFirstChild() && record.AllSelected()) {
        lines.push_back(Util::String::Format("%s%s... %s", margin.c_str(), record.name.c_str(), download.c_str()));
    } else if (record.AnySelected()) {
        lines.push_back(margin + record.name);
        for (const CInstallInfo* child = record.GetFirstChild(); child; child = child->GetNextSibling()) {
            const auto more = ComponentLines(*child, indent + 4);
            lines.insert(lines.end(), more.begin(), more.end());
        }
    }
    return lines;
}

bool CInstallProgressPage::OnSetActive()
{
    CSetupApp& app = App();
    // Read before the base call, which clears the flag when it starts the run.
    const bool startedAtOnce = app.startAtOnce;
    // A Stop waits for the component under way: what the page then says of
    // the installation is what the run did to it.
    GetDialog()->SetCancelTimeout(-1);
    const bool result = CProgressPage::OnSetActive();
    // Must follow the base call, which turns the prompt on when the page waits for Start; the list
    // below takes its place.
    GetDialog()->SetShowPrompt(false);
    if (app.mode == CSetupEngine::MODE_REMOVE) {
        AddLine("The Orvane installation program is ready to remove the Orvane components from your computer. Click "
                "Start when you are ready.",
                LEVEL_INFORMATION);
    } else {
        ListComponents(!startedAtOnce);
    }
    return result;
}

void CInstallProgressPage::ListComponents(bool waitsForStart)
{
    listWaitsForStart = waitsForStart;
    // Only a waiting list is cleared. A run started at once is already under way here and may have
    // written lines of its own.
    if (waitsForStart && GetDialog()->GetStatusPane())
        GetDialog()->GetStatusPane()->GetStatusList().Clear();
    AddLine("The Orvane installation program is ready to update your computer with the following components:",
            LEVEL_INFORMATION);
    for (CInstallInfo* root : {&Setup::GetDownloadableRoot(), &Setup::GetLocalRoot()})
        for (const Util::String& line : ComponentLines(*root, 4))
            AddLine(line, LEVEL_PLAIN);
    // A run started at once gets the list alone, without the invitation to click Start.
    if (!waitsForStart)
        return;
    AddLine("Click Start when you are ready.", LEVEL_PLAIN);
    // A run started at once asks on its worker what it downloads.
    sizes->WantSelected(Setup::GetDownloadableRoot());
}

bool CInstallProgressPage::OnKillActive()
{
    listWaitsForStart = false;
    sizes->Stop();
    return CProgressPage::OnKillActive();
}

void CInstallProgressPage::EnableNavigation(bool running)
{
    // The run reads the records: nothing writes into them meanwhile.
    if (running) {
        // Cleared before Stop, so an answer that still slips in finds the flag false and leaves
        // the list alone.
        listWaitsForStart = false;
        sizes->Stop();
    }
    CProgressPage::EnableNavigation(running);
}

// Run asks through this variable, so replacing it changes what a run waits for.
std::function<bool(int row)> CInstallProgressPage::isProgramRunning = &CInstallProgressPage::IsProgramRunning;

bool CInstallProgressPage::IsProgramRunning(int row)
{
    const MFCUtil::CAppBase::AppInfo& info = MFCUtil::CAppBase::s_appInfo[row];
    if (info.FindRunningInstance())
        return true;
    // The instance marks belong to each user: as root, look for the program itself.
    if (geteuid() != 0 || !info.exeName)
        return false;
    std::string name = info.exeName;
    // "Viewer.exe" becomes "Viewer", the name looked for in the install folder. A name of just
    // ".exe" stays whole, as cutting it would leave nothing.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
        name.resize(name.size() - 4);
    const CSetupApp& app = CSetupApp::Get();
    // With an empty folder the bare name would be resolved against the current directory, so the
    // answer is no without looking.
    return !app.installFolder.empty() && AnyProcessRuns(std::filesystem::path(app.installFolder.c_str()) / name);
}

// Every program must be closed before a file is touched: the loop goes through the whole table
// first, and only then does the removal or installation begin.
void CInstallProgressPage::Run()
{
    for (int row = 0; row < MFCUtil::CAppBase::ROW_COUNT; ++row) {
        // Setup is itself running and would wait for its own end.
        if (row == MFCUtil::CAppBase::ROW_SETUP)
            continue;
        const char* name = MFCUtil::CAppBase::s_appInfo[row].displayName;
        // Retry tests the same program again; the next row comes only once this one is closed.
        while (isProgramRunning(row)) {
            const Util::String question = Util::String::Format(
                "An instance of the Orvane %s is running.\nPlease close the application and click Retry when ready.",
                name);
            const Util::String caption = Util::String::Format("%s Running", name);
            // Whatever the answer, if it is not Retry the exception leaves Run before anything is
            // removed or installed.
            if (Util::GetCurrentStream().Ask(question.c_str(), caption.c_str(), runningQuestionStyle) !=
                MFCUtil::IDRETRY)
                Util::ThrowCancel();
        }
    }
    CSetupApp& app = App();
    if (app.mode == CSetupEngine::MODE_REMOVE) {
        // If the removal throws, the line that turns off saving is not reached and the settings
        // flag keeps its value.
        app.Uninstall();
        // The removal took every setting of the maker's programs, setup's own
        // too: none is written back when setup ends.
        app.saveSettingsOnExit = false;
    } else
        app.InstallAll();
}

std::vector<Util::String> CInstallProgressPage::ErrorLines() const
{
    std::vector<Util::String> errors;
    const MFCUtil::CScrollableStatic* pane = GetDialog()->GetStatusPane();
    if (!pane)
        return errors;
    const MFCUtil::CStatusListBox& list = pane->GetStatusList();
    // An entry is recognised as an error by its icon, compared with the one for level 2. Without
    // such an icon the result is empty.
    const MFCUtil::CIcon* errorIcon = MFCUtil::CStatusListBox::GetLevelIcon(2);
    // The run's own errors, not the line that ends it.
    const Util::String outcome = Util::String::Format("%s failed.", OperationName());
    for (int line = 0; line < list.GetLineCount(); ++line) {
        const MFCUtil::CStatusListBox::Entry& entry = list.GetLine(line);
        if (errorIcon && entry.icon == errorIcon && entry.text != outcome)
            errors.push_back(entry.text);
    }
    return errors;
}

void CInstallProgressPage::OnRunComplete()
{
    CSetupApp& app = App();
    // A Stop counts as level 2 even if no line reported trouble: worst level 0 with a Stop gives
    // worstRunLevel 2 and exit status 1.
    app.runStopped = GetDialog()->IsCancelling();
    // A stopped run did not do what it was asked: it is no success.
    app.worstRunLevel = app.runStopped ? 2 : GetDialog()->GetWorstReportLevel();
    app.runErrors = ErrorLines();
    // Setup's exit status tells a run with errors too, and a removal that
    // leaves something of the installation on the computer.
    if (app.worstRunLevel >= 2)
        app.exitStatus = 1;
    if (app.mode == CSetupEngine::MODE_REMOVE && (!app.leftBehind.empty() || !app.keptForOthers.empty()))
        app.exitStatus = 1;
    // Last, because it may press Next, and what follows should find the outcome already stored.
    CProgressPage::OnRunComplete();
}

#include "moc_ProgressPages.cpp"
