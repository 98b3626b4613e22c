#pragma once

// What the product model asks of the application's windows: product windows on
// the diagram, the main window's item tree and pages, diagram redraws and view
// options, and the user-interface thread. The application registers its
// implementation with SetModelShell; until then this base answers as a program
// without windows would (nothing shown, nothing drawn).

#include "foundation/String.h"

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
    virtual void CreateProductWindow(CProduct& /*product*/, int /*x*/, int /*y*/) {}
    virtual bool HasProductWindow(const CProduct& /*product*/) const { return false; }
    virtual void ShowProductWindow(CProduct& /*product*/, bool /*shown*/) {}
    // Recomputes the window's size from its connector labels.
    virtual void RefreshProductWindow(CProduct& /*product*/) {}
    virtual void DestroyProductWindow(CProduct& /*product*/) {}

    // --- the main window ---
    virtual bool HasMainWindow() const { return false; }
    virtual void AddToItemTree(CItem& /*root*/) {}
    virtual void RemoveFromItemTree(CItem& /*root*/) {}
    virtual void RefreshPropertyTree() {}
    // Appends a page of the kind for the product (category: the folder a
    // property-list page shows) and answers its number.
    virtual PageId AddPage(PageKind /*kind*/, CProduct* /*product*/, const Util::String& /*category*/) { return 0; }
    virtual void RemovePagesOf(const CProduct& /*product*/) {}
    virtual int GetPageCount() const { return 0; }
    virtual void SortPages() {}
    // Shows the main window's current page again.
    virtual void ShowCurrentPage() {}
    virtual void ShowProductsPage() {}
    // Fills a source-connections page's list.
    virtual void FillSourceConnections(PageId /*page*/) {}
    // Exchanges the data of the product's dialog pages (save: controls to items).
    virtual void ExchangePageData(const CProduct& /*product*/, bool /*save*/) {}
    virtual void UpdatePaletteTabs() {}
    // Every soft-keys page reloads its key grid from its product's soft keys.
    virtual void ReloadSoftKeyPages() {}
    // Exchanges the data of the product's soft-keys page alone (save: controls
    // to items).
    virtual void ExchangeSoftKeyPageData(const CProduct& /*product*/, bool /*save*/) {}

    // --- the diagram ---
    virtual bool HasDiagram() const { return false; }
    virtual void RedrawDiagram() {}
    virtual void InvalidateConnection(CProduct& /*product*/, CConnection& /*connector*/) {}
    virtual void RecalcWindowSizes() {}
    virtual void PlaceSpeakerWindows() {}
    virtual bool GetViewOption(ViewOption option) const { return option != ViewOption::Comms; }
    virtual void SetViewOption(ViewOption /*option*/, bool /*on*/) {}
    virtual void SendCommand(int /*command*/) {}

    // --- the application ---
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    virtual void StopPortScan() {}
    virtual bool UseMetricUnits() const { return true; }
    virtual void SetMetric(bool /*metric*/) {}
    virtual bool IsDeveloperMode() const { return false; }
    virtual bool IsUiThread() const { return true; }
    // Runs the work on the user-interface thread and waits for it.
    virtual void RunOnUiThread(const std::function<void()>& work) { work(); }

    // --- the document's views and actions ---
    // The main window's display mode (0: the system's pages).
    virtual void SetDisplayMode(int /*mode*/) {}
    virtual bool IsProductsPageDone() const { return false; }
    // Marks the pages up to the index done.
    virtual void SetPagesDone(int /*lastPage*/) {}
    // The index of the last page done; -1 without pages.
    virtual int GetLastDonePage() const { return -1; }
    // A product window's top-left corner as fractions of the diagram's
    // equipment area; false when the product has no window.
    virtual bool GetProductWindowPlace(const CProduct& /*product*/, double& /*left*/, double& /*top*/) const
    {
        return false;
    }
    // Moves the window, without resizing it, to the place given as fractions.
    virtual void MoveProductWindow(CProduct& /*product*/, double /*left*/, double /*top*/) {}
    virtual void AddToRecentDocuments(const Util::String& /*path*/) {}
    virtual void DestroyMainWindow() {}
    // The command-line action waiting for the opened document ("auto" saves it
    // and ends the program, "d" stores it into the controller); empty when
    // none. Taking it clears it.
    virtual Util::String TakeDocumentAction() { return {}; }
    virtual void PostExit() {}
    // The automatic store of the opened document into the controller.
    virtual void RunAutoStore() {}

    // The command-line switch "grelt": the Grelt controller offers its full
    // list of audio main priorities.
    virtual bool IsGreltSwitchOn() const { return false; }

    // --- product operations ---
    // The options sheet, modal, at its serial-port page.
    virtual void ShowSerialPortOptions() {}
    // The main window's "AutoAutoPosition" setting (section "View").
    virtual bool GetAutoAutoPosition() const { return false; }
    // Arranges the product windows on the diagram.
    virtual void AutoArrange() {}
    // The insert-loudspeaker dialog at the position, modal; OK inserts the
    // loudspeakers chosen.
    virtual void RunInsertSpeakerDialog(int /*position*/) {}
    virtual void ShowMainWindow(bool /*shown*/) {}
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
