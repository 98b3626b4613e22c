#pragma once

// What the product model asks of the application's windows, in parts by what
// answers them: product windows on the diagram, the diagram's view, the main
// window, its item tree and pages, the application, the user-interface
// thread, the command-line run and the operations' dialogs. The application
// registers one implementation of all parts with SetModelShell; until then
// the headless shell below answers as a program without windows would
// (nothing shown, nothing drawn).

#include "model/products/CommandLineRun.h"
#include "model/products/DiagramView.h"
#include "model/products/DiagramWindows.h"
#include "model/products/ItemTreeView.h"
#include "model/products/MainWindow.h"
#include "model/products/MainWindowPages.h"
#include "model/products/ModelApplication.h"
#include "model/products/OperationDialogs.h"
#include "model/products/UiThread.h"

// Everything the model asks of the application's windows, as one object the
// program registers; each caller reaches only the part it uses, through that
// part's own accessor (GetDiagramView, GetMainWindowPages, ...).
class IModelShell : public IDiagramWindows,
                    public IDiagramView,
                    public IMainWindow,
                    public IItemTreeView,
                    public IMainWindowPages,
                    public IModelApplication,
                    public IUiThread,
                    public ICommandLineRun,
                    public IOperationDialogs {
public:
    ~IModelShell() override = default;
};

// The shell of a program without windows (the conversion run, tests): nothing
// is shown or drawn, work for the user-interface thread runs at once.
class CHeadlessShell : public IModelShell {
public:
    // IDiagramWindows
    void CreateProductWindow(CProduct& /*product*/, int /*x*/, int /*y*/) override {}
    bool HasProductWindow(const CProduct& /*product*/) const override { return false; }
    void ShowProductWindow(CProduct& /*product*/, bool /*shown*/) override {}
    void RefreshProductWindow(CProduct& /*product*/) override {}
    void DestroyProductWindow(CProduct& /*product*/) override {}
    bool GetProductWindowPlace(const CProduct& /*product*/, double& /*left*/, double& /*top*/) const override
    {
        return false;
    }
    void MoveProductWindow(CProduct& /*product*/, double /*left*/, double /*top*/) override {}
    void HoldWindowPlaces(bool /*held*/) override {}
    // IDiagramView
    bool HasDiagram() const override { return false; }
    void RedrawDiagram() override {}
    void HoldRepaints(bool /*held*/) override {}
    void InvalidateConnection(CProduct& /*product*/, CConnection& /*connector*/) override {}
    void RecalcWindowSizes() override {}
    void PlaceSpeakerWindows() override {}
    bool GetViewOption(ViewOption option) const override { return option != ViewOption::Comms; }
    void SetViewOption(ViewOption /*option*/, bool /*on*/) override {}
    void AutoArrange() override {}
    // IMainWindow
    bool HasMainWindow() const override { return false; }
    void ShowMainWindow(bool /*shown*/) override {}
    void DestroyMainWindow() override {}
    void SendCommand(int /*command*/) override {}
    void AddToRecentDocuments(const Util::String& /*path*/) override {}
    bool GetAutoAutoPosition() const override { return false; }
    // IItemTreeView
    void AddToItemTree(CItem& /*root*/) override {}
    void RemoveFromItemTree(CItem& /*root*/) override {}
    void RefreshPropertyTree() override {}
    void ShowFolder(CItem* /*folder*/) override {}
    // IMainWindowPages
    PageId AddPage(PageKind /*kind*/, CProduct* /*product*/, const Util::String& /*category*/) override { return 0; }
    void RemovePagesOf(const CProduct& /*product*/) override {}
    int GetPageCount() const override { return 0; }
    void SortPages() override {}
    void ShowCurrentPage() override {}
    void ShowProductsPage() override {}
    void FillSourceConnections(PageId /*page*/) override {}
    void ExchangePageData(const CProduct& /*product*/, bool /*save*/) override {}
    void UpdatePaletteTabs() override {}
    void ReloadSoftKeyPages() override {}
    void ExchangeSoftKeyPageData(const CProduct& /*product*/, bool /*save*/) override {}
    void SetDisplayMode(int /*mode*/) override {}
    bool IsProductsPageDone() const override { return false; }
    void SetPagesDone(int /*lastPage*/) override {}
    int GetLastDonePage() const override { return -1; }
    // IModelApplication
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void StopPortScan() override {}
    bool UseMetricUnits() const override { return true; }
    void SetMetric(bool /*metric*/) override {}
    bool IsDeveloperMode() const override { return false; }
    bool IsGreltSwitchOn() const override { return false; }
    // IUiThread
    bool IsUiThread() const override { return true; }
    void RunOnUiThread(const std::function<void()>& work) override { work(); }
    // ICommandLineRun
    DocumentAction TakeDocumentAction() override { return DocumentAction::None; }
    void PostExit(int /*status*/) override {}
    void RunAutoStore() override {}
    // IOperationDialogs
    void ShowSerialPortOptions() override {}
    void RunInsertSpeakerDialog(int /*position*/) override {}
    bool OffersSpeakersAt(int /*position*/) override { return false; }
};

// Registers the shell (null restores the default). The caller keeps it alive.
void SetModelShell(IModelShell* shell);
// Stands a shell in for the registered one on the calling thread only (null:
// the registered one again); answers the one it replaces there.
IModelShell* SetModelShellForThisThread(IModelShell* shell);
IModelShell& GetModelShell();

