#include "ui/operations/TypeOperationDialogs.h"

#include "foundation/Exception.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/ProductLink.h"
#include "model/products/Typeable.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QLineEdit>

#include <array>
#include <cctype>

using namespace MFCUtil;

CDeleteTypeDialog::CDeleteTypeDialog(CTypeable* typeable, int type, QWidget* parent)
    : COrletDialog(typeable->GetProduct(), IDD_OPERATION, parent, "Delete"), typeable(typeable), type(type)
{
}

Util::String CDeleteTypeDialog::TypeDescription() const
{
    if (type == CTypeable::allUserTypes)
        return "all user types";
    // The directory is the product's own: once the product is deleted only
    // the number is known.
    const Util::String name = GetProduct() ? typeable->GetTypeName(type) : Util::String();
    return name.empty() ? Util::String::Format("user type %d", type)
                        : Util::String::Format("the user type \"%s\"", name.c_str());
}

bool CDeleteTypeDialog::OnInitDialog()
{
    COrletDialog::OnInitDialog();
    // What will be deleted is named before Start, in the title and the prompt.
    const Util::String what = TypeDescription();
    setWindowTitle(ToQString("Delete " + what.substr(what.compare(0, 4, "the ") == 0 ? 4 : 0)));
    return false;
}

Util::String CDeleteTypeDialog::GetPrompt()
{
    Util::String what = TypeDescription();
    what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
    return Util::String::Format("%s will be deleted from the product.  %s", what.c_str(),
                                COrletDialog::GetPrompt().c_str());
}

void CDeleteTypeDialog::IdentifyProduct()
{
    typeable->DeleteUserType(type);
}

CRefreshTypeInfoDialog::CRefreshTypeInfoDialog(CTypeable* typeable, QWidget* parent)
    : COrletDialog(typeable->GetProduct(), IDD_OPERATION, parent, "Refresh"), typeable(typeable)
{
}

void CRefreshTypeInfoDialog::IdentifyProduct()
{
    GetTypes().ReadTypeDirectory(nullptr, nullptr);
    directoryUntold = true;
    std::array<char, 9> bytes{};
    GetProductLink().Read(2, CTypeable::serialNumberOffset, bytes.data(), static_cast<int>(bytes.size()), nullptr);
    bytes[8] = '\0';
    serialNumber = bytes.data();
    identity = GetProductLink().GetProductID();
    identityUntold = true;
    RunOnUiThread(&CRefreshTypeInfoDialog::ApplyToProduct, 0);
}

int CRefreshTypeInfoDialog::ApplyToProduct(CAsyncOpDialog* dialog, int)
{
    auto* self = static_cast<CRefreshTypeInfoDialog*>(dialog);
    self->TakeWhatWasRead();
    return self->GetProduct() ? 1 : 0;
}

void CRefreshTypeInfoDialog::TakeWhatWasRead()
{
    bool taken = false;
    if (directoryUntold.exchange(false)) {
        typeable->CopyFrom(GetTypes(), false);
        taken = true;
    }
    CProduct* product = GetProduct();
    if (identityUntold.exchange(false) && product) {
        if (CItem* item = product->GetItem("Serial number"))
            item->SetText(serialNumber);
        product->SetIdentity(identity);
        taken = true;
    }
    if (taken && product)
        emit ProductRead();
}

void CRefreshTypeInfoDialog::OnFinished()
{
    TakeWhatWasRead();
    COrletDialog::OnFinished();
}

CRenameTypeDialog::CRenameTypeDialog(CTypeable* typeable, int type, const Util::String& currentName,
                                     QWidget* parent)
    : COrletDialog(typeable->GetProduct(), IDD_RENAME, parent, "Rename"), typeable(typeable), type(type),
      currentName(currentName)
{
    setWindowTitle(QStringLiteral("Rename"));
}

bool CRenameTypeDialog::OnInitDialog()
{
    COrletDialog::OnInitDialog();
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(this, IDC_NEW_NAME))) {
        edit->setMaxLength(15);
        edit->setText(ToQString(currentName));
        // The user came to type a name: what is typed replaces the old one,
        // and Enter then starts the rename with it.
        edit->setFocus();
        edit->selectAll();
    }
    return false;
}

bool CRenameTypeDialog::Start(int phase)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(GetDlgItem(this, IDC_NEW_NAME)))
        newName = ToLatin1(edit->text());
    return COrletDialog::Start(phase);
}

void CRenameTypeDialog::IdentifyProduct()
{
    typeable->RenameUserType(type, newName);
}

#include "moc_TypeOperationDialogs.cpp"
