/*
 * Asks for a new legend for one source key and stores it when the dialog is confirmed.
 * RenameSourceKey checks the key and runs the dialog, and RenameProductSource does the same for
 * the key of a product. DoDataExchange works in both directions: it fills the edit field when the
 * dialog opens and checks and stores the text on the way back. The OK button follows the text, so
 * an empty legend cannot be confirmed with it.
 */
#include "ui/properties/ProductRenameDialog.h"

#include "model/products/Product.h"
#include "model/products/SourceTable.h"
#include "model/products/SystemState.h"
#include "ui/operations/TypeChoiceParts.h"
#include "ui/properties/LabelEdit.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

using namespace MFCUtil;

CProductRenameDialog::CProductRenameDialog(int key, QWidget* parent)
    : CDialogBase(IDD, parent), key(key), legend(new CLabelEdit(this))
{
    setWindowTitle(tr("Rename Source"));
    auto* icon = new QWidget(this);
    icon->setFixedSize(32, 32);
    SetControlId(icon, IDC_INFO_ICON);
    auto* text = new QLabel(tr("The legend will appear on the front panel of products with soft keys. The name you "
                               "choose may not exceed 5 characters in length, and must contain only alphanumeric, "
                               "space, hyphen (-) and period characters."),
                            this);
    text->setWordWrap(true);
    text->setMinimumWidth(300);
    auto* label = new QLabel(tr("&Legend:"), this);
    label->setBuddy(legend);
    SetControlId(legend, IDC_LEGEND);

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(text, 0, 1, 1, 2);
    layout->addWidget(label, 1, 1);
    layout->addWidget(legend, 1, 2);
    layout->addLayout(MakeOkCancelRow(this), 2, 0, 1, 3);
    layout->setColumnStretch(2, 1);
    connect(legend, &QLineEdit::textChanged, this, &CProductRenameDialog::OnChangeLegend);
}

bool CProductRenameDialog::OnInitDialog()
{
    CDialogBase::OnInitDialog();
    // The button is looked up before the field is filled, because filling it can already call
    // OnChangeLegend.
    ok = qobject_cast<QPushButton*>(GetDlgItem(this, IDOK));
    legend->setFocus();
    UpdateData(false);
    // Selecting has to follow UpdateData, which puts the current legend into the field; typing
    // then replaces it.
    legend->selectAll();
    // Setting an empty text on an empty field emits no textChanged, so the button's state is set
    // here explicitly.
    OnChangeLegend();
    // False tells the framework, as in MFC, that the focus has been set here.
    return false;
}

void CProductRenameDialog::OnChangeLegend()
{
    // The button is null until OnInitDialog has found it.
    if (ok)
        ok->setEnabled(!legend->text().isEmpty());
}

void CProductRenameDialog::DoDataExchange(CDataExchange* exchange)
{
    CDialogBase::DoDataExchange(exchange);
    if (!exchange->saveAndValidate) {
        legend->setText(ToQString(GetPexilKeyLegend(key)));
        return;
    }
    const Util::String text = DDX_Latin1(exchange, IDC_LEGEND, legend->text());
    // An empty text fails at once, without asking IsSourceNameUnique about it.
    if (text.empty() || !IsSourceNameUnique(key, text))
        exchange->Fail();
    SetPexilKeyLegend(key, text);
}

bool RenameSourceKey(QWidget* parent, int key)
{
    // A key outside 0 to kSourceKeyCount - 1, such as the index of a product without a source key,
    // gives false and opens no dialog.
    if (key < 0 || key >= kSourceKeyCount)
        return false;
    CProductRenameDialog dialog(key, parent);
    return dialog.DoModal() == IDOK;
}

bool RenameProductSource(QWidget* parent, CProduct& product)
{
    return RenameSourceKey(parent, product.GetSourceIndex());
}

#include "moc_ProductRenameDialog.cpp"
