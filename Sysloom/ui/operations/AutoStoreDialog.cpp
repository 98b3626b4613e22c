#include "ui/operations/AutoStoreDialog.h"

#include "ui/operations/StoreDialog.h"
#include "foundation/FileName.h"
#include "foundation/Stream.h"
#include "model/products/ModelDocument.h"
#include "model/products/MainWindow.h"
#include "model/products/Product.h"
#include "model/products/ProductLink.h"
#include "model/products/Typeable.h"
#include "uiframework/core/StandardIds.h"

using namespace MFCUtil;

CAutoStoreDialog::CAutoStoreDialog(QWidget* parent) : COrletDialog(GetFirstProduct(), IDD_OPERATION, parent, "Store")
{
    GetMainWindow().ShowMainWindow(false);
}

Util::String CAutoStoreDialog::MakeLabel(const Util::String& path)
{
    Util::String name = Util::FileName(path).GetFileName();
    const std::size_t dot = name.rfind('.');
    if (dot != Util::String::npos && dot > 0)
        name.resize(dot);
    if (name.size() > 16)
        name.resize(16);
    return name;
}

bool CAutoStoreDialog::OnInitDialog()
{
    COrletDialog::OnInitDialog();
    Start(0);
    return false;
}

bool CAutoStoreDialog::Start(int phase)
{
    label = MakeLabel(GetModelDocument().GetPathName());
    return COrletDialog::Start(phase);
}

void CAutoStoreDialog::IdentifyProduct()
{
    CProduct* product = GetProduct();
    if (!product)
        return;
    WriteItemsToImage(*this, *product);
    CTypeable* types = nullptr;
    if (product->HasTypeFlag(TypeFlags::UserTypes)) {
        // The types the product holds are read first, so that storing type 6
        // keeps the others.
        GetTypes().ReadTypeDirectory(&currentType, nullptr);
        types = &GetProductTypes();
        if (types != &GetTypes())
            types->CopyFrom(GetTypes(), true);
    }
    StoreProductSettings(*product, types, CTypeable::firstUserType, label, 50);
    GetProductLink().ReturnToCommandMode(CStoreDialog::kResetTimeoutMs);
}

void CAutoStoreDialog::OnFinished()
{
    COrletDialog::OnFinished();
    if (!std::exchange(pending, false))
        return;
    // Not from inside the hand-over that finishes the run: closing waits for
    // its worker. The run that started the dialog ends the program once it
    // has closed, after saying why when the store did not happen.
    const int result = RunFailed() ? IDCANCEL : IDOK;
    QMetaObject::invokeMethod(this, [this, result] { EndDialog(result); }, Qt::QueuedConnection);
}

void CAutoStoreDialog::AddStatus(const char* text, int level)
{
    COrletDialog::AddStatus(text, level);
    if (level == Util::Stream::LEVEL_ERROR && text && *text)
        errors += Util::String(errors.empty() ? "" : "\n") + text;
}

#include "moc_AutoStoreDialog.cpp"
