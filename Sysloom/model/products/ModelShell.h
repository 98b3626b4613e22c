#pragma once

// What the product model asks of the application's windows: product windows on
// the diagram, the main window's item tree and pages, diagram redraws and view
// options, and the user-interface thread. The application registers its
// implementation with SetModelShell; until then the headless shell below
// answers as a program without windows would (nothing shown, nothing drawn).

#include "foundation/String.h"
#include "model/products/DocumentAction.h"

#include <functional>

class CConnection;
class CItem;
class CProduct;

// The pages the model adds to the main window for a product.
enum class PageKind {
    LogicalConnections,
    ListProperties,
    SoftKeys,
    SpeakerConnections,
    SourceConnections,
    BassManagement,
    SpeakerDistance,
    SpeakerCalibrationStore,
    RoomCorrection,
    Presets,
    Store,
    TunerPresets,
};

// A page of the main window as the shell numbers it; 0 is no page.
using PageId = int;

// The diagram's remembered view options.
enum class ViewOption { Comms, AudioSource, Video, Speaker };

// Commands the model sends to the main window.
namespace ShellCommand {
inline constexpr int ToggleSpeakerConnections = 32238;
inline constexpr int ToggleSourceConnections = 32279;
}  // namespace ShellCommand

class IModelShell {
public:
    virtual ~IModelShell() = default;

    // --- product windows on the diagram ---
    // Creates the product's window at (x, y), or at a free place for (-1, -1).
    virtual void CreateProductWindow(CProduct& product, int x, int y) = 0;
    virtual bool HasProductWindow(const CProduct& product) const = 0;
    virtual void ShowProductWindow(CProduct& product, bool shown) = 0;
    // Recomputes the window's size from its connector labels.
    virtual void RefreshProductWindow(CProduct& product) = 0;
    virtual void DestroyProductWindow(CProduct& product) = 0;

    // --- the main window ---
    virtual bool HasMainWindow() const = 0;
    virtual void AddToItemTree(CItem& root) = 0;
    virtual void RemoveFromItemTree(CItem& root) = 0;
    virtual void RefreshPropertyTree() = 0;
    // Shows a folder's items in the main window's property list.
    virtual void ShowFolder(CItem* folder) = 0;
    // Appends a page of the kind for the product (category: the folder a
    // property-list page shows) and answers its number; 0 when the product
    // has no page of that kind.
    virtual PageId AddPage(PageKind kind, CProduct* product, const Util::String& category) = 0;
    virtual void RemovePagesOf(const CProduct& product) = 0;
    virtual int GetPageCount() const = 0;
    virtual void SortPages() = 0;
    // Shows the main window's current page again.
    virtual void ShowCurrentPage() = 0;
    virtual void ShowProductsPage() = 0;
    // Fills a source-connections page's list.
    virtual void FillSourceConnections(PageId page) = 0;
    // Exchanges the data of the product's dialog pages (save: controls to items).
    virtual void ExchangePageData(const CProduct& product, bool save) = 0;
    virtual void UpdatePaletteTabs() = 0;
    // Every soft-keys page reloads its key grid from its product's soft keys.
    virtual void ReloadSoftKeyPages() = 0;
    // Exchanges the data of the product's soft-keys page alone (save: controls
    // to items).
    virtual void ExchangeSoftKeyPageData(const CProduct& product, bool save) = 0;

    // --- the diagram ---
    virtual bool HasDiagram() const = 0;
    virtual void RedrawDiagram() = 0;
    virtual void InvalidateConnection(CProduct& product, CConnection& connector) = 0;
    virtual void RecalcWindowSizes() = 0;
    virtual void PlaceSpeakerWindows() = 0;
    virtual bool GetViewOption(ViewOption option) const = 0;
    virtual void SetViewOption(ViewOption option, bool on) = 0;
    virtual void SendCommand(int command) = 0;

    // --- the application ---
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    virtual void StopPortScan() = 0;
    virtual bool UseMetricUnits() const = 0;
    virtual void SetMetric(bool metric) = 0;
    virtual bool IsDeveloperMode() const = 0;
    virtual bool IsUiThread() const = 0;
    // Runs the work on the user-interface thread and waits for it.
    virtual void RunOnUiThread(const std::function<void()>& work) = 0;

    // --- the document's views and actions ---
    // The main window's display mode (0: the system's pages).
    virtual void SetDisplayMode(int mode) = 0;
    virtual bool IsProductsPageDone() const = 0;
    // Marks the pages up to the index done.
    virtual void SetPagesDone(int lastPage) = 0;
    // The index of the last page done; -1 without pages.
    virtual int GetLastDonePage() const = 0;
    // A product window's top-left corner as fractions of the diagram's
    // equipment area; false when the product has no window.
    virtual bool GetProductWindowPlace(const CProduct& product, double& left, double& top) const = 0;
    // Moves the window, without resizing it, to the place given as fractions.
    virtual void MoveProductWindow(CProduct& product, double left, double top) = 0;
    virtual void AddToRecentDocuments(const Util::String& path) = 0;
    virtual void DestroyMainWindow() = 0;
    // The command-line action waiting for the opened document; None when
    // none. Taking it clears it.
    virtual DocumentAction TakeDocumentAction() = 0;
    // Ends the program once control returns to its event loop, with the status.
    virtual void PostExit(int status) = 0;
    // The automatic store of the opened document into the controller.
    virtual void RunAutoStore() = 0;

    // The command-line switch "grelt": the Grelt controller offers its full
    // list of audio main priorities.
    virtual bool IsGreltSwitchOn() const = 0;

    // --- product operations ---
    // The options sheet, modal, at its serial-port page.
    virtual void ShowSerialPortOptions() = 0;
    // The main window's "AutoAutoPosition" setting (section "View").
    virtual bool GetAutoAutoPosition() const = 0;
    // Arranges the product windows on the diagram.
    virtual void AutoArrange() = 0;
    // The insert-loudspeaker dialog at the position, modal; OK inserts the
    // loudspeakers chosen.
    virtual void RunInsertSpeakerDialog(int position) = 0;
    virtual void ShowMainWindow(bool shown) = 0;
};

// The shell of a program without windows (the conversion run, tests): nothing
// is shown or drawn, work for the user-interface thread runs at once.
class CHeadlessShell : public IModelShell {
public:
    // --- product windows on the diagram ---
    void CreateProductWindow(CProduct& /*product*/, int /*x*/, int /*y*/) override {}
    bool HasProductWindow(const CProduct& /*product*/) const override { return false; }
    void ShowProductWindow(CProduct& /*product*/, bool /*shown*/) override {}
    void RefreshProductWindow(CProduct& /*product*/) override {}
    void DestroyProductWindow(CProduct& /*product*/) override {}
    // --- the main window ---
    bool HasMainWindow() const override { return false; }
    void AddToItemTree(CItem& /*root*/) override {}
    void RemoveFromItemTree(CItem& /*root*/) override {}
    void RefreshPropertyTree() override {}
    void ShowFolder(CItem* /*folder*/) override {}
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
    // --- the diagram ---
    bool HasDiagram() const override { return false; }
    void RedrawDiagram() override {}
    void InvalidateConnection(CProduct& /*product*/, CConnection& /*connector*/) override {}
    void RecalcWindowSizes() override {}
    void PlaceSpeakerWindows() override {}
    bool GetViewOption(ViewOption option) const override { return option != ViewOption::Comms; }
    void SetViewOption(ViewOption /*option*/, bool /*on*/) override {}
    void SendCommand(int /*command*/) override {}
    // --- the application ---
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void StopPortScan() override {}
    bool UseMetricUnits() const override { return true; }
    void SetMetric(bool /*metric*/) override {}
    bool IsDeveloperMode() const override { return false; }
    bool IsUiThread() const override { return true; }
    void RunOnUiThread(const std::function<void()>& work) override { work(); }
    // --- the document's views and actions ---
    void SetDisplayMode(int /*mode*/) override {}
    bool IsProductsPageDone() const override { return false; }
    void SetPagesDone(int /*lastPage*/) override {}
    int GetLastDonePage() const override { return -1; }
    bool GetProductWindowPlace(const CProduct& /*product*/, double& /*left*/, double& /*top*/) const override
    {
        return false;
    }
    void MoveProductWindow(CProduct& /*product*/, double /*left*/, double /*top*/) override {}
    void AddToRecentDocuments(const Util::String& /*path*/) override {}
    void DestroyMainWindow() override {}
    DocumentAction TakeDocumentAction() override { return DocumentAction::None; }
    void PostExit(int /*status*/) override {}
    void RunAutoStore() override {}
    bool IsGreltSwitchOn() const override { return false; }
    // --- product operations ---
    void ShowSerialPortOptions() override {}
    bool GetAutoAutoPosition() const override { return false; }
    void AutoArrange() override {}
    void RunInsertSpeakerDialog(int /*position*/) override {}
    void ShowMainWindow(bool /*shown*/) override {}
};

// Registers the shell (null restores the default). The caller keeps it alive.
void SetModelShell(IModelShell* shell);
IModelShell& GetModelShell();

// Shows the wait cursor for a scope.
class CWaitCursor {
public:
    CWaitCursor() { GetModelShell().BeginWaitCursor(); }
    ~CWaitCursor() { GetModelShell().EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
