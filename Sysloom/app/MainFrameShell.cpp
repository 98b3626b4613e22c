/*
 * Passes requests about windows, pages and the application on to the main window, its parts and
 * the application object. Calls about product windows and the diagram go to the products part,
 * those about the settings tree to the explorer, and those about the page list to the frame, which
 * owns the order and the current page. Most methods run directly on the caller's thread; a few
 * check the thread or hand the work to the UI thread first. RunAutoStore is the one longer
 * sequence: it runs later from the event loop and ends the program with an exit status.
 */
#include "app/MainFrameShell.h"

#include "app/AppCommands.h"
#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "app/MainWindowParts.h"
#include "app/PortScan.h"
#include "ui/editors/ButtonSplitter.h"
#include "ui/operations/AutoStoreDialog.h"
#include "ui/productspage/connections/ProductConnectionList.h"
#include "uiframework/app/Commands.h"
#include "uiframework/asyncop/AsyncOpDialog.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/SystemMessageBox.h"
#include "model/products/Product.h"
#include "model/system/SpeakerInsertionRules.h"
#include "ui/productspage/ProductCtrl.h"
#include "model/products/ProgramSettings.h"

#include <QApplication>
#include <QMetaObject>
#include <QThread>

// --- product windows and the diagram: the Products page's ---

void CMainFrameShell::CreateProductWindow(CProduct& product, int x, int y)
{
    frame.GetProductsPart().CreateProductWindow(product, x, y);
}

bool CMainFrameShell::HasProductWindow(const CProduct& product) const
{
    return frame.GetProductsPart().HasProductWindow(product);
}

void CMainFrameShell::ShowProductWindow(CProduct& product, bool shown)
{
    frame.GetProductsPart().ShowProductWindow(product, shown);
}

void CMainFrameShell::RefreshProductWindow(CProduct& product)
{
    frame.GetProductsPart().RefreshProductWindow(product);
}

void CMainFrameShell::DestroyProductWindow(CProduct& product)
{
    frame.GetProductsPart().DestroyProductWindow(product);
}

void CMainFrameShell::HoldWindowPlaces(bool held)
{
    frame.GetProductsPart().HoldWindowPlaces(held);
}

bool CMainFrameShell::HasDiagram() const
{
    return frame.GetProductsPart().HasDiagram();
}

void CMainFrameShell::RedrawDiagram()
{
    frame.GetProductsPart().RedrawDiagram();
}

void CMainFrameShell::HoldRepaints(bool held)
{
    frame.GetProductsPart().HoldRepaints(held);
}

void CMainFrameShell::InvalidateConnection(CProduct& product, CConnection& connector)
{
    frame.GetProductsPart().InvalidateConnection(product, connector);
}

void CMainFrameShell::RecalcWindowSizes()
{
    frame.GetProductsPart().RecalcWindowSizes();
}

void CMainFrameShell::PlaceSpeakerWindows()
{
    frame.GetProductsPart().PlaceSpeakerWindows();
}

bool CMainFrameShell::GetViewOption(ViewOption option) const
{
    return frame.GetProductsPart().GetViewOption(option);
}

void CMainFrameShell::SetViewOption(ViewOption option, bool on)
{
    frame.GetProductsPart().SetViewOption(option, on);
}

bool CMainFrameShell::GetProductWindowPlace(const CProduct& product, double& left, double& top) const
{
    return frame.GetProductsPart().GetProductWindowPlace(product, left, top);
}

void CMainFrameShell::MoveProductWindow(CProduct& product, double left, double top)
{
    frame.GetProductsPart().MoveProductWindow(product, left, top);
}

void CMainFrameShell::AutoArrange()
{
    frame.GetProductsPart().AutoArrange();
}

void CMainFrameShell::UpdatePaletteTabs()
{
    frame.GetProductsPart().UpdatePaletteTabs();
}

void CMainFrameShell::RunInsertSpeakerDialog(int position)
{
    frame.GetProductsPart().RunInsertSpeakerDialog(position);
}

// Not a plain read: each call also rebuilds the lists of insertable types before it answers.
bool CMainFrameShell::OffersSpeakersAt(int position)
{
    // The lists follow the system as it now stands.
    UpdateInsertableSpeakerTypes();
    return CProductCtrl::CanInsertSpeakerAt(position);
}

bool CMainFrameShell::IsProductsPageDone() const
{
    return frame.GetProductsPart().GetPage().IsDone();
}

void CMainFrameShell::ShowProductsPage()
{
    // This is an ordinary page change, so the page being left can refuse it. The result is dropped
    // here, and a caller that must know has to look at the current page.
    frame.ShowPage(&frame.GetProductsPart().GetPage());
}

// --- the settings tree: the explorer's ---

void CMainFrameShell::AddToItemTree(CItem& root)
{
    // The explorer is not created for this call. While there is none, this and the other settings
    // tree methods do nothing.
    if (IExplorerPart* explorer = frame.GetExplorerIfMade())
        explorer->AddToItemTree(root);
}

void CMainFrameShell::RemoveFromItemTree(CItem& root)
{
    if (IExplorerPart* explorer = frame.GetExplorerIfMade())
        explorer->RemoveFromItemTree(root);
}

void CMainFrameShell::RefreshPropertyTree()
{
    if (IExplorerPart* explorer = frame.GetExplorerIfMade())
        explorer->RefreshPropertyTree();
}

void CMainFrameShell::ShowFolder(CItem* folder)
{
    if (IExplorerPart* explorer = frame.GetExplorerIfMade())
        explorer->ShowFolder(folder);
}

// --- the page list ---

PageId CMainFrameShell::AddPage(PageKind kind, CProduct* product, const Util::String& category)
{
    CPropertyPageInfo* page = MakeProductPageStandIn(kind, product, category, &frame);
    if (!page)
        return 0;
    // Must come before the id is read below, because the frame assigns the id while adding the
    // page.
    frame.AddPage(page);
    return page->GetWnd() ? MFCUtil::GetControlId(page->GetWnd()) : 0;
}

// Deletes the product's pages, windows included. If one of them is current, the frame first tries
// to go to the products page.
void CMainFrameShell::RemovePagesOf(const CProduct& product)
{
    frame.RemovePagesOf(&product);
}

int CMainFrameShell::GetPageCount() const
{
    return static_cast<int>(frame.GetListedPages().size());
}

void CMainFrameShell::SortPages()
{
    frame.SortPages();
}

// Only asks for a repaint of the page already shown; it does not switch pages, and the painting
// happens later from the event loop.
void CMainFrameShell::ShowCurrentPage()
{
    if (CPropertyPageInfo* page = frame.GetCurrentPage(); page && page->GetWnd())
        page->GetWnd()->update();
}

// On the UI thread the mode has changed when this returns. From another thread the change is
// queued, so the caller must not count on the new mode yet. The queued call is tied to the frame
// and is dropped if the frame is destroyed first.
void CMainFrameShell::SetDisplayMode(int mode)
{
    if (IsUiThread())
        frame.SetDisplayMode(mode);
    else
        QMetaObject::invokeMethod(&frame, [this, mode] { frame.SetDisplayMode(mode); }, Qt::QueuedConnection);
}

// lastPage is a position in the list counted from 0, not a PageId, so it stands for another page
// once SortPages has changed the order.
void CMainFrameShell::SetPagesDone(int lastPage)
{
    frame.SetPagesDone(lastPage);
}

int CMainFrameShell::GetLastDonePage() const
{
    return frame.GetLastDonePage();
}

void CMainFrameShell::FillSourceConnections(PageId page)
{
    if (auto* list = dynamic_cast<CProductConnectionList*>(frame.FindPageByWindowId(page)))
        list->Refresh();
}

void CMainFrameShell::ExchangePageData(const CProduct& product, bool save)
{
    // The product is captured by reference, so it has to stay alive until the work has run.
    MFCUtil::RunWorkOnUiThread([this, &product, save] { frame.ExchangePageData(product, save); });
}

// The leading :: picks the free function of the same name. Without it the method would call itself
// without end; the same holds for ExchangeSoftKeyPageData.
void CMainFrameShell::ReloadSoftKeyPages()
{
    ::ReloadSoftKeyPages();
}

// Unlike ExchangePageData, this makes its call on the caller's own thread.
void CMainFrameShell::ExchangeSoftKeyPageData(const CProduct& product, bool save)
{
    ::ExchangeSoftKeyPageData(product, save);
}

void CMainFrameShell::SendCommand(int command)
{
    frame.RunOwnCommand(command);
}

// --- the application ---

void CMainFrameShell::BeginWaitCursor()
{
    // Qt stacks override cursors, so each call needs its own EndWaitCursor. Off the UI thread both
    // do nothing, which keeps the pairs matched as long as both calls of a pair come from the same
    // thread.
    if (IsUiThread())
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CMainFrameShell::EndWaitCursor()
{
    if (IsUiThread() && QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void CMainFrameShell::StopPortScan()
{
    app.GetPortScan().Stop(kScanStopTimeoutMs);
}

bool CMainFrameShell::UseMetricUnits() const
{
    return frame.UseMetricUnits();
}

void CMainFrameShell::SetMetric(bool metric)
{
    frame.SetMetric(metric);
}

bool CMainFrameShell::IsDeveloperMode() const
{
    return app.developerMode;
}

bool CMainFrameShell::IsUiThread() const
{
    // The application object lives in the UI thread, so its thread is the one to compare with.
    return QThread::currentThread() == app.thread();
}

void CMainFrameShell::RunOnUiThread(const std::function<void()>& work)
{
    MFCUtil::RunWorkOnUiThread(work);
}

void CMainFrameShell::AddToRecentDocuments(const Util::String& path)
{
    frame.AddToRecentDocuments(path);
}

void CMainFrameShell::DestroyMainWindow()
{
    // close() sends a close event, which the window may refuse, so the window can still be there
    // afterwards.
    frame.close();
}

DocumentAction CMainFrameShell::TakeDocumentAction()
{
    return app.TakeDocumentAction();
}

void CMainFrameShell::PostExit(int status)
{
    app.PostExit(status);
}

// Returns at once; the outcome shows only in the exit status. An accepted dialog ends the program
// with 0. A cancelled dialog or a missing controller leads to a message and then 1.
void CMainFrameShell::RunAutoStore()
{
    // After the document has opened, from the event loop: the store's dialog
    // is owned by the main window.
    QMetaObject::invokeMethod(
        &frame,
        [this] {
            const Util::String document = app.GetDocument() ? app.GetDocument()->GetPathName() : Util::String();
            const bool controller = GetSystemController() != nullptr;
            // Starting from cancel sends a run without a controller down the failure path, though
            // no dialog was opened.
            int result = MFCUtil::IDCANCEL;
            Util::String errors;
            if (controller) {
                CAutoStoreDialog dialog(&frame);
                result = dialog.DoModal();
                // Copied out because the dialog is gone by the time the message is put together.
                errors = dialog.GetErrors();
            }
            if (result == MFCUtil::IDOK) {
                app.PostExit(0);
                return;
            }
            // A run started for one store ends once it has said why the store
            // did not happen, whether or not someone is there to see it.
            app.SetExitStatus(1);
            // The first line tells a failed store from a document without a controller; errors
            // from the dialog, if there are any, follow on a line of their own.
            Util::String text = controller ? Util::String::Format("\"%s\" was not stored into the controller.",
                                                                  document.c_str())
                                           : Util::String::Format("\"%s\" was not stored: it holds no controller.",
                                                                  document.c_str());
            if (!errors.empty())
                text += "\n" + errors;
            // The window of a run started for one store is not left to the user.
            frame.hide();
            MFCUtil::ShowMessageBox(MFCUtil::ShownText(text), QString(), MFCUtil::MB_OK | MFCUtil::MB_ICONERROR);
            // Comes after the message box, so that the exit does not cut the message short.
            app.PostExit(1);
        },
        Qt::QueuedConnection);
}

bool CMainFrameShell::IsGreltSwitchOn() const
{
    return app.GetOptions().grelt;
}

void CMainFrameShell::ShowSerialPortOptions()
{
    frame.ShowOptions(1);
}

bool CMainFrameShell::GetAutoAutoPosition() const
{
    // The setting is a number; any value other than 0 counts as on.
    return ProgramSettings::AutoAutoPosition() != 0;
}

void CMainFrameShell::ShowMainWindow(bool shown)
{
    frame.setVisible(shown);
}
