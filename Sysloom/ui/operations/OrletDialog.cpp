#include "ui/operations/OrletDialog.h"

#include "foundation/Exception.h"
#include "foundation/Serial.h"
#include "foundation/SerialLog.h"
#include "model/products/ModelDocument.h"
#include "model/products/MainWindowPages.h"
#include "model/products/OperationDialogs.h"
#include "model/products/Product.h"
#include "model/products/ProductLink.h"
#include "model/products/Typeable.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace MFCUtil;

namespace {

// Closes the application's link however the worker's frame ends.
class CloseLinkOnExit {
public:
    CloseLinkOnExit() = default;
    ~CloseLinkOnExit() { GetProductLink().CloseLink(false); }
    CloseLinkOnExit(const CloseLinkOnExit&) = delete;
    CloseLinkOnExit& operator=(const CloseLinkOnExit&) = delete;
};

QPushButton* AddButton(QWidget* dialog, QVBoxLayout* column, const char* text, int id)
{
    auto* button = new QPushButton(QString::fromLatin1(text), dialog);
    SetControlId(button, id);
    column->addWidget(button);
    return button;
}

}  // namespace

void ReportOperationLine(const Util::String& text)
{
    Util::ReportStep(text.c_str());
}

COrletDialog::COrletDialog(CProduct* product, int templateId, QWidget* parent, const char* operationName)
    : CAsyncOpDialog(templateId, parent, operationName), product(product),
      productWatch(product),
      types(std::make_unique<CTypeable>(product))
{
    SetProgressGlideTime(2000);
    // Cancel is cooperative: the link's waits wake, so the worker always ends
    // before the run is judged and the system may be touched again.
    SetCancelTimeout(-1);
    TakePort();

    auto* layout = new QHBoxLayout(this);
    mainColumn = new QVBoxLayout;
    layout->addLayout(mainColumn, 1);
    auto* buttons = new QVBoxLayout;
    layout->addLayout(buttons);

    if (templateId == IDD_OPERATION_CHOOSER) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(QStringLiteral("Store to:"), this);
        SetControlId(label, IDC_CHOOSER_LABEL);
        auto* chooser = new QComboBox(this);
        SetControlId(chooser, IDC_CHOOSER);
        chooser->setMinimumContentsLength(24);
        label->setBuddy(chooser);
        row->addWidget(label);
        row->addWidget(chooser, 1);
        mainColumn->addLayout(row);
    } else if (templateId == IDD_RENAME) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(QStringLiteral("&New name:"), this);
        auto* edit = new QLineEdit(this);
        SetControlId(edit, IDC_NEW_NAME);
        label->setBuddy(edit);
        row->addWidget(label);
        row->addWidget(edit, 1);
        mainColumn->addLayout(row);
    }
    auto* status = new QWidget(this);
    SetControlId(status, IDC_STATUS_PANE);
    status->setMinimumSize(380, 200);
    mainColumn->addWidget(status, 1);

    AddButton(this, buttons, "&Start", IDC_START);
    // Close is the dialog's OK button, so the framework's OK handling reaches it.
    if (templateId != IDD_STORE_PAGE)
        AddButton(this, buttons, "Close", IDOK);
    if (templateId != IDD_RENAME) {
        auto* useTypes = new QCheckBox(QStringLiteral("Use t&ypes"), this);
        SetControlId(useTypes, IDC_USE_TYPES);
        useTypes->hide();
        buttons->addWidget(useTypes);
    }
    AddButton(this, buttons, "Options...", IDC_OPTIONS);
    buttons->addStretch(1);
}

COrletDialog::~COrletDialog() = default;

void COrletDialog::SetProduct(CProduct* newProduct)
{
    // The directory copy read from the connected product stays.
    auto fresh = std::make_unique<CTypeable>(newProduct);
    fresh->CopyFrom(*types, false);
    product = newProduct;
    productWatch = CProductWatch(newProduct);
    types = std::move(fresh);
}

CTypeable& COrletDialog::GetProductTypes()
{
    if (auto* own = dynamic_cast<CTypeable*>(GetProduct()))
        return *own;
    return *types;
}

void COrletDialog::TakePort()
{
    port = GetModelDocument().GetCommPort();
}

bool COrletDialog::OnInitDialog()
{
    CAsyncOpDialog::OnInitDialog();
    return false;
}

void COrletDialog::showEvent(QShowEvent* event)
{
    CAsyncOpDialog::showEvent(event);
    // The first size is the smallest the user may make a modal dialog.
    if (!minimumTaken && GetMode() == MODAL) {
        minimumTaken = true;
        setMinimumSize(size());
    }
}

Util::String COrletDialog::GetPrompt()
{
    const QPushButton* start = GetStartButton();
    const Util::String caption = start ? ToLatin1(QString(start->text()).remove(QLatin1Char('&'))) : "Start";
    const CProduct* shown = GetProduct();
    const Util::String productName = shown ? CProductType::GetName(shown->GetProductType()) : Util::String("product");
    // A simulated product has no cable and no port to talk about.
    if (GetProductLink().IsSimulating())
        return Util::String::Format("The %s is simulated: nothing goes over a serial port.  When you are ready, "
                                    "click %s.",
                                    productName.c_str(), caption.c_str());
    // The port in use now: the options may have changed it since this
    // window took it (the Store page lives as long as the main window).
    return Util::String::Format(
        "Please ensure that a serial cable is connected from %s on your computer to the %s.  When you are ready, "
        "click %s.",
        GetModelDocument().GetCommPort().c_str(), productName.c_str(), caption.c_str());
}

bool COrletDialog::Start(int phase)
{
    if (RefusedByAnotherOperation())
        return false;
    if (HasWorker() && IsCancelling())
        return false;
    // A window that outlived the product it was opened for runs nothing.
    if (ProductGone()) {
        AddStatus("The product this operation was opened for is no longer in the system. Close this window and "
                  "start the operation again.",
                  2);
        return false;
    }
    TakePort();
    startedOnce = true;
    return CAsyncOpDialog::Start(phase);
}

void COrletDialog::Run()
{
    Util::DoubleStream both(&WinUtil::CSerial::GetLog(), &Util::GetCurrentStream());
    Util::PushCurrentStream reports(both);
    CloseLinkOnExit closeLink;
    CProduct* const target = GetProduct();
    const bool identify = !target || !target->HasTypeFlag(TypeFlags::VideoProcessor);
    GetModelDocument().ConnectToProduct(target, port, identify);

    IdentifyProduct();
    if (!UiPhaseDone(RunOnUiThread(&COrletDialog::RunUiPhase, 1)))
        return;
    WorkerPhase2();
    if (!UiPhaseDone(RunOnUiThread(&COrletDialog::RunUiPhase, 2)))
        return;
    WorkerPhase3();
    RunOnUiThread(&COrletDialog::RunUiPhase, 3);
}

int COrletDialog::RunUiPhase(CAsyncOpDialog* dialog, int phase)
{
    auto* self = static_cast<COrletDialog*>(dialog);
    // What the phase reports belongs to the operation: it goes to the status list.
    Util::PushCurrentStream reports(self->GetReportStream());
    try {
        switch (phase) {
        case 1: self->UiPhase1(); break;
        case 2: self->UiPhase2(); break;
        default: self->UiPhase3(); break;
        }
        return 1;
    } catch (const Util::CancelException&) {
        // The user declined a question of the phase (a chooser's Cancel, a
        // refused save), or a Stop closed it and says so itself.
        return self->IsCancelling() ? 0 : phaseDeclined;
    } catch (const Util::Exception& exception) {
        Util::ReportError(exception.GetMessage());
    } catch (...) {
        Util::ReportError("An unexpected error occurred");
    }
    if (phase == 1)
        self->SetProgressGlideTime(0);
    return 0;
}

bool COrletDialog::UiPhaseDone(int outcome)
{
    if (outcome == phaseDeclined) {
        // The cancel line is the run's last: what closing the link reports
        // (the product brought back) comes before it.
        GetProductLink().CloseLink(false);
        RunOnUiThread(&COrletDialog::EndDeclinedOnUiThread, 0);
    }
    return outcome == 1;
}

int COrletDialog::EndDeclinedOnUiThread(CAsyncOpDialog* dialog, int)
{
    if (!dialog->IsCancelling())
        dialog->EndDeclined();
    return 0;
}

void COrletDialog::IdentifyProduct()
{
    ReportOperationLine("Fetching product information...");
    if (const CProduct* target = GetProduct(); target && target->HasTypeFlag(TypeFlags::UserTypes))
        types->ReadTypeDirectoryMovingTheBar(&currentType, false);
}

bool COrletDialog::RunFailed() const
{
    return IsCancelling() || GetWorstReportLevel() == 2;
}

void COrletDialog::OnFinished()
{
    CAsyncOpDialog::OnFinished();
    // A Stop drops the hand-overs that tell the image what the product holds.
    if (GetProduct()) {
        GetProductTypes().TakeTypeInUseOfRun();
        types->TakeTypeInUseOfRun();
    }
    if (RunFailed()) {
        GetMainWindowPages().SetDisplayMode(0);
        return;
    }
    ++completedRuns;
    if (GetWorstReportLevel() == 1 || GetMode() != MODAL)
        return;
    QMetaObject::invokeMethod(this, [this] { EndDialog(IDOK); }, Qt::QueuedConnection);
}

void COrletDialog::EnableControls(bool running, bool clearStatus)
{
    CAsyncOpDialog::EnableControls(running, clearStatus);
}

void COrletDialog::AddStatus(const char* text, int level)
{
    if (level >= 0 && level <= 3)
        CAsyncOpDialog::AddStatus(text, level);
}

bool COrletDialog::OnCommand(int id)
{
    if (id == IDC_OPTIONS) {
        GetOperationDialogs().ShowSerialPortOptions();
        TakePort();
        return true;
    }
    if (id == IDOK) {
        if (!IsRunning())
            EndDialog(IDOK);
        return true;
    }
    return CAsyncOpDialog::OnCommand(id);
}

#include "moc_OrletDialog.cpp"
