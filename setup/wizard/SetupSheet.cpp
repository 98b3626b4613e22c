#include "setup/wizard/SetupSheet.h"

#include "setup/wizard/FinishPage.h"
#include "setup/wizard/ProgressPages.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/app/Menus.h"
#include "uiframework/dialogs/AboutDialog.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QStyle>

#include <algorithm>
#include <memory>

namespace {

// The about item's picture in the system menu.
constexpr int aboutMenuImage = 20059;

}  // namespace

CSetupSheet::CSetupSheet(const Util::String& caption) : MFCUtil::CPropertySheetBase(caption, nullptr, 0)
{
    setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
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
    return result;
}

int CSetupSheet::ShowSystemMenu()
{
    std::unique_ptr<QMenu> menu(MFCUtil::NewPopupMenu());
    menu->setTitle(QStringLiteral("System"));
    MFCUtil::AppendMenuItem(menu.get(), MFCUtil::MF_STRING, 0xF120, QStringLiteral("&Restore"));
    MFCUtil::AppendMenuItem(menu.get(), MFCUtil::MF_STRING, 0xF060, QStringLiteral("&Close\tAlt+F4"));
    MFCUtil::AppendMenuSeparator(menu.get());
    MFCUtil::AppendMenuItem(menu.get(), MFCUtil::MF_STRING, IDM_ABOUTBOX, QStringLiteral("&About Setup..."),
                            aboutMenuImage);
    const int command = ShowContextMenu(menu.get(), mapToGlobal(QPoint(0, 0)));
    if (command != 0)
        OnSysCommand(static_cast<unsigned>(command));
    return command;
}

bool CSetupSheet::OnSysCommand(unsigned command)
{
    if ((command & 0xFFF0) == IDM_ABOUTBOX) {
        MFCUtil::CAboutDialog about(this);
        about.DoModal();
        return true;
    }
    if (command == 0xF060) {
        reject();
        return true;
    }
    return false;
}

void CSetupSheet::OnWizardFinish()
{
    if (auto* finish = dynamic_cast<CFinishPage*>(GetActivePage()))
        finish->OnWizardFinish();
    CPropertySheetBase::OnWizardFinish();
}

void CSetupSheet::reject()
{
    if (auto* progress = dynamic_cast<CProgressPage*>(GetActivePage()); progress && !progress->OnQueryCancel())
        return;
    CPropertySheetBase::reject();
}

void CSetupSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::AltModifier) {
        ShowSystemMenu();
        return;
    }
    CPropertySheetBase::keyPressEvent(event);
}

void CSetupSheet::contextMenuEvent(QContextMenuEvent* event)
{
    if (childAt(event->pos()) == nullptr || childAt(event->pos()) == GetHeading()) {
        ShowSystemMenu();
        return;
    }
    CPropertySheetBase::contextMenuEvent(event);
}
