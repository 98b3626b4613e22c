/*
 * Shows the general options as check boxes and passes changes to CGeneralOptions at two different
 * times. DoDataExchange loads the boxes, and OnApply writes the update check and repositioning.
 * The hover-help box and the reset button act as soon as OnCommand receives their ids.
 */
#include "ui/options/GeneralOptionsPage.h"

#include "uiframework/app/AppBase.h"
#include "uiframework/controls/TooltipBase.h"
#include "uiframework/core/DataExchange.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace MFCUtil;

namespace {

QCheckBox* MakeCheckBox(QWidget* page, const char* text, int id)
{
    auto* box = new QCheckBox(QString::fromUtf8(text), page);
    SetControlId(box, id);
    return box;
}

}  // namespace

// The options object is bound to the tooltip instance's own switch, so a change made through it
// reaches the live flag without a copy back.
CGeneralOptionsPage::CGeneralOptionsPage(CPropertySheetBase* sheet)
    : CPropertyPageBase(sheet, IDD, "General"),
      options(CTooltipBase::Instance().automaticHoverTips),
      autoCheck(MakeCheckBox(this, "Check for updates when program is launched", IDC_AUTO_CHECK)),
      autoPosition(MakeCheckBox(this, "Reposition windows after showing connections", IDC_AUTO_POSITION)),
      hoverHelp(MakeCheckBox(this, "Display context-sensitive help when your cursor hovers over dialog controls",
                             IDC_HOVER_HELP))
{
    auto* reset = new QPushButton(QStringLiteral("Reset Dialogs"), this);
    SetControlId(reset, IDC_RESET_DIALOGS);
    // Room for the text with the mnemonic the dialog adds, and the margins.
    reset->setMinimumWidth(reset->fontMetrics().horizontalAdvance(QStringLiteral("Reset Dialogs")) +
                           DialogUnitsToPixelsX(14));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(autoCheck);
    layout->addWidget(autoPosition);
    layout->addWidget(hoverHelp);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(reset);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);
    layout->addStretch();
}

bool CGeneralOptionsPage::OnCommand(int id)
{
    // The other two boxes need no case here, as their states are read in OnApply.
    switch (id) {
    case IDC_RESET_DIALOGS:
        OnResetDialogs();
        return true;
    case IDC_HOVER_HELP:
        OnContextHelp();
        return true;
    default:
        return CPropertyPageBase::OnCommand(id);
    }
}

void CGeneralOptionsPage::DoDataExchange(CDataExchange* exchange)
{
    CPropertyPageBase::DoDataExchange(exchange);
    // Leaving the tab keeps the boxes' states on the page; only the sheet's
    // OK writes them into the settings (OnApply). The hover help follows its
    // box at once (OnContextHelp).
    if (exchange->saveAndValidate)
        return;
    if (!settingsRead) {
        // Kept for SaveUpdateCheck to compare with. A stored -1 shows as unchecked, and if the box
        // is still unchecked at OK the -1 stays.
        updateCheckShown = options.IsUpdateCheckOn();
        autoCheck->setChecked(updateCheckShown);
        autoPosition->setChecked(options.IsAutoPositionOn());
        settingsRead = true;
    }
    // Outside the guard because this box mirrors a live switch. OnContextHelp has already stored
    // the user's click there, so reading it again loses nothing.
    hoverHelp->setChecked(options.IsHoverHelpOn());
}

void CGeneralOptionsPage::OnApply()
{
    options.SaveUpdateCheck(autoCheck->isChecked(), updateCheckShown);
    options.SaveAutoPosition(autoPosition->isChecked());
}

// Brings the switch, its saved setting and the tooltip object into line with the box. Hide runs in
// both directions, so a tip already on screen goes away whichever way the box was changed.
void CGeneralOptionsPage::OnContextHelp()
{
    const bool on = hoverHelp->isChecked();
    options.SetHoverHelp(on);
    CTooltipBase& tooltip = CTooltipBase::Instance();
    tooltip.setEnabled(on);
    tooltip.Hide();
}

void CGeneralOptionsPage::OnResetDialogs()
{
    // Takes effect at once and does not wait for the sheet's OK; the message follows the reset to
    // confirm it.
    CGeneralOptions::ResetRememberedAnswers();
    ShowMessageBox(QStringLiteral("Dialog responses reset for current user."), ToQString(CAppBase::GetAppName()),
                   MB_OK | MB_ICONINFORMATION, this);
}

#include "moc_GeneralOptionsPage.cpp"
