#pragma once

// CMainFrame: Sysloom's main window. It holds every page of the configuration
// in a list and shows one at a time under the top bar (the wizard view), or
// the explorer of the settings tree (the advanced view); it carries the menu
// bar, a toolbar whose middle buttons follow the page and a status bar whose
// text and icon tell what the current page still needs, keeps its placement
// in the profile and runs the idle-time updates from one coalesced timer.

#include "app/RecentFiles.h"
#include "foundation/String.h"
#include "ui/pageinfo/MainWindowParts.h"
#include "ui/pageinfo/MainWindowServices.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/app/Commands.h"
#include "uiframework/core/Messages.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class CConfigDoc;
class CFindDialog;
class CHelpViewer;
namespace MFCUtil {
class CCmdUI;
class CCommands;
}
namespace Util {
class ProductID;
}
class CPropertyPageInfo;
class CPropertyPageTopbar;
class CStartConfigHtmlView;
class CFinishConfigHtmlView;
class QLabel;
class QMenu;
class QMouseEvent;
class QStackedWidget;
class QTimer;
class QToolBar;

class CMainFrame : public QMainWindow, public IMainWindowServices {
    Q_OBJECT
public:
    // document: the program's current document, null while there is none.
    CMainFrame(MFCUtil::CAppBase& app, std::function<CConfigDoc*()> document);
    ~CMainFrame() override;

    // The one main window; null while there is none.
    static CMainFrame* Get();

    // --- the page list ---
    // Appends the page (the frame takes its window) and gives its window the
    // next page id.
    void AddPage(CPropertyPageInfo* page);
    // Shows the page; false when it is refused (the current page is busy,
    // refuses to be left, or the new one refuses to be entered).
    bool ShowPage(CPropertyPageInfo* page, bool skipLeaveCheck = false) override;
    // Removes and deletes every page that belongs to the product.
    void RemovePagesOf(const CProduct* owner);
    // The product's visited pages that are dialogs load (save: save and
    // validate) their controls' data.
    void ExchangePageData(const CProduct& owner, bool save);
    CPropertyPageInfo* FindPageByWindowId(int id) const;
    // The page itself: a product's page not yet made (its stand-in, see
    // PageStandIn.h) is made now in the stand-in's place, which goes.
    CPropertyPageInfo* Made(CPropertyPageInfo* page);
    int IndexOfPage(const CPropertyPageInfo* page) const;
    CPropertyPageInfo* GetNextPage() const;
    CPropertyPageInfo* GetPreviousPage() const;
    void SetPagesDone(int lastIndex);
    int GetLastDonePage() const;
    void ShowLastFinishedPage();
    // A stable sort by the pages' sort order.
    void SortPages();
    void SetPageToolbar(int set) override;

    // --- dragging, the cell editor and context help, relayed from every
    // window's input ---
    void BeginDrag(QWidget* source, QWidget* target, const CDropObject* object) override;
    void EndDrag() override;
    bool IsDragging() const override { return dragSource != nullptr; }
    // The next click shows the help of what it lands on.
    void StartContextHelp();
    bool IsInContextHelp() const { return contextHelp; }
    // Every page, each made (printing and the tests look into them).
    const std::vector<CPropertyPageInfo*>& GetPages();
    // The pages as listed: the products' pages not yet shown are stand-ins.
    const std::vector<CPropertyPageInfo*>& GetListedPages() const { return pages; }
    CPropertyPageInfo* GetCurrentPage() const { return currentPage; }
    void StepPage(bool forward);

    // --- views ---
    void SetDisplayMode(int mode);
    int GetDisplayMode() const { return displayMode; }
    bool UseMetricUnits() const;
    void SetMetric(bool metric);
    Util::String GetControllerTypeName() const;
    void UpdateTitle();
    // The idle work: the wiring and settling after a change, title, command
    // states, top bar, status text and icon.
    void OnIdleUpdate();
    // Brings the document to what a save writes once something changed
    // (nothing while a modal window is open); a failure is told.
    void SettleDocument();
    // Brings the top bar's trail and information up to date and lays the page
    // area out at once when its height changes.
    void RefreshTopBar();
    // Asks for an idle update soon; many requests make one update.
    void RequestIdleUpdate();
    // Asks for one after an event the application delivers, but for the
    // drawing that follows a change and for the events the idle pass itself
    // sends: with those it came back every 40 ms while nothing happened, and
    // the program never went idle; nor for what the loop deletes later.
    void RequestIdleUpdateAfter(const QEvent& event);

    // --- the parts ---
    IProductsPagePart& GetProductsPart() { return *productsPart; }
    // The explorer is made when it is first asked for (the advanced view
    // shown): until then the model's tree changes have nothing to reach, and
    // the explorer reads the whole settings tree as it is first shown.
    IExplorerPart& GetExplorer();
    IExplorerPart* GetExplorerIfMade() const { return explorer.get(); }
    IPrintAllPart& GetPrintAll() { return *printAll; }
    CPropertyPageTopbar& GetTopBar() { return *topBar; }
    CStartConfigHtmlView* GetStartPage() const { return startPage; }
    CFinishConfigHtmlView* GetFinishPage() const { return finishPage; }
    QLabel* GetStatusText() const { return statusText; }
    QToolBar* GetToolBar() const { return toolBar; }
    // The size of a page's window while it is shown.
    QSize GetPageAreaSize() const;

    // The document just opened or saved becomes the first recent file.
    void AddToRecentDocuments(const Util::String& path) { recentFiles.Add(path); }
    const CRecentFileList& GetRecentFiles() const { return recentFiles; }

    // Runs a command as the menu would; false when nothing handles it. A
    // modal window in front of the main window refuses it with a word.
    bool RunCommand(int command);
    // A command the program gives itself while it does what the user asked,
    // perhaps in a modal window of its own: not held back by that window.
    bool RunOwnCommand(int command);
    // Something besides the operation dialogs that counts as an operation, to
    // the command gate and to an operation's start, under its name, while the
    // window lives: holds answers, when a command that waits for operations or
    // a start comes, whether it holds it back (it may end itself there and
    // let it go).
    void CountAsOperation(const char* name, std::function<bool()> holds, std::function<bool()> giveWay = {});
    // The options sheet on the page (COptionsDialog's page numbers; -1 the
    // page shown last).
    void ShowOptions(int page);
    // How web and help addresses are opened; the desktop's program unless
    // replaced (tests). Null puts the desktop's back.
    static void SetUrlOpener(std::function<bool(const Util::String&)> opener);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool RunCommandAs(int command, bool (MFCUtil::CCommands::*execute)(int, QWidget*));
    // The keys go to the page's window: its second pane when it is split.
    static void FocusPageWindow(QWidget& window);
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void CreatePages();
    void RegisterCommands();
    // The window's own handler and update handler of a command. A command
    // waits while an operation runs unless it is declared to go on then.
    void HandleCommand(int command, std::function<void()> handler,
                       MFCUtil::CCommands::WhileOperationsRun whileOperationsRun =
                           MFCUtil::CCommands::WhileOperationsRun::Wait);
    void UpdateCommand(int command, std::function<void(MFCUtil::CCmdUI&)> handler);
    void RestorePlacement();
    void SavePlacement() const;
    bool ConfirmClose();
    // The gate every command that waits for operations passes: while an
    // operation runs it is refused, with a word: true when refused.
    bool RefusesCommand(QObject* context);
    // Stops the operations that wait on a call beneath this one (a question
    // their worker asked); true when there were any.
    bool StopAnsweredOperations();
    // Tells each running operation that it goes on while the close asks.
    void SayOperationsGoOn();
    // Stops every operation and waits, the window's events going on, until
    // each has ended with its clean-up.
    void StopOperations();
    void ReportSettleFailure(const char* cause);
    // The drag's answer at the pointer, with its cursor shown.
    MFCUtil::LRESULT AskDragCursor();
    bool RelayDrag(QEvent* event);
    void ShowContextHelpAt(const QPoint& globalPoint);
    // The mouse's back and forward buttons over the window step the pages
    // (a web page's own history first); false for any other press.
    bool StepByMouseButton(QObject* watched, const QMouseEvent& event);
    void RegisterOwnCommands();
    void OnIdentify();
    void OnFetch();
    void OnStore();
    // The firmware tool (true) or the command-console tool on the current port.
    void StartTool(bool firmware);
    // Offers to close the maker's tools this window started that still run idle.
    void OfferToCloseTools();
    static void CheckForUpdates();
    void OnHelp();
    void OnFind();
    void OnFindNext(const Util::String& text, unsigned flags);
    // File > Recent Files: opens entry index again; the current document's own
    // entry offers to revert to its saved version.
    void OpenRecentFile(int index);
    // False, having told the user, when the recent file is gone or cannot be
    // read; a gone file's entry leaves the list when the user agrees.
    bool CanOpenRecentFile(const Util::String& path);
    void FillRecentFilesMenu(QMenu* menu) const;

    MFCUtil::CAppBase& app;
    bool closing = false;
    bool closeAfterAnswers = false;  // a close comes again once the questions beneath it have returned
    std::function<CConfigDoc*()> document;
    std::vector<CPropertyPageInfo*> pages;
    CPropertyPageInfo* currentPage = nullptr;
    int nextWindowId;
    int displayMode = -1;
    bool& reviewPages;
    bool& propertyPages;
    bool& metric;
    int& storedDisplayMode;

    QStackedWidget* views = nullptr;     // the wizard view and the explorer
    QWidget* wizardView = nullptr;
    CPropertyPageTopbar* topBar = nullptr;
    QStackedWidget* pageArea = nullptr;
    QToolBar* toolBar = nullptr;
    QLabel* statusIcon = nullptr;
    // The standard icon the status bar shows (-1: none), drawn at that pixel ratio.
    int statusIconShown = -1;
    qreal statusIconRatio = 0;
    QLabel* statusText = nullptr;
    QTimer* idleTimer = nullptr;
    bool inIdlePass = false;
    // A pass is due when the title's modified mark may be compared again.
    bool markRecheckQueued = false;
    CStartConfigHtmlView* startPage = nullptr;
    CFinishConfigHtmlView* finishPage = nullptr;
    std::unique_ptr<IProductsPagePart> productsPart;
    std::unique_ptr<IExplorerPart> explorer;
    std::unique_ptr<IPrintAllPart> printAll;
    std::vector<QAction*> pageToolbarActions;
    CRecentFileList recentFiles;

    QPointer<QWidget> dragSource;
    QPointer<QWidget> dragTarget;
    const CDropObject* dragObject = nullptr;
    QPoint dragStart;
    bool contextHelp = false;
    bool firmwareToolStarted = false;
    bool consoleToolStarted = false;
    // The open find dialog (it deletes itself and clears this when closed),
    // and whether its next search starts from the top.
    CFindDialog* findDialog = nullptr;
    bool findFromStart = true;
    // The help viewer, made the first time help is asked for.
    CHelpViewer* helpViewer = nullptr;

public:
    CFindDialog* GetFindDialog() const { return findDialog; }
    CHelpViewer* GetHelpViewer() const { return helpViewer; }
};

// What Identify tells about the product answering on the port.
Util::String IdentifyText(const Util::String& port, const Util::ProductID& identity);
// The port's number as the maker's tools take it: the digits after "COM" or
// "USB", nothing else.
Util::String ToolPortNumber(const Util::String& port);
