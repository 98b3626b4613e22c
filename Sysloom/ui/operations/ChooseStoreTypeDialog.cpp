/*
 * Lets the user pick the target of a store and delivers it as a type number with a name.
 * OnInitDialog derives the possible choices from the product's type directory, and OnOK checks a
 * new name against that directory before it sets chosenType and name. A name already taken keeps
 * the dialog open. The directory is read again in OnOK, so the typeable part must outlive the
 * dialog.
 */
#include "ui/operations/ChooseStoreTypeDialog.h"

#include "ui/operations/TypeChoiceParts.h"
#include "model/products/Typeable.h"
#include "uiframework/app/Commands.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace MFCUtil;

CChooseStoreTypeDialog::CChooseStoreTypeDialog(const CTypeable* typeable, QWidget* parent)
    : CDialogBase(IDD, parent), typeable(typeable), typeList(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Choose Store Location"));
    auto* text = new QLabel(QStringLiteral("Please select where in the product you wish to store."), this);
    auto* existing = new QRadioButton(QStringLiteral("Existing type:"), this);
    SetControlId(existing, IDC_EXISTING_TYPE);
    SetControlId(typeList, IDC_TYPE_LIST);
    typeList->setMinimumContentsLength(16);
    auto* newType = new QRadioButton(QStringLiteral("New type:"), this);
    SetControlId(newType, IDC_NEW_TYPE);
    auto* newName = new QLineEdit(this);
    newName->setMaxLength(maxNameLength);
    SetControlId(newName, IDC_NEW_NAME);
    // The radio buttons beside them say what the list and the field hold.
    typeList->setAccessibleName(QStringLiteral("Existing type"));
    newName->setAccessibleName(QStringLiteral("New type"));
    auto* current = new QRadioButton(QStringLiteral("Current settings only"), this);
    SetControlId(current, IDC_CURRENT_SETTINGS);

    auto* layout = new QGridLayout(this);
    layout->addWidget(MakeChoiceIcon(this, IDC_ICON), 0, 0, 4, 1, Qt::AlignTop);
    layout->addWidget(text, 0, 1, 1, 2);
    layout->addWidget(existing, 1, 1);
    layout->addWidget(typeList, 1, 2);
    layout->addWidget(newType, 2, 1);
    layout->addWidget(newName, 2, 2);
    layout->addWidget(current, 3, 1, 1, 2);
    layout->addLayout(MakeOkCancelRow(this), 4, 0, 1, 3);

    // The list and the name field each follow their own radio button; the list also stays disabled
    // while it has no entries.
    CCommands::Instance().SetUpdateHandler(IDC_TYPE_LIST, this, [this](CCmdUI& state) {
        state.Enable(IsButtonChecked(this, IDC_EXISTING_TYPE) && typeList->count() > 0);
    });
    CCommands::Instance().SetUpdateHandler(IDC_NEW_NAME, this, [this](CCmdUI& state) {
        state.Enable(IsButtonChecked(this, IDC_NEW_TYPE));
    });
}

bool CChooseStoreTypeDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    const int stored = typeable ? typeable->GetStoredCount() : 0;
    const int entries = typeable ? FillUserTypeCombo(*typeList, *typeable, typeable->GetCurrentType()) : 0;
    // With maxUserTypes already stored there is no room: no name is suggested and the new-type
    // button is disabled.
    const bool room = stored < CTypeable::maxUserTypes;
    if (room)
        if (auto* newName = qobject_cast<QLineEdit*>(GetDlgItem(this, IDC_NEW_NAME)))
            newName->setText(ToQString(Util::String::Format("User type %d", stored + 1)));
    // An existing type is preferred when there is one; otherwise the new type is preselected, with
    // its suggested name, such as "User type 1" when nothing is stored.
    CheckButton(this, entries > 0 ? IDC_EXISTING_TYPE : IDC_NEW_TYPE);
    EnableWindow(GetDlgItem(this, IDC_NEW_TYPE), room);
    EnableWindow(GetDlgItem(this, IDC_EXISTING_TYPE), entries > 0);
    UpdateDialogControls();
    return true;
}

void CChooseStoreTypeDialog::DoDataExchange(CDataExchange* exchange)
{
    DDX_Text(exchange, IDC_NEW_NAME, name);
    DDV_MaxChars(exchange, name, maxNameLength);
}

void CChooseStoreTypeDialog::OnOK()
{
    // Brings the name field into name and checks its length; when that fails, the dialog stays
    // open.
    if (!UpdateData(true))
        return;
    const int stored = typeable ? typeable->GetStoredCount() : 0;
    if (IsButtonChecked(this, IDC_NEW_TYPE)) {
        // Stored types are numbered without gaps from firstUserType. With two stored, the loop
        // compares firstUserType and firstUserType + 1, ignoring case. Without a typeable part
        // stored is 0, so the loop never touches the null pointer.
        for (int type = CTypeable::firstUserType; type < CTypeable::firstUserType + stored; ++type) {
            if (name.CompareNoCase(typeable->GetTypeName(type).c_str()) == 0) {
                ShowMessageBox(ShownText(Util::String::Format(
                                   "The type \"%s\" is already in use.\nPlease choose a different name for the new type.",
                                   name.c_str())),
                               QStringLiteral("Type Name in Use"), MB_OK | MB_ICONEXCLAMATION, this);
                return;
            }
        }
        // A new type goes directly behind the stored ones: with two stored it becomes
        // firstUserType + 2.
        chosenType = stored + CTypeable::firstUserType;
    } else {
        // UpdateData has put the new-type field's text into name, so this branch replaces it even
        // when only the current settings were chosen.
        const int selected = SelectedUserType(*typeList);
        chosenType = IsButtonChecked(this, IDC_EXISTING_TYPE) ? selected : -1;
        // The chosen type's own name, without the " [in use]" the list shows.
        name = typeable && selected >= 0 ? typeable->GetTypeName(selected) : Util::String();
    }
    // Ends the dialog directly: another saving exchange would put the field's text back into name.
    EndDialog(IDOK);
}

#include "moc_ChooseStoreTypeDialog.cpp"
