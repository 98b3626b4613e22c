/*
 * Runs the update check as a wizard page and decides where the wizard goes from there. OnSetActive
 * starts the check by itself in MODE_CHECK_NOW and otherwise leaves it to the user; Run does the
 * work, and OnRunComplete turns its outcome into an exit status, button states and perhaps a move
 * to the next page. Whether the user may go on without a completed check depends on there being
 * any components, local or downloadable.
 */
#include "setup/wizard/CheckPage.h"

#include "setup/app/SetupApp.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/status/ScrollableStatic.h"

#include <QPushButton>

#include <ctime>

CCheckProgressPage::CCheckProgressPage(MFCUtil::CPropertySheetBase* sheet)
    : CProgressPage(sheet, IDD, "Check for Updates")
{
    MFCUtil::HideWindow(PageText(), true);
    MFCUtil::HideWindow(MFCUtil::GetDlgItem(this, Setup::IDC_PICTURE), true);
}

bool CCheckProgressPage::IsPageApplicable()
{
    return App().mode != CSetupEngine::MODE_REMOVE && App().checkWeb;
}

bool CCheckProgressPage::AnyComponents()
{
    return App().CountLocalComponents() + App().CountDownloadableComponents() > 0;
}

Util::String CCheckProgressPage::GetPrompt()
{
    Util::String prompt;
    // A previous page id of 0 means that no page came before, so this one gives the welcome.
    if (GetSheet() && GetSheet()->GetPrevPageId() == 0)
        prompt = "Welcome to the Orvane installation program. ";
    if (App().CountLocalComponents() > 0)
        prompt += "The installation program can access the Orvane web site to check for available software updates. "
                  "Click Start to perform the check, or click Next to continue using only files available locally.";
    else
        prompt += "The installation program must access the Orvane web site to determine available software updates. "
                  "Click Start to perform the check.";
    return prompt;
}

bool CCheckProgressPage::OnSetActive()
{
    // Taken before the base class call, so the test below uses the value from before it, whatever
    // that call does to the flag.
    const bool startedAtOnce = App().startAtOnce;
    const bool result = CProgressPage::OnSetActive();
    if (App().mode == CSetupEngine::MODE_CHECK_NOW && !GetDialog()->IsRunning())
        GetDialog()->Start(0);
    else if (!startedAtOnce)
        SetComplete(AnyComponents());
    UpdateWizardButtons();
    return result;
}

void CCheckProgressPage::Run()
{
    // The qualified name calls the engine's own version even if the application class overrides
    // it.
    App().CSetupEngine::CheckForUpdates();
}

void CCheckProgressPage::OnRunComplete()
{
    CSetupApp& app = App();
    app.ApplyCarriedSelection();
    // A check stopped before its end compared nothing, as one that failed.
    const bool finished = !GetDialog()->IsCancelling() && GetDialog()->GetWorstReportLevel() < 2;
    // An unfinished check leaves the recorded time as it was.
    if (finished)
        app.WriteLastCheckTime(std::time(nullptr));
    if (app.mode == CSetupEngine::MODE_CHECK_NOW) {
        // The check was what this run was started for: one that did not
        // finish ends it unsuccessfully, whichever button closes the wizard.
        if (!finished && app.exitStatus == 0)
            app.exitStatus = 1;
        // Nothing newer, or no finished check: the page ends the wizard here, with Start disabled
        // and only Finish offered.
        if (!finished || !app.FindNewerDownloadable()) {
            GetDialog()->SetShowPrompt(false);
            if (finished)
                AddLine("No later versions are available; please try again later.", 0);
            if (GetSheet())
                GetSheet()->SetWizardButtons(MFCUtil::PSWIZB_FINISH);
            MFCUtil::EnableWindow(GetDialog()->GetStartButton(), false);
            EnableCancel(true);
            MakeOnwardButtonDefault();
            return;
        }
    } else {
        SetComplete(AnyComponents());
        MFCUtil::EnableWindow(SheetButton(MFCUtil::ID_WIZBACK), true);
    }
    EnableCancel(true);
    UpdateWizardButtons();
    // Report level 1 still counts as finished, so the time is recorded, but the wizard stays on
    // this page; only a check with level 0 and something to choose from moves on by itself.
    if (!finished || GetDialog()->GetWorstReportLevel() > 0 || !AnyComponents() || !GetSheet())
        return;
    GetSheet()->SetActivePage(GetSheet()->GetActiveIndex() + 1);
}

#include "moc_CheckPage.cpp"
