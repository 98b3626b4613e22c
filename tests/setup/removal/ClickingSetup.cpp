// setup itself, with a user's hand on its wizard: the end-to-end tests put it
// in place of an installed setup and start it as the desktop starts that one.
// It is setup's own application (start, wizard, removal, end and exit status);
// only its wizard is answered: each progress page is started and waited for,
// then Next, until Finish is pressed (with no program ticked to start). Every
// other question gets its default answer (the offscreen platform answers
// unattended). What the user reads is written on standard output: each
// progress page's lines once its run has ended, and the last page's text.
//
// Setup runs only with administrative rights; in the test's sandbox an ordinary
// user stands in for root.

#include "foundation/WinUtil.h"
#include "platform/AdministrativeRights.h"
#include "setup/app/SetupApp.h"
#include "setup/wizard/FinishPage.h"
#include "setup/wizard/ProgressPages.h"
#include "setup/wizard/SetupSheet.h"
#include "setup/wizard/WizardPage.h"
#include "uiframework/app/WindowlessStart.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/status/ScrollableStatic.h"
#include "uiframework/status/StatusListBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>

ORVANE_WINDOWED_PROGRAM();

namespace {

// Runs the events until state holds; false when it still does not after
// a generous while.
bool WaitFor(const std::function<bool()>& state)
{
    const QDeadlineTimer deadline(std::chrono::minutes(5));
    QTimer wake;
    wake.start(50);
    while (!state()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void Say(const QString& text)
{
    std::fputs((MFCUtil::WithoutPathJoiners(text).toStdString() + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void SayLines(CProgressPage& page)
{
    if (const MFCUtil::CScrollableStatic* pane = page.GetDialog()->GetStatusPane()) {
        const MFCUtil::CStatusListBox& list = pane->GetStatusList();
        for (int line = 0; line < list.GetLineCount(); ++line)
            Say(QString::fromStdString(list.GetLineText(line)));
    }
}

void ClickThrough(QWidget* window)
{
    auto* sheet = dynamic_cast<CSetupSheet*>(window);
    if (!sheet)
        return;
    while (sheet->isVisible()) {
        MFCUtil::CPropertyPageBase* page = sheet->GetActivePage();
        if (auto* finish = dynamic_cast<CFinishPage*>(page)) {
            Say(MFCUtil::WindowText(MFCUtil::GetDlgItem(finish, Setup::IDC_PAGE_TEXT)));
            // The installed programs are left unstarted.
            for (QCheckBox* box : finish->GetRunBoxes())
                box->setChecked(false);
            sheet->PressButton(MFCUtil::PSBTN_FINISH);
            return;
        }
        if (auto* progress = dynamic_cast<CProgressPage*>(page)) {
            CProgressPage::CProgressDialog& run = *progress->GetDialog();
            if (!run.IsRunning() && !run.HasWorker())
                run.Start(0);
            // A run without errors goes on to the next page by itself.
            if (!WaitFor([&] { return !run.IsRunning() && !run.HasWorker(); })) {
                std::fprintf(stderr, "the wizard's run does not end\n");
                return;
            }
            SayLines(*progress);
            if (sheet->GetActivePage() != page)
                continue;
            // A run that leaves only Finish (a check that found nothing or
            // did not finish) ends the wizard there.
            if (QPushButton* onward = sheet->GetWizardButton(MFCUtil::ID_WIZFINISH); onward && !onward->isHidden()) {
                sheet->PressButton(MFCUtil::PSBTN_FINISH);
                return;
            }
        }
        sheet->PressButton(MFCUtil::PSBTN_NEXT);
        if (sheet->GetActivePage() == page) {
            std::fprintf(stderr, "the wizard does not go on from its page\n");
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const Platform::ScopedAdministrativeRights administrator(true);
    // As setup's own start does: what no one answers is said on standard error.
    MFCUtil::TellUnattendedMessagesOnStandardError();
    CSetupApp app(argc, argv);
    MFCUtil::CResponder::Instance().SetHook([](const MFCUtil::Question& question) -> std::optional<MFCUtil::Answer> {
        if (question.dialogClass != &CSetupSheet::staticMetaObject)
            return std::nullopt;
        MFCUtil::Answer answer;
        answer.result = MFCUtil::IDOK;
        answer.fill = ClickThrough;
        return answer;
    });
    return app.Run();
}
