/*
 * Builds the options sheet and redraws the program after OK. The constructor adds the pages in
 * display order: three fixed ones first, then those that depend on the host's answer or on
 * developer mode.
 */
#include "ui/options/OptionsDialog.h"

#include "ui/options/ColorPage.h"
#include "ui/options/CommPortSettingsPage.h"
#include "ui/options/GeneralOptionsPage.h"
#include "ui/options/OptionsHost.h"
#include "ui/options/OrvaneOptionsPage.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/core/Framework.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"

COptionsDialog::COptionsDialog(int page, QWidget* parent) : CPropertySheetBase("Options", parent, page)
{
    setWindowTitle(QStringLiteral("Options"));
    // The first three pages must stay in the order of the Page values 0 to 2.
    AddPage(new CGeneralOptionsPage(this));
    AddPage(new CCommPortSettingsPage(this));
    AddPage(new CColorPage(this));
    const OptionsHost& host = GetOptionsHost();
    // Three things must hold: a registered factory, a host callback that is set, and a yes from
    // it. The factory may still return null, and then no page is added.
    if (const OptionsPageFactory& preferences = GetRoomCorrectionPreferences();
        preferences && host.canUseRoomCorrection && host.canUseRoomCorrection())
        if (MFCUtil::CPropertyPageBase* roomCorrection = preferences(this))
            AddPage(roomCorrection);
    if (const MFCUtil::CAppBase* app = MFCUtil::CAppBase::GetApp(); app && app->developerMode)
        AddPage(new COrvaneOptionsPage(this));
}

int COptionsDialog::DoModal()
{
    const int result = CPropertySheetBase::DoModal();
    if (result == MFCUtil::IDOK)
        if (QWidget* main = MFCUtil::GetMainWnd())
            MFCUtil::InvalidateTree(main);
    return result;
}

#include "moc_OptionsDialog.cpp"
