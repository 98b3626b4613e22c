#pragma once

// The model's shell while the main window exists: every request goes to the
// main window, to the part of it that the request is about (the Products page
// and its diagram, the explorer) or to the application. Each method is
// written out, so that a request the program forgets does not compile.

#include "model/products/ModelShell.h"

class CConfigApp;
class CMainFrame;

class CMainFrameShell final : public IModelShell {
public:
    CMainFrameShell(CConfigApp& app, CMainFrame& frame) : app(app), frame(frame) {}

    void CreateProductWindow(CProduct& product, int x, int y) override;
    bool HasProductWindow(const CProduct& product) const override;
    void ShowProductWindow(CProduct& product, bool shown) override;
    void RefreshProductWindow(CProduct& product) override;
    void DestroyProductWindow(CProduct& product) override;
    void HoldWindowPlaces(bool held) override;

    bool HasMainWindow() const override { return true; }
    void AddToItemTree(CItem& root) override;
    void RemoveFromItemTree(CItem& root) override;
    void RefreshPropertyTree() override;
    void ShowFolder(CItem* folder) override;
    PageId AddPage(PageKind kind, CProduct* product, const Util::String& category) override;
    void RemovePagesOf(const CProduct& product) override;
    int GetPageCount() const override;
    void SortPages() override;
    void ShowCurrentPage() override;
    void ShowProductsPage() override;
    void FillSourceConnections(PageId page) override;
    void ExchangePageData(const CProduct& product, bool save) override;
    void UpdatePaletteTabs() override;
    void ReloadSoftKeyPages() override;
    void ExchangeSoftKeyPageData(const CProduct& product, bool save) override;

    bool HasDiagram() const override;
    void RedrawDiagram() override;
    void HoldRepaints(bool held) override;
    void InvalidateConnection(CProduct& product, CConnection& connector) override;
    void RecalcWindowSizes() override;
    void PlaceSpeakerWindows() override;
    bool GetViewOption(ViewOption option) const override;
    void SetViewOption(ViewOption option, bool on) override;
    void SendCommand(int command) override;

    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void StopPortScan() override;
    bool UseMetricUnits() const override;
    void SetMetric(bool metric) override;
    bool IsDeveloperMode() const override;
    bool IsUiThread() const override;
    void RunOnUiThread(const std::function<void()>& work) override;

    void SetDisplayMode(int mode) override;
    bool IsProductsPageDone() const override;
    void SetPagesDone(int lastPage) override;
    int GetLastDonePage() const override;
    bool GetProductWindowPlace(const CProduct& product, double& left, double& top) const override;
    void MoveProductWindow(CProduct& product, double left, double top) override;
    void AddToRecentDocuments(const Util::String& path) override;
    void DestroyMainWindow() override;
    DocumentAction TakeDocumentAction() override;
    void PostExit(int status) override;
    void RunAutoStore() override;
    bool IsGreltSwitchOn() const override;

    void ShowSerialPortOptions() override;
    bool GetAutoAutoPosition() const override;
    void AutoArrange() override;
    void RunInsertSpeakerDialog(int position) override;
    bool OffersSpeakersAt(int position) override;
    void ShowMainWindow(bool shown) override;

    // How long a fetch waits for the start-up port scan to end.
    static constexpr int kScanStopTimeoutMs = 5000;

private:
    CConfigApp& app;
    CMainFrame& frame;
};
