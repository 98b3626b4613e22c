// The main window's page list: adding, showing, stepping through and removing
// pages, and the page toolbar sets.

#include "app/MainFrame.h"

#include "app/AppCommands.h"
#include "app/PageStandIn.h"
#include "app/TopBar.h"
#include "model/products/ModelApplication.h"
#include "uiframework/app/Commands.h"
#include "uiframework/controls/ReaderEvents.h"
#include "uiframework/dialogs/DialogBase.h"
#include "uiframework/core/WindowUtil.h"

#include <QAction>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>

#include <algorithm>

namespace {

// ShowPage sends this down the window tree of the page about to be left; a nonzero answer from a
// visible window keeps that page on screen.
constexpr unsigned kLinkBusy = MFCUtil::WM_APP + 4;

}  // namespace

// Ids are handed out in the order pages are added, and a page without a window uses one up too.
// The id belongs to the page's window and not to its place in the list, so sorting the list does
// not change it.
void CMainFrame::AddPage(CPropertyPageInfo* page)
{
    QWidget* window = page->GetWnd();
    const int id = nextWindowId++;
    if (window) {
        MFCUtil::SetControlId(window, id);
        if (window->parentWidget() != pageArea)
            window->setParent(pageArea);
        if (pageArea->indexOf(window) < 0) {
            // The stack puts a window it takes under the others, which paints
            // the page shown again where the window lies; a window not shown
            // yet lies outside the area (its size kept) until the stack shows
            // it in the area.
            if (!window->isVisible())
                window->move(-window->width(), -window->height());
            pageArea->addWidget(window);
        }
        window->setWindowTitle(QString::fromLatin1(page->GetTitle().c_str()));
    }
    // Pages whose id lies past the command range are still listed and can be reached by stepping;
    // they just have no command of their own.
    if (id <= AppCommand::LastPageId)
        MFCUtil::CCommands::Instance().SetHandler(id, this, [this, id] {
            // The handler keeps the id, not the page pointer: Made may have put another object in
            // the page's place since, and RemovePagesOf may have deleted it. An id that is no
            // longer found does nothing.
            if (CPropertyPageInfo* target = FindPageByWindowId(id))
                ShowPage(target);
        });
    pages.push_back(page);
    RequestIdleUpdate();
}

// Gives -1 for null or a page not in the list. Callers add 1 to or subtract 1 from the result
// without testing it, so their loops must cope with -1.
int CMainFrame::IndexOfPage(const CPropertyPageInfo* page) const
{
    const auto found = std::find(pages.begin(), pages.end(), page);
    return found == pages.end() ? -1 : static_cast<int>(found - pages.begin());
}

CPropertyPageInfo* CMainFrame::Made(CPropertyPageInfo* page)
{
    auto* standIn = dynamic_cast<CPageStandIn*>(page);
    if (!standIn)
        return page;
    CPropertyPageInfo* made = standIn->Build();
    QWidget* window = made->GetWnd();
    MFCUtil::SetControlId(window, MFCUtil::GetControlId(standIn));
    window->setParent(pageArea);
    pageArea->insertWidget(pageArea->indexOf(standIn), window);
    window->setWindowTitle(QString::fromLatin1(made->GetTitle().c_str()));
    made->SetDone(standIn->IsDone());
    std::replace(pages.begin(), pages.end(), page, made);
    if (currentPage == page)
        currentPage = made;
    // removeWidget only takes the window out of the stack and does not delete it, hence the delete
    // that follows.
    pageArea->removeWidget(standIn);
    delete standIn;
    return made;
}

const std::vector<CPropertyPageInfo*>& CMainFrame::GetPages()
{
    for (CPropertyPageInfo* page : std::vector<CPropertyPageInfo*>(pages))
        Made(page);
    return pages;
}

// Returns true when the page is the current one at the end. False means null was passed, a window
// was busy, or OnLeave or OnEnter refused; currentPage then still names the page shown before.
// skipLeaveCheck leaves out OnLeave only.
bool CMainFrame::ShowPage(CPropertyPageInfo* page, bool skipLeaveCheck)
{
    if (!page)
        return false;
    page = Made(page);
    if (page == currentPage)
        return true;
    const MFCUtil::CTellFocusOnceShown tellFocus(*this);
    if (currentPage && currentPage->GetWnd() &&
        MFCUtil::SendMessageToTree(currentPage->GetWnd(), kLinkBusy, 0, 0,
                                   MFCUtil::SMT_STOP_AT_NONZERO | MFCUtil::SMT_VISIBLE_ONLY) != 0)
        return false;
    CWaitCursor wait;
    QWidget* shown = currentPage ? currentPage->GetWnd() : nullptr;
    // Two pages that share one window change over without OnLeave, OnEnter or a new information
    // text.
    if (page->GetWnd() != shown) {
        // The signed distance in the list: from page 2 to page 5 it is 3, and back again -3. It is
        // 1 when no window was shown before, and 0 when either page is not listed.
        int step = 1;
        if (shown) {
            const int from = IndexOfPage(currentPage);
            const int to = IndexOfPage(page);
            step = from < 0 || to < 0 ? 0 : to - from;
        }
        if (!skipLeaveCheck && currentPage && !currentPage->OnLeave(step))
            return false;
        if (!page->OnEnter(step))
            return false;
        if (QWidget* window = page->GetWnd()) {
            pageArea->setCurrentWidget(window);
            FocusPageWindow(*window);
        }
        page->SetShownInfoText(topBar->SetInformationText(page->GetInfoText()));
    }
    currentPage = page;
    // The title is read again on showing, so a change since the page was added reaches the window.
    if (QWidget* window = page->GetWnd())
        window->setWindowTitle(QString::fromLatin1(page->GetTitle().c_str()));
    MFCUtil::InvalidateTree(this);
    RequestIdleUpdate();
    return true;
}

// In a splitter with two or more panes the focus goes into the second one; otherwise it goes
// inside the window as a whole.
void CMainFrame::FocusPageWindow(QWidget& window)
{
    // A control of the page, never the page's own container, which takes no
    // keys and has no name for a screen reader.
    if (auto* splitter = qobject_cast<QSplitter*>(&window); splitter && splitter->count() > 1)
        MFCUtil::FocusInside(splitter->widget(1));
    else
        MFCUtil::FocusInside(&window);
}

void CMainFrame::focusInEvent(QFocusEvent* event)
{
    QMainWindow::focusInEvent(event);
    // The window itself takes no keys: when the focus falls back to it (a
    // dialog closed after the control that had the focus went), it goes on to
    // the page, so that the Menu key and the arrows work there again.
    if (QWidget* window = currentPage ? currentPage->GetWnd() : nullptr; window && window->isVisible())
        FocusPageWindow(*window);
}

// Walks the list without calling Made, so no page gets built for this. Pages not done, and pages
// whose window is not a dialog, are passed over.
void CMainFrame::ExchangePageData(const CProduct& owner, bool save)
{
    for (CPropertyPageInfo* page : pages)
        if (page->GetOwner() == &owner && page->IsDone())
            if (auto* dialog = dynamic_cast<MFCUtil::CDialogBase*>(page->GetWnd()))
                dialog->UpdateData(save);
}

// A null owner removes nothing, so pages that belong to no product cannot be swept away by it.
void CMainFrame::RemovePagesOf(const CProduct* owner)
{
    for (size_t index = 0; index < pages.size();) {
        CPropertyPageInfo* page = pages[index];
        if (!owner || page->GetOwner() != owner) {
            ++index;
            continue;
        }
        if (page == currentPage) {
            // The leave check is skipped so that the page cannot block its own removal. The switch
            // can still fail, and currentPage is then cleared rather than left pointing at a
            // deleted page.
            ShowPage(&productsPart->GetPage(), true);
            if (page == currentPage)
                currentPage = nullptr;
        }
        // The index stays put after an erase: with entry 2 gone, the old entry 3 is now at 2 and
        // is looked at next.
        pages.erase(pages.begin() + static_cast<std::ptrdiff_t>(index));
        if (QWidget* window = page->GetWnd()) {
            pageArea->removeWidget(window);
            // The window is the page: deleting it deletes the page.
            delete window;
        } else {
            delete page;
        }
    }
    RequestIdleUpdate();
}

// The id may be that of the page's window or of one of the first two panes of its splitter; the
// first page that matches wins.
CPropertyPageInfo* CMainFrame::FindPageByWindowId(int id) const
{
    for (CPropertyPageInfo* page : pages) {
        QWidget* window = page->GetWnd();
        if (!window)
            continue;
        if (MFCUtil::GetControlId(window) == id)
            return page;
        if (auto* splitter = qobject_cast<QSplitter*>(window))
            for (int pane = 0; pane < std::min(2, splitter->count()); ++pane)
                if (MFCUtil::GetControlId(splitter->widget(pane)) == id)
                    return page;
    }
    return nullptr;
}

// Going forward needs a current page that is ready; GetPreviousPage does not ask this, so the user
// can go back from an unready page. Pages not available are skipped: from page 1, with page 2
// unavailable, the answer is page 3.
CPropertyPageInfo* CMainFrame::GetNextPage() const
{
    if (!currentPage || !currentPage->IsReady())
        return nullptr;
    for (size_t index = static_cast<size_t>(IndexOfPage(currentPage) + 1); index < pages.size(); ++index)
        if (pages[index]->IsAvailable())
            return pages[index];
    return nullptr;
}

CPropertyPageInfo* CMainFrame::GetPreviousPage() const
{
    for (int index = IndexOfPage(currentPage) - 1; index >= 0; --index)
        if (pages[static_cast<size_t>(index)]->IsAvailable())
            return pages[static_cast<size_t>(index)];
    return nullptr;
}

void CMainFrame::StepPage(bool forward)
{
    if (displayMode == 1) {
        if (GetExplorer().CanStep(forward))
            GetExplorer().Step(forward);
        return;
    }
    if (CPropertyPageInfo* page = forward ? GetNextPage() : GetPreviousPage())
        ShowPage(page);
}

// Only sets the mark and does not clear it on later pages. A lastIndex past the end stops at the
// last page, and a negative one marks nothing.
void CMainFrame::SetPagesDone(int lastIndex)
{
    for (int index = 0; index <= lastIndex && index < static_cast<int>(pages.size()); ++index)
        pages[static_cast<size_t>(index)]->SetDone(true);
    RequestIdleUpdate();
}

// Gives the index just before the first available page that is not done. Unavailable pages do not
// stop the search: done, unavailable, not done gives 1. The result is -1 for an empty list and
// also when the first page is still open.
int CMainFrame::GetLastDonePage() const
{
    if (pages.empty())
        return -1;
    for (size_t index = 0; index < pages.size(); ++index)
        if (pages[index]->IsAvailable() && !pages[index]->IsDone())
            return static_cast<int>(index) - 1;
    return static_cast<int>(pages.size()) - 1;
}

// Looks no further than the current page and stops at the first available page not done. With
// pages 0 and 1 done, 2 open and 3 current, page 1 is shown. If none qualifies, the first page is
// shown, done or not.
void CMainFrame::ShowLastFinishedPage()
{
    CPropertyPageInfo* last = nullptr;
    const int current = IndexOfPage(currentPage);
    for (int index = 0; index <= current && index < static_cast<int>(pages.size()); ++index) {
        CPropertyPageInfo* page = pages[static_cast<size_t>(index)];
        if (!page->IsAvailable())
            continue;
        if (!page->IsDone())
            break;
        last = page;
    }
    if (!last && !pages.empty())
        last = pages.front();
    ShowPage(last);
}

void CMainFrame::SortPages()
{
    // A stable sort keeps pages of equal order in the sequence they were added.
    std::stable_sort(pages.begin(), pages.end(), [](const CPropertyPageInfo* a, const CPropertyPageInfo* b) {
        return a->GetSortOrder() < b->GetSortOrder();
    });
    RequestIdleUpdate();
}

void CMainFrame::SetPageToolbar(int set)
{
    if (printAll->IsPrinting())
        return;
    for (QAction* action : pageToolbarActions) {
        toolBar->removeAction(action);
        // Separators are created with the tool bar as parent and are deleted here; the shared
        // command actions have another parent and are only taken off the bar.
        if (action->parent() == toolBar)
            delete action;
    }
    pageToolbarActions.clear();
    std::vector<int> commands;
    switch (set) {
    case PageToolbar::Products:
        commands = {AppCommand::AudioSourceView, AppCommand::VideoView, AppCommand::SpeakerView,
                    AppCommand::ControlBusView};
        break;
    case PageToolbar::Browser:
        commands = {AppCommand::BrowserBack, AppCommand::BrowserForward, AppCommand::BrowserRefresh,
                    AppCommand::BrowserStop};
        break;
    case PageToolbar::UndoRedo:
        commands = {AppCommand::Undo, AppCommand::Redo};
        break;
    default:
        break;
    }
    QAction* before = MFCUtil::CCommands::Instance().Action(AppCommand::ContextHelp);
    // The set's buttons go between "Options" and context help, after a separator.
    QAction* separator = nullptr;
    // Finds the action just before context help. If it is a separator, the set goes in front of
    // it, so that separator ends up between the set and context help.
    for (QAction* action : toolBar->actions())
        if (action == before)
            break;
        else
            separator = action;
    if (separator && separator->isSeparator())
        before = separator;
    // Returning here keeps an empty set from leaving a separator with nothing after it.
    if (commands.empty())
        return;
    // Everything is inserted before the same action, so the buttons appear in the order listed.
    QAction* leading = toolBar->insertSeparator(before);
    pageToolbarActions.push_back(leading);
    for (int command : commands) {
        QAction* action = MFCUtil::CCommands::Instance().Action(command);
        toolBar->insertAction(before, action);
        pageToolbarActions.push_back(action);
    }
}
