/*
 * Runs the delete, refresh and rename operations against a working copy of the type directory and
 * brings the outcome back to the copy the opener shows. Start fills the working copy, the worker's
 * IdentifyProduct does the work and raises a flag, and the user-interface thread takes the flag
 * down and copies the result. OnFinished repeats the taking, so that a run which failed or was
 * stopped still shows what it had changed or read.
 */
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

// The list must not be null: the product comes from it before the body runs.
CTypeDirectoryDialog::CTypeDirectoryDialog(CTypeable* shown, int templateId, QWidget* parent,
                                           const char* operationName)
    : COrletDialog(shown->GetProduct(), templateId, parent, operationName), shown(shown)
{
}

bool CTypeDirectoryDialog::Start(int phase)
{
    // Without a worker nothing else touches the working copy; the shown copy
    // goes with its product.
    if (!HasWorker() && GetProduct())
        GetTypes().CopyFrom(*shown, false);
    return COrletDialog::Start(phase);
}

void CTypeDirectoryDialog::WorkOnTypes(const std::function<void(CTypeable&)>& work)
{
    // A run can fail after part of its work, so the directory is told before the exception goes
    // on; otherwise the list could still show types that are gone.
    try {
        work(GetTypes());
    } catch (...) {
        TellDirectory();
        throw;
    }
    TellDirectory();
}

bool CTypeDirectoryDialog::TakeDirectory()
{
    // The exchange reads and clears the flag in one step, so a directory told once is copied once.
    // It comes first in the condition, so the flag is cleared even when the product is gone; the
    // shown copy went with it and must not be touched then.
    if (!directoryUntold.exchange(false) || !GetProduct())
        return false;
    shown->CopyFrom(GetTypes(), false);
    return true;
}

void CTypeDirectoryDialog::OnFinished()
{
    TakeDirectory();
    COrletDialog::OnFinished();
}

CDeleteTypeDialog::CDeleteTypeDialog(CTypeable* typeable, int type, QWidget* parent)
    : CTypeDirectoryDialog(typeable, IDD_OPERATION, parent, "Delete"), type(type)
{
}

Util::String CDeleteTypeDialog::TypeDescription() const
{
    if (type == CTypeable::allUserTypes)
        return "all user types";
    // The directory is the product's own: once the product is deleted only
    // the number is known.
    const Util::String name = GetProduct() ? GetShownTypes().GetTypeName(type) : Util::String();
    return name.empty() ? Util::String::Format("user type %d", type)
                        : Util::String::Format("the user type \"%s\"", name.c_str());
}

bool CDeleteTypeDialog::OnInitDialog()
{
    COrletDialog::OnInitDialog();
    // What will be deleted is named before Start, in the title and the prompt.
    const Util::String what = TypeDescription();
    // Drops the article for the title: "the user type "Music"" becomes "Delete user type "Music"",
    // while "all user types" stays whole.
    setWindowTitle(ToQString("Delete " + what.substr(what.compare(0, 4, "the ") == 0 ? 4 : 0)));
    return false;
}

Util::String CDeleteTypeDialog::GetPrompt()
{
    Util::String what = TypeDescription();
    // The first character exists, as TypeDescription has no empty result. The inner cast keeps
    // toupper within its defined range.
    what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
    return Util::String::Format("%s will be deleted from the product.  %s", what.c_str(),
                                COrletDialog::GetPrompt().c_str());
}

void CDeleteTypeDialog::IdentifyProduct()
{
    WorkOnTypes([this](CTypeable& types) { types.DeleteUserType(type); });
}

CRefreshTypeInfoDialog::CRefreshTypeInfoDialog(CTypeable* typeable, QWidget* parent)
    : CTypeDirectoryDialog(typeable, IDD_OPERATION, parent, "Refresh")
{
}

void CRefreshTypeInfoDialog::IdentifyProduct()
{
    GetTypes().ReadTypeDirectory(nullptr, nullptr);
    // Told before the serial number is read, so that the directory still reaches the list if that
    // read throws.
    TellDirectory();
    std::array<char, 9> bytes{};
    GetProductLink().Read(2, CTypeable::serialNumberOffset, bytes.data(), static_cast<int>(bytes.size()), nullptr);
    // Nine bytes are read but the last gives way to the terminator, so the serial number has at
    // most eight characters, fewer if a zero byte comes earlier.
    bytes[8] = '\0';
    serialNumber = bytes.data();
    identity = GetProductLink().GetProductID();
    // Set last: the atomic flag is what lets the user-interface thread read the two values, and
    // raised earlier it could expose half-written ones.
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
    bool taken = TakeDirectory();
    CProduct* product = GetProduct();
    // The identity has its own flag, so it and the directory can arrive apart; a run that ended
    // after the directory still delivers that.
    if (identityUntold.exchange(false) && product) {
        if (CItem* item = product->GetItem("Serial number"))
            item->SetText(serialNumber);
        product->SetIdentity(identity);
        taken = true;
    }
    // Emitted only when this call took something, so the repeat from OnFinished stays silent after
    // a hand-over that worked.
    if (taken && product)
        emit ProductRead();
}

void CRefreshTypeInfoDialog::OnFinished()
{
    // Must come before the base, whose own TakeDirectory would use up the flag and leave
    // ProductRead unsent for a directory.
    TakeWhatWasRead();
    CTypeDirectoryDialog::OnFinished();
}

CRenameTypeDialog::CRenameTypeDialog(CTypeable* typeable, int type, const Util::String& currentName,
                                     QWidget* parent)
    : CTypeDirectoryDialog(typeable, IDD_RENAME, parent, "Rename"), type(type), currentName(currentName)
{
    setWindowTitle(QStringLiteral("Rename"));
}

bool CRenameTypeDialog::OnInitDialog()
{
    COrletDialog::OnInitDialog();
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(this, IDC_NEW_NAME))) {
        // The limit also cuts the name filled in below: one of 18 characters is shown as its first
        // 15.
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
    // Copied here because the worker, which uses newName later, must not touch widgets.
    if (const auto* edit = qobject_cast<const QLineEdit*>(GetDlgItem(this, IDC_NEW_NAME)))
        newName = ToLatin1(edit->text());
    return CTypeDirectoryDialog::Start(phase);
}

void CRenameTypeDialog::IdentifyProduct()
{
    WorkOnTypes([this](CTypeable& types) { types.RenameUserType(type, newName); });
}

#include "moc_TypeOperationDialogs.cpp"
