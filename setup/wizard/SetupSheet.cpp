#include "setup/wizard/SetupSheet.h"

#include "setup/wizard/FinishPage.h"
#include "setup/wizard/ProgressPages.h"
#include "setup/wizard/WizardPage.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/app/Menus.h"
#include "uiframework/dialogs/AboutDialog.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLayout>
#include <QMenu>
#include <QStyle>

#include <algorithm>
#include <memory>

CSetupSheet::CSetupSheet(const Util::String& caption)
    : MFCUtil::CPropertySheetBase(caption, nullptr, 0), MFCUtil::CMainDialog(static_cast<MFCUtil::CDialogHelper&>(*this))
{
    setWindowIcon(Setup::ComputerIcon());
    Setup::RegisterMenuImages();
}

CSetupSheet::~CSetupSheet() = default;

bool CSetupSheet::OnInitDialog()
{
    const bool result = CPropertySheetBase::OnInitDialog();
    // Wide enough for the widest page (a choice's line does not wrap).
    int widest = 0;
    for (int index = 0; index < GetPageCount(); ++index)
        widest = std::max(widest, GetPage(index)->layout() ? GetPage(index)->layout()->totalMinimumSize().width() : 0);
    // The sheet's margins around the page area.
    const int frame = 2 * style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    setMinimumWidth(std::max(minimumWidth(), widest + frame));
    if (MFCUtil::CAppBase* app = MFCUtil::CAppBase::GetApp())
        app->SetMainWnd(this);
    // The system menu exists from now on, with setup's own item at its end.
    MFCUtil::LRESULT ignored = 0;
    if (!GetSystemMenu())
        OnMessage(MFCUtil::WM_CREATE, 0, MFCUtil::WindowStyleOf(this), &ignored);
    if (QMenu* menu = GetSystemMenu()) {
        MFCUtil::AppendMenuSeparator(menu);
        MFCUtil::AppendMenuItem(menu, MFCUtil::MF_STRING, IDM_ABOUTBOX, QStringLiteral("&About Setup..."),
                                Setup::IDB_ABOUT_MENU);
    }
    return result;
}

void CSetupSheet::ShowSystemMenu()
{
    RunSystemMenu(QPoint(-1, -1));
}

bool CSetupSheet::OnWndMsg(unsigned message, MFCUtil::WPARAM wParam, MFCUtil::LPARAM lParam, MFCUtil::LRESULT* result)
{
    if (message == MFCUtil::WM_SYSCOMMAND && OnSysCommand(static_cast<unsigned>(wParam)))
        return true;
    return CPropertySheetBase::OnWndMsg(message, wParam, lParam, result);
}

bool CSetupSheet::OnSysCommand(unsigned command)
{
    if ((command & 0xFFF0) == IDM_ABOUTBOX) {
        MFCUtil::CAboutDialog about(this);
        about.DoModal();
        return true;
    }
    return false;
}

void CSetupSheet::contextMenuEvent(QContextMenuEvent* event)
{
    RunSystemMenu(event->globalPos());
    event->accept();
}

void CSetupSheet::OnWizardFinish()
{
    if (auto* finish = dynamic_cast<CFinishPage*>(GetActivePage()))
        finish->OnWizardFinish();
    CPropertySheetBase::OnWizardFinish();
}

void CSetupSheet::reject()
{
    // Closed while a page's work runs: the user is asked, as the page's Stop
    // asks, and the wizard closes once the work has stopped.
    if (auto* progress = dynamic_cast<CProgressPage*>(GetActivePage());
        progress && !progress->OnQueryCancel() && !progress->GetDialog()->RequestCancel())
        return;
    CPropertySheetBase::reject();
}

#include "moc_SetupSheet.cpp"
