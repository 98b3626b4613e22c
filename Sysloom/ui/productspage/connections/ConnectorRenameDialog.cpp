/*
 * Lets the user give one connection either a typed name or a generated one. The constructor lays
 * out the controls, OnInitDialog fills them from the connection, and OnNameChanged keeps the OK
 * button in step with the edit. OnOK picks the name, has it checked, writes it to the connection
 * and marks the document modified.
 */
#include "ui/productspage/connections/ConnectorRenameDialog.h"

#include "model/products/ModelDocument.h"
#include "model/products/Product.h"
#include "model/system/Connection.h"
#include "ui/productspage/connections/ConnectorDialogParts.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace MFCUtil;

CConnectorRenameDialog::CConnectorRenameDialog(CConnection* connection, QWidget* parent)
    : CDialogBase(IDD, parent),
      connection(connection),
      uniqueButton(new QRadioButton(QStringLiteral("Choose a unique name based on the type of the input or output"),
                                    this)),
      specifiedButton(new QRadioButton(QStringLiteral("Use the specified name:"), this)),
      nameEdit(new QLineEdit(this)),
      okButton(new QPushButton(QStringLiteral("OK"), this))
{
    auto* text = new QLabel(QStringLiteral("The input or output name is of no special significance to the "
                                           "Configuration Program. If you wish, you can choose a name  to reflect "
                                           "that used by your product."),
                            this);
    text->setWordWrap(true);
    SetControlId(text, IDC_TEXT);
    SetControlId(uniqueButton, IDC_UNIQUE);
    SetControlId(specifiedButton, IDC_SPECIFIED);
    SetControlId(nameEdit, IDC_NAME);

    auto* nameRow = new QHBoxLayout;
    nameRow->addSpacing(DialogUnitsToPixelsX(10));
    nameRow->addWidget(nameEdit, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(uniqueButton);
    layout->addWidget(specifiedButton);
    layout->addLayout(nameRow);
    layout->addStretch(1);
    layout->addLayout(OkCancelRow(this, okButton));

    connect(nameEdit, &QLineEdit::textChanged, this, [this] { OnNameChanged(); });
}

bool CConnectorRenameDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    specifiedButton->setChecked(true);
    // The limit is set before the text goes in, so a longer stored name is cut to 10 characters in
    // the edit.
    nameEdit->setMaxLength(kMaxConnectorName);
    setWindowTitle(QStringLiteral("Rename %1").arg(connection->IsInput() ? QStringLiteral("Input")
                                                                          : QStringLiteral("Output")));
    AssignMnemonics();
    nameEdit->setText(ToQString(connection->GetName()));
    nameEdit->selectAll();
    nameEdit->setFocus();
    // setText emits textChanged only when the text differs, so for an empty name this direct call
    // is what disables OK.
    OnNameChanged();
    // As in MFC, false reports that the focus has already been placed.
    return false;
}

void CConnectorRenameDialog::OnNameChanged()
{
    okButton->setEnabled(!nameEdit->text().isEmpty());
}

void CConnectorRenameDialog::OnOK()
{
    // A generated name passes the same check as a typed one. On refusal the method returns before
    // anything is written, and the dialog stays open for another try.
    const Util::String name = specifiedButton->isChecked() ? ToLatin1(nameEdit->text()) : connection->MakeUniqueName();
    if (!AcceptConnectorName(this, name))
        return;
    connection->SetName(name);
    // A connection may have no product; then there is no window to refresh, but the rename still
    // counts as a change to the document.
    if (CProduct* product = connection->GetProduct())
        product->RefreshWindow();
    GetModelDocument().SetModifiedFlag();
    CDialogBase::OnOK();
}

#include "moc_ConnectorRenameDialog.cpp"
