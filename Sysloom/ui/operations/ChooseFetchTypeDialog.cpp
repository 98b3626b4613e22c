/*
 * Offers a fetch's choice between the current settings and one stored user type, and turns the
 * answer into a single number. The constructor builds the controls, OnInitDialog fills the list
 * from the directory handed in, and OnOK writes chosenType before the base class ends the dialog.
 * Callers must look at the result of DoModal first, because a cancelled dialog also leaves
 * chosenType at -1.
 */
#include "ui/operations/ChooseFetchTypeDialog.h"

#include "ui/operations/TypeChoiceParts.h"
#include "uiframework/app/Commands.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

using namespace MFCUtil;

CChooseFetchTypeDialog::CChooseFetchTypeDialog(const CTypeable* typeable, int typeInUse, QWidget* parent)
    : CDialogBase(IDD, parent), typeable(typeable), typeInUse(typeInUse), typeList(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Choose Type"));
    auto* text = new QLabel(QStringLiteral("Please select the type you wish to fetch."), this);
    auto* userType = new QRadioButton(QStringLiteral("User  type:"), this);
    SetControlId(userType, IDC_USER_TYPE);
    SetControlId(typeList, IDC_TYPE_LIST);
    typeList->setMinimumContentsLength(16);
    auto* current = new QRadioButton(QStringLiteral("Current settings only"), this);
    SetControlId(current, IDC_CURRENT_SETTINGS);

    auto* layout = new QGridLayout(this);
    layout->addWidget(MakeChoiceIcon(this, IDC_ICON), 0, 0, 3, 1, Qt::AlignTop);
    layout->addWidget(text, 0, 1, 1, 2);
    layout->addWidget(userType, 1, 1);
    layout->addWidget(typeList, 1, 2);
    layout->addWidget(current, 2, 1, 1, 2);
    layout->addLayout(MakeOkCancelRow(this), 3, 0, 1, 3);

    CCommands::Instance().SetUpdateHandler(IDC_TYPE_LIST, this, [this](CCmdUI& state) {
        state.Enable(IsButtonChecked(this, IDC_USER_TYPE) && typeList->count() > 0);
    });
}

bool CChooseFetchTypeDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    // A null typeable counts as no entries: the dialog then opens on the current settings with the
    // user-type button disabled.
    const int entries = typeable ? FillUserTypeCombo(*typeList, *typeable, typeInUse) : 0;
    CheckButton(this, entries > 0 ? IDC_USER_TYPE : IDC_CURRENT_SETTINGS);
    EnableWindow(GetDlgItem(this, IDC_USER_TYPE), entries > 0);
    // Runs last because the list's update handler reads both the checked button and the number of
    // entries.
    UpdateDialogControls();
    return true;
}

void CChooseFetchTypeDialog::OnOK()
{
    chosenType = IsButtonChecked(this, IDC_USER_TYPE) ? SelectedUserType(*typeList) : -1;
    CDialogBase::OnOK();
}

#include "moc_ChooseFetchTypeDialog.cpp"
