/*
 * Sends the product the text command that switches it to another type, then goes on with the
 * inherited fetch, so that the settings read are those of the new type. The window is the fetch
 * window without its user types choice. The switch sits in front of the fetch's own identification
 * step, so an exception thrown there keeps that step from running.
 */
#include "ui/operations/ResetTypeDialog.h"

#include "foundation/Exception.h"
#include "foundation/Stream.h"
#include "model/products/Product.h"
#include "model/products/ProductLink.h"
#include "model/products/Typeable.h"
#include "uiframework/core/WindowUtil.h"

#include <QCheckBox>

using namespace MFCUtil;

CResetTypeDialog::CResetTypeDialog(CProduct* product, int type, QWidget* typesList)
    : CFetchDialog(product, typesList, ""), type(type)
{
    // A reset goes on with a fetch, but its result line names the reset.
    SetOperationName("Reset");
}

bool CResetTypeDialog::OnInitDialog()
{
    // The changes below come after the base's set-up, so that it cannot undo them.
    CFetchDialog::OnInitDialog();
    userTypesAllowed = false;
    if (auto* useTypes = qobject_cast<QCheckBox*>(GetDlgItem(this, IDC_USE_TYPES))) {
        useTypes->setChecked(false);
        useTypes->hide();
    }
    SetShowPrompt(false);
    AddStatus("Resetting the product to a type will overwrite any unsaved changes.", 1);
    setWindowTitle(QStringLiteral("Reset"));
    return false;
}

void CResetTypeDialog::IdentifyProduct()
{
    ISerialLine& line = GetSerialLine();
    // The text command set runs at 9600 baud.
    line.SetBaudRate(9600);
    ReportOperationLine("Resetting product...");
    const Util::String command = Util::String::Format("TY%d", type);
    Util::String answer = line.Command(command + "\r", 500);
    // Silence is accepted from the Falvo family alone; with no product set it is an error too.
    if (answer.empty() && !(GetProduct() && GetProduct()->IsFalvoFamily()))
        throw Util::Exception("Request rejected: no response from product");
    GetProductLink().AwaitCommandMode(20000);
    // The echo is cut before the error test, which looks at the start of the answer: for type 9,
    // "TY9Error 2" becomes "Error 2" and is rejected.
    if (answer.compare(0, command.size(), command) == 0)
        answer.erase(0, command.size());
    if (answer.compare(0, 5, "Error") == 0)
        throw Util::Exception(Util::String::Format("Request rejected: %s", answer.c_str()).c_str());
    ReportOperationLine(Util::String::Format("Request accepted: %s", answer.c_str()));
    GetTypes().TellTypeInUse(type);
    CFetchDialog::IdentifyProduct();
}

#include "moc_ResetTypeDialog.cpp"
