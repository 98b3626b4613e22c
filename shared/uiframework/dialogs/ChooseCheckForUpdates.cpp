/*
 * Asks how updates are to be checked for and leaves the answer in two public members. OnInitDialog
 * ticks the suggested choices, and OK leads through CDialogBase::OnOK and UpdateData to
 * DoDataExchange, which reads the buttons into automatic and checkNow. Cancelling a modal run
 * skips that step, so both members keep their earlier values, false in a new dialog.
 */
#include "uiframework/dialogs/ChooseCheckForUpdates.h"

#include "uiframework/core/StandardIds.h"
#include "uiframework/app/StringTable.h"
#include "uiframework/core/WindowUtil.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace MFCUtil {

namespace {

// A missing control, or one that is not a button, counts as not ticked.
bool IsTicked(const QWidget* dialog, int id)
{
    const auto* button = qobject_cast<const QAbstractButton*>(GetDlgItem(dialog, id));
    return button && button->isChecked();
}

}  // namespace

CChooseCheckForUpdates::CChooseCheckForUpdates(QWidget* parent) : CDialogBase(IDD, parent)
{
    AddStrings({
        {IDC_AUTOMATIC, "Automatically check for updates when the Configuration Program is launched, if an Internet "
                        "connection is present."},
        {IDC_ON_REQUEST, "Check for updates when requested from the Help menu."},
        {IDC_CHECK_NOW, "Perform a check for updates when the dialog is closed."},
    });
    setWindowTitle(QStringLiteral("Check for Updates"));
    auto* icon = new QLabel(this);
    icon->setFixedSize(32, 32);
    SetControlId(icon, IDC_BANNER_INFO);
    auto* intro = new QLabel(QStringLiteral("If you are connected to the Internet, the program can contact the Orvane "
                                            "web site to check for updates."),
                             this);
    intro->setWordWrap(true);
    auto* automaticButton =
        new QRadioButton(QStringLiteral("Check for updates &automatically when program is launched (recommended)"), this);
    SetControlId(automaticButton, IDC_AUTOMATIC);
    // Radio buttons with the same parent exclude each other by default, so no button group is
    // needed.
    auto* onRequest = new QRadioButton(QStringLiteral("Check for updates only when &requested"), this);
    SetControlId(onRequest, IDC_ON_REQUEST);
    auto* checkNowBox = new QCheckBox(QStringLiteral("Check &now"), this);
    SetControlId(checkNowBox, IDC_CHECK_NOW);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    SetControlId(ok, IDOK);

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(intro, 0, 1);
    layout->addWidget(automaticButton, 1, 1);
    layout->addWidget(onRequest, 2, 1);
    layout->addWidget(checkNowBox, 3, 1);
    layout->addWidget(ok, 4, 1, Qt::AlignRight);
}

bool CChooseCheckForUpdates::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    // The ticks are set here because DoDataExchange loads nothing into the controls. setChecked
    // does not emit clicked, so OnCommand does not run for them.
    for (int id : {IDC_AUTOMATIC, IDC_CHECK_NOW}) {
        if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(this, id)))
            button->setChecked(true);
    }
    // With the focus on OK, Space or Enter accepts the ticked choices at once.
    if (QWidget* ok = GetDlgItem(this, IDOK))
        ok->setFocus();
    return false;
}

void CChooseCheckForUpdates::DoDataExchange(CDataExchange* exchange)
{
    // Only the saving direction does anything; the base OnInitDialog also calls this to load, when
    // the members hold no choice yet.
    if (!exchange->saveAndValidate)
        return;
    automatic = IsTicked(this, IDC_AUTOMATIC);
    const QWidget* checkNowBox = GetDlgItem(this, IDC_CHECK_NOW);
    // A disabled box keeps its tick, so the tick alone is not enough: ticked but disabled gives
    // false.
    checkNow = checkNowBox && checkNowBox->isEnabled() && IsTicked(this, IDC_CHECK_NOW);
}

bool CChooseCheckForUpdates::OnCommand(int id)
{
    if (id == IDC_ON_REQUEST) {
        // Disabling the box is enough to make checkNow false on OK, although its tick stays
        // visible.
        EnableWindow(GetDlgItem(this, IDC_CHECK_NOW), false);
        return true;
    }
    // Answered here so that the id does not go on to the general command handlers.
    if (id == IDC_AUTOMATIC)
        return true;
    return CDialogBase::OnCommand(id);
}

}  // namespace MFCUtil

#include "moc_ChooseCheckForUpdates.cpp"
