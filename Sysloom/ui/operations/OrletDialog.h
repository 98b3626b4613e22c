#pragma once

// The dialog every operation on a connected product runs in. The worker's
// frame connects to the product through the application, copies every report
// into the serial log, and runs three phases, each a step on the worker thread
// followed by a step on the user-interface thread; the link is closed on every
// way out of the worker. A modal dialog closes itself after a run that
// reported nothing worse than information.
//
// The dialog's templates: the buttons stand in a column at the right, the
// status list fills the rest; a row of the operation's own (a product chooser,
// a name) may stand above the list.

#include "foundation/String.h"
#include "model/products/ProductWatch.h"
#include "uiframework/asyncop/AsyncOpDialog.h"

#include <memory>

class CProduct;
class CTypeable;
class QVBoxLayout;

// A line of the operation's report: printed into the serial log and shown as
// a plain status line.
void ReportOperationLine(const Util::String& text);

class COrletDialog : public MFCUtil::CAsyncOpDialog {
    Q_OBJECT
public:
    enum : int {
        IDD_OPERATION = 534,
        IDD_OPERATION_CHOOSER = 3195,
        IDD_STORE_PAGE = 586,
        IDD_RENAME = 629,
        IDC_USE_TYPES = 2170,
        IDC_OPTIONS = 2291,
        IDC_CHOOSER = 2571,
        IDC_CHOOSER_LABEL = 1047,
        IDC_NEW_NAME = 2446,
    };

    COrletDialog(CProduct* product, int templateId, QWidget* parent, const char* operationName);
    ~COrletDialog() override;

    Util::String GetPrompt() override;
    void Run() override;
    void EnableControls(bool running, bool clearStatus) override;
    void OnFinished() override;
    void AddStatus(const char* text, int level) override;
    // Refused while a worker of an earlier run is still ending.
    bool Start(int phase) override;
    bool OnCommand(int id) override;

    // The product the operation is for; null once it has been deleted.
    CProduct* GetProduct() const { return ProductGone() ? nullptr : product; }
    // The operation's working copy of the product's type directory.
    CTypeable& GetTypes() { return *types; }
    // The product's own type directory, which a fetch reads into and a store
    // writes from; the working copy for a product that keeps none.
    CTypeable& GetProductTypes();
    const Util::String& GetPort() const { return port; }
    int GetChosenType() const { return chosenType; }
    int GetCurrentType() const { return currentType; }
    // Runs that ended without an error.
    int GetCompletedRuns() const { return completedRuns; }
    bool HasStartedOnce() const { return startedOnce; }

protected:
    bool OnInitDialog() override;
    void showEvent(QShowEvent* event) override;

    // User-interface phases.
    virtual void UiPhase1() {}
    virtual void UiPhase2() {}
    virtual void UiPhase3() {}
    // Worker phases. The first reads the type directory of a product that
    // keeps user types.
    virtual void IdentifyProduct();
    virtual void WorkerPhase2() {}
    virtual void WorkerPhase3() {}

    // The product the operation is for; the working copy of its type
    // directory is made anew for it.
    void SetProduct(CProduct* newProduct);
    void TakePort();
    bool IsEmbedded() const { return GetMode() == EMBEDDED; }
    // Whether the run that just finished reported an error or was cancelled.
    bool RunFailed() const;
    // The column left of the buttons: rows above the status list go here.
    QVBoxLayout* GetMainColumn() const { return mainColumn; }

    int chosenType = -1;
    int currentType = 0;

private:
    static constexpr int phaseDeclined = 2;
    static int RunUiPhase(MFCUtil::CAsyncOpDialog* dialog, int phase);
    static int EndDeclinedOnUiThread(MFCUtil::CAsyncOpDialog* dialog, int);
    // Whether the worker goes on after a phase on the user-interface thread.
    bool UiPhaseDone(int outcome);

    // Whether the product the operation was opened for has gone since:
    // nothing runs on it then.
    bool ProductGone() const { return productWatch.IsGone(); }

    CProduct* product;
    CProductWatch productWatch;
    std::unique_ptr<CTypeable> types;
    Util::String port;
    int completedRuns = 0;
    bool startedOnce = false;
    bool minimumTaken = false;
    QVBoxLayout* mainColumn = nullptr;
};
