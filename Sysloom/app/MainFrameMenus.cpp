// The main window's menus, toolbar, status bar and the commands it handles
// itself.

#include "app/MainFrame.h"

#include "app/AppCommands.h"
#include "document/ConfigDoc.h"
#include "app/PortScan.h"
#include "app/ToolbarImages.h"
#include "app/TopBar.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "uiframework/app/Commands.h"
#include "uiframework/app/Menus.h"
#include "uiframework/asyncop/AsyncOpDialog.h"
#include "uiframework/asyncop/OperationGate.h"
#include "uiframework/app/StringTable.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/dialogs/AboutDialog.h"
#include "uiframework/dialogs/FileDialogBase.h"
#include "uiframework/dialogs/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <initializer_list>

namespace {

// Builds the main window's menus, toolbar, status bar and shortcuts from constant tables, and
// registers the handlers behind them. A command id is the link between the parts: the tables name
// it, CreateMenus and CreateToolBar attach items, keys and icons to it, and RegisterCommands gives
// it an action and often a state handler. Shortcuts and toolbar buttons use the action that
// CCommands holds for the id, while menu items are appended separately and refreshed when their
// menu is about to open. Developer mode adds menu items and, in step with them, the handlers they
// need.
struct MenuEntry {
    int command;  // 0: a separator
    // "&" marks the mnemonic letter, and what follows the tab is the key shown beside the item.
    // That part is only a label: the key itself works through kAccelerators, so both have to be
    // changed together.
    const char* text;
};

// The menu bar, as the user sees it. Items whose command nothing handles yet
// are shown greyed.
const MenuEntry kFileMenu[] = {
    {AppCommand::FileNew, "&New\tCtrl+N"},
    {AppCommand::FileOpen, "&Open...\tCtrl+O"},
    {AppCommand::FileSave, "&Save\tCtrl+S"},
    {AppCommand::FileSaveAs, "Save &As..."},
    {0, nullptr},
    {AppCommand::Identify, "&Identify..."},
    {AppCommand::Fetch, "Fetc&h..."},
    {AppCommand::Store, "S&tore..."},
    {AppCommand::UpdateFirmware, "&Update Firmware..."},
    {AppCommand::ControlWindow, "Control &Window..."},
    {0, nullptr},
    {AppCommand::Print, "&Print...\tCtrl+P"},
    {AppCommand::PrintPreview, "Print Pre&view"},
    {AppCommand::PrintSetup, "P&rinter Setup..."},
    {0, nullptr},
    {AppCommand::Exit, "E&xit"},
};
// CreateMenus appends kProductsViewMenu to this table and, in developer mode, kDeveloperViewMenu.
// Those two begin with a separator for that reason.
const MenuEntry kViewMenu[] = {
    {AppCommand::InformationBar, "&Information Bar"},
    {AppCommand::BreadcrumbTrail, "&Breadcrumb Trail"},
    {0, nullptr},
    {AppCommand::Metric, "&Metric"},
    {AppCommand::Imperial, "Imp&erial"},
    {0, nullptr},
    {AppCommand::NextPage, "&Next Page\tAlt+Right"},
    {AppCommand::PreviousPage, "&Previous Page\tAlt+Left"},
    {AppCommand::ReviewPages, "Re&view Pages"},
    {AppCommand::PropertyPages, "Propert&y Pages"},
    {0, nullptr},
    {AppCommand::Options, "&Options"},
};
// The Products page's own items: they reach the page while it is current.
const MenuEntry kProductsViewMenu[] = {
    {0, nullptr},
    {32307, "&Resource Bar"},
    {32274, "&Legend"},
    {32275, "&Auto Arrange"},
};
// The diagram's connection views, the submenu View > Connections after the
// resource bar item.
const MenuEntry kConnectionsMenu[] = {
    {AppCommand::ControlBusView, "&Comms"},
    {AppCommand::AudioSourceView, "&Audio Source"},
    {AppCommand::VideoView, "&Video"},
    {AppCommand::SpeakerView, "&Speaker"},
};
const MenuEntry kInsertMenu[] = {
    {32260, "&Controller..."},
    {457, "Spea&ker..."},
    {32231, "&Orvane Source..."},
    {458, "O&ther Source..."},
    {32292, "&Amplifier..."},
    {32291, "Other Pro&duct..."},
    {32219, "&Phantom..."},
};
// Added only when app.developerMode is set. RegisterCommands tests the same flag before it
// registers these ids, so items and handlers appear together.
const MenuEntry kDeveloperViewMenu[] = {
    {0, nullptr},
    {AppCommand::Advanced, "A&dvanced"},
    {AppCommand::Wizard, "&Wizard"},
};
// The explorer list's columns, a submenu of the developer's view items.
const MenuEntry kExplorerColumnsMenu[] = {
    {AppCommand::ExplorerColumnFirst, "&Description"},
    {AppCommand::ExplorerColumnFirst + 1, "&Type"},
    {AppCommand::ExplorerColumnFirst + 2, "&Raw Value"},
    {AppCommand::ExplorerColumnFirst + 3, "&Byte Address"},
    {AppCommand::ExplorerColumnFirst + 4, "&Word Address"},
    {AppCommand::ExplorerColumnFirst + 5, "&Initial"},
    {AppCommand::ExplorerColumnFirst + 6, "De&fault"},
    {AppCommand::ExplorerColumnFirst + 7, "&Memory Address"},
};
const MenuEntry kHelpMenu[] = {
    {AppCommand::Help, "Configuration Program &Help"},
    {AppCommand::CheckForUpdates, "&Check for Updates..."},
    {0, nullptr},
    {AppCommand::About, "&About the Orvane Configuration Program..."},
};

// The toolbar: 0 is a separator.
const int kToolbar[] = {
    AppCommand::FileNew, AppCommand::FileOpen, AppCommand::FileSave, 0, AppCommand::PrintDirect, 0,
    AppCommand::PreviousPage, AppCommand::NextPage, 0, AppCommand::Fetch, AppCommand::Store, 0,
    AppCommand::ControlWindow, 0, AppCommand::Options, 0, AppCommand::ContextHelp, 0, AppCommand::Help,
};

struct Accelerator {
    int command;
    // An initializer_list refers to its array without owning it. Here the arrays last as long as
    // kAccelerators because they are written in its initializer; a list assigned to an entry later
    // would leave keys pointing at a dead temporary.
    std::initializer_list<QKeySequence> keys;
};

// One row per command, with all of its keys. CreateMenus hands each row to setShortcuts, which
// replaces earlier keys, so a second row for the same command would silently drop the keys of the
// first.
const Accelerator kAccelerators[] = {
    {AppCommand::Copy, {QKeySequence(QStringLiteral("Ctrl+C")), QKeySequence(QStringLiteral("Ctrl+Ins"))}},
    {AppCommand::Cut, {QKeySequence(QStringLiteral("Shift+Del")), QKeySequence(QStringLiteral("Ctrl+X"))}},
    {AppCommand::Paste, {QKeySequence(QStringLiteral("Ctrl+V")), QKeySequence(QStringLiteral("Shift+Ins"))}},
    {AppCommand::Find, {QKeySequence(QStringLiteral("Ctrl+F"))}},
    {AppCommand::Undo, {QKeySequence(QStringLiteral("Ctrl+Z")), QKeySequence(QStringLiteral("Alt+Backspace"))}},
    {AppCommand::Redo, {QKeySequence(QStringLiteral("Ctrl+Y"))}},
    {AppCommand::FileClose, {QKeySequence(QStringLiteral("Ctrl+W"))}},
    {AppCommand::FileNew, {QKeySequence(QStringLiteral("Ctrl+N"))}},
    {AppCommand::FileOpen, {QKeySequence(QStringLiteral("Ctrl+O"))}},
    {AppCommand::FileSave, {QKeySequence(QStringLiteral("Ctrl+S"))}},
    {AppCommand::Print, {QKeySequence(QStringLiteral("Ctrl+P"))}},
    {AppCommand::NextPage, {QKeySequence(QStringLiteral("Alt+Right"))}},
    {AppCommand::PreviousPage, {QKeySequence(QStringLiteral("Alt+Left"))}},
    {AppCommand::NextPane, {QKeySequence(QStringLiteral("F6"))}},
    {AppCommand::PreviousPane, {QKeySequence(QStringLiteral("Shift+F6"))}},
    {AppCommand::ContextHelp, {QKeySequence(QStringLiteral("Shift+F1"))}},
    {AppCommand::Help, {QKeySequence(QStringLiteral("F1"))}},
};

// Appends the half-open range from first up to but not including last. Id 0 becomes a separator
// and its text is not read, which is why it may be null. Texts are taken as Latin-1, so the tables
// cannot hold other characters.
void AddEntries(QMenu* menu, const MenuEntry* first, const MenuEntry* last)
{
    for (const MenuEntry* entry = first; entry != last; ++entry) {
        if (!entry->command) {
            MFCUtil::AppendMenuSeparator(menu);
            continue;
        }
        QAction* item = MFCUtil::AppendMenuItem(menu, MFCUtil::MF_STRING, entry->command, QString::fromLatin1(entry->text));
        // The tip comes from the string resource with the same id, cut at the first line break:
        // "Opens a file\nOpen" gives "Opens a file". A string without a break is used whole.
        item->setStatusTip(MFCUtil::ToQString(MFCUtil::LoadString(entry->command)).section(QLatin1Char('\n'), 0, 0));
    }
}

// Takes the length from the array type, so a table can grow without a count to keep in step. The
// call inside passes two pointers and therefore picks the other overload.
template <size_t N>
void AddEntries(QMenu* menu, const MenuEntry (&entries)[N])
{
    AddEntries(menu, entries, entries + N);
}

// A linear search through the tables listed here; a command in a table that is not searched does
// not count. Separators are entries too, so id 0 is found at the first one in kFileMenu and gives
// true. IsPageCommand has to turn 0 away beforehand.
bool IsMenuCommand(int command)
{
    for (const MenuEntry& entry : kFileMenu)
        if (entry.command == command)
            return true;
    for (const MenuEntry& entry : kViewMenu)
        if (entry.command == command)
            return true;
    for (const MenuEntry& entry : kDeveloperViewMenu)
        if (entry.command == command)
            return true;
    for (const MenuEntry& entry : kProductsViewMenu)
        if (entry.command == command)
            return true;
    for (const MenuEntry& entry : kInsertMenu)
        if (entry.command == command)
            return true;
    for (const MenuEntry& entry : kConnectionsMenu)
        if (entry.command == command)
            return true;
    for (const MenuEntry& entry : kHelpMenu)
        if (entry.command == command)
            return true;
    return false;
}

}  // namespace

// Tells whether an id belongs to the commands a page may use: the id range of the pages, both ends
// included, four ids named one by one, or anything in the menu tables that IsMenuCommand searches.
bool IsPageCommand(int command)
{
    // Without this test 0 would be accepted, because the separators in the menu tables carry it.
    if (command == 0)
        return false;
    if (command >= AppCommand::FirstPageId && command <= AppCommand::LastPageId)
        return true;
    switch (command) {
    // These four have handlers but no entry in the menu tables, so the search in the default
    // branch would not find them.
    case AppCommand::HomePage:
    case AppCommand::FaqPage:
    case AppCommand::ToolsPage:
    case AppCommand::NextPageNoCheck:
        return true;
    default:
        return IsMenuCommand(command);
    }
}

// Fills the menu bar, then attaches the shortcuts. Item states are not kept current all the time:
// each menu refreshes its own when it is about to show. The menu serves as context object of its
// own connection, so the connection ends when the menu is destroyed.
void CMainFrame::CreateMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    AddEntries(file, kFileMenu);
    // The recent files go between the printer items and Exit.
    QMenu* recent = new QMenu(QStringLiteral("Recent &Files"), file);
    recent->setObjectName(QStringLiteral("RecentFilesMenu"));
    // Relies on Exit being the last entry of kFileMenu. The submenu and a new separator are both
    // inserted before it, which gives: separator from the table, Recent Files, new separator,
    // Exit.
    QAction* exitItem = file->actions().back();
    file->insertMenu(exitItem, recent);
    file->insertSeparator(exitItem);
    // The list is rebuilt whenever the File menu opens, so code that changes recentFiles has no
    // menu to update. The submenu is filled before the File menu's own items are refreshed.
    connect(file, &QMenu::aboutToShow, file, [this, file, recent] {
        FillRecentFilesMenu(recent);
        MFCUtil::UpdateMenu(file);
    });
    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    AddEntries(view, kViewMenu);
    AddEntries(view, kProductsViewMenu);
    QMenu* connections = new QMenu(QStringLiteral("&Connections"), view);
    connections->setObjectName(QStringLiteral("ConnectionsMenu"));
    AddEntries(connections, kConnectionsMenu);
    // The command id is read back from the data of each item, so this depends on AppendMenuItem
    // having stored it there.
    for (QAction* item : connections->actions())
        item->setIcon(ToolbarImage(item->data().toInt()));
    connect(connections, &QMenu::aboutToShow, connections, [connections] { MFCUtil::UpdateMenu(connections); });
    // After "Resource Bar": before the two items that follow it.
    const QList<QAction*> viewItems = view->actions();
    // The list now ends with Resource Bar, Legend, Auto Arrange, so size - 2 is Legend and the
    // submenu lands right after Resource Bar. This has to happen before the developer items are
    // appended, as they would shift the count from the end; new items in kProductsViewMenu shift
    // it as well.
    view->insertMenu(viewItems.at(viewItems.size() - 2), connections);
    if (app.developerMode) {
        AddEntries(view, kDeveloperViewMenu);
        QMenu* columns = view->addMenu(QStringLiteral("E&xplorer Columns"));
        columns->setObjectName(QStringLiteral("ExplorerColumnsMenu"));
        AddEntries(columns, kExplorerColumnsMenu);
        connect(columns, &QMenu::aboutToShow, columns, [columns] { MFCUtil::UpdateMenu(columns); });
    }
    connect(view, &QMenu::aboutToShow, view, [view] { MFCUtil::UpdateMenu(view); });
    QMenu* insert = menuBar()->addMenu(QStringLiteral("&Insert"));
    insert->setObjectName(QStringLiteral("InsertMenu"));
    AddEntries(insert, kInsertMenu);
    connect(insert, &QMenu::aboutToShow, insert, [insert] { MFCUtil::UpdateMenu(insert); });
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    AddEntries(help, kHelpMenu);
    connect(help, &QMenu::aboutToShow, help, [help] { MFCUtil::UpdateMenu(help); });

    MFCUtil::CCommands& commands = MFCUtil::CCommands::Instance();
    for (const Accelerator& accelerator : kAccelerators) {
        // The action is shared: CreateToolBar asks for the same id and shows the same object, so
        // key and button trigger one action.
        QAction* action = commands.Action(accelerator.command);
        action->setShortcuts(QList<QKeySequence>(accelerator.keys));
        // The keys work while this window is the active one, so another top-level window can use
        // the same keys for itself.
        action->setShortcutContext(Qt::WindowShortcut);
        // A QAction's shortcut does nothing until a widget holds the action. This is what makes
        // keys work for commands without a toolbar button, such as Copy or Undo.
        addAction(action);
    }
}

// Rebuilds the submenu from scratch. Entry number index gets the id RecentFile + index, which
// RegisterCommands has bound to OpenRecentFile with that same index, so list order and menu order
// must agree.
void CMainFrame::FillRecentFilesMenu(QMenu* menu) const
{
    menu->clear();
    const std::vector<Util::String>& entries = recentFiles.GetEntries();
    for (size_t index = 0; index < entries.size(); ++index) {
        QString path = MFCUtil::ShownText(entries[index]);
        // Doubled so that a file called "A&B" shows its "&" instead of underlining the B.
        path.replace(QLatin1Char('&'), QLatin1String("&&"));
        // The number is shown from 1, so index 0 reads "&1" and the path. The path goes in with
        // the last arg call, so a "%1" inside a file name is not taken for a placeholder.
        MFCUtil::AppendMenuItem(menu, MFCUtil::MF_STRING, AppCommand::RecentFile + static_cast<int>(index),
                                QStringLiteral("&%1 %2").arg(index + 1).arg(path));
    }
    // Keeps the submenu from being empty. The placeholder uses the id of the first entry, whose
    // update handler disables it while the list is empty, so the refresh below leaves it grey.
    if (entries.empty())
        MFCUtil::AppendMenuItem(menu, MFCUtil::MF_GRAYED, AppCommand::RecentFile, QStringLiteral("Recent File"));
    MFCUtil::UpdateMenu(menu);
    // Greys the submenu's own title in the File menu when there is nothing to open.
    menu->menuAction()->setEnabled(!entries.empty());
}

// Shows the actions of kToolbar in table order, 0 giving a separator. Besides the buttons it also
// sets icons on actions that get no button here.
void CMainFrame::CreateToolBar()
{
    toolBar = addToolBar(QStringLiteral("Standard"));
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    toolBar->setMovable(false);
    toolBar->setIconSize(QSize(16, 16));
    // The button that shows the buttons a narrow window has no room for.
    if (auto* more = toolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QStringLiteral("More toolbar buttons"));
    MFCUtil::CCommands& commands = MFCUtil::CCommands::Instance();
    for (int command : kToolbar) {
        if (!command) {
            toolBar->addSeparator();
            continue;
        }
        QAction* action = commands.Action(command);
        action->setIcon(ToolbarImage(command));
        toolBar->addAction(action);
        // The button exists only after addAction, so it cannot be looked up earlier. It is given
        // the action's status tip as description for screen readers.
        if (QWidget* button = toolBar->widgetForAction(action))
            button->setAccessibleDescription(action->statusTip());
    }
    // None of these commands stands in kToolbar. Their icons are set on the shared actions, so
    // whatever shows one of those actions elsewhere has the picture.
    for (int command : {AppCommand::AudioSourceView, AppCommand::VideoView, AppCommand::SpeakerView,
                        AppCommand::ControlBusView, AppCommand::BrowserBack, AppCommand::BrowserForward,
                        AppCommand::BrowserRefresh, AppCommand::BrowserStop, AppCommand::Undo, AppCommand::Redo})
        commands.Action(command)->setIcon(ToolbarImage(command));
}

void CMainFrame::CreateStatusBar()
{
    statusIcon = new QLabel(statusBar());
    statusIcon->setObjectName(QStringLiteral("StatusIcon"));
    statusIcon->setFixedSize(16, 16);
    statusText = new QLabel(statusBar());
    statusText->setObjectName(QStringLiteral("StatusText"));
    statusBar()->addWidget(statusIcon);
    // Stretch 1 gives the text all the width that the fixed 16 by 16 icon label leaves.
    statusBar()->addWidget(statusText, 1);
}

// Registers the handler with the application-wide command table, naming this window as the object
// it belongs to. `whileOperationsRun` decides whether the command may run during an operation.
void CMainFrame::HandleCommand(int command, std::function<void()> handler,
                               MFCUtil::CCommands::WhileOperationsRun whileOperationsRun)
{
    MFCUtil::CCommands::Instance().SetHandler(command, this, std::move(handler), whileOperationsRun);
}

// Climbs from the widget a command came from towards the top. Meeting a widget of another window,
// or an operation's dialog, gives false at once. A toolbar button passes every step, as its
// parents all belong to this window, and the operation gate then decides. A context that is null
// or not a widget skips the loop and goes straight to the gate.
bool CMainFrame::RefusesCommand(QObject* context)
{
    // A window of its own, and an operation's dialog (with its status lines)
    // inside this one, have commands of their own, whatever their ids.
    for (auto* widget = qobject_cast<QWidget*>(context); widget; widget = widget->parentWidget())
        if (widget->window() != this || qobject_cast<MFCUtil::CAsyncOpDialog*>(widget))
            return false;
    return MFCUtil::RefuseWhileOperationRuns(this);
}

// The counterpart of HandleCommand: the handler receives a CCmdUI, on which it sets whether the
// command is enabled or checked.
void CMainFrame::UpdateCommand(int command, std::function<void(MFCUtil::CCmdUI&)> handler)
{
    MFCUtil::CCommands::Instance().SetUpdateHandler(command, this, std::move(handler));
}

// Registers the file, view and page commands, then calls RegisterOwnCommands for the product and
// tool commands. The lambdas capture this window and look up document, pages and flags when they
// run, so the order of registration does not fix any state.
void CMainFrame::RegisterCommands()
{
    using MFCUtil::CCmdUI;
    const auto handle = [this](int command, std::function<void()> handler,
                              MFCUtil::CCommands::WhileOperationsRun whileOperationsRun =
                                  MFCUtil::CCommands::WhileOperationsRun::Wait) {
        HandleCommand(command, std::move(handler), whileOperationsRun);
    };
    const auto update = std::bind_front(&CMainFrame::UpdateCommand, this);
    constexpr auto goOn = MFCUtil::CCommands::WhileOperationsRun::GoOn;

    handle(AppCommand::FileNew, [this] {
        // The document is tested first, so without one the user is not asked about saving. A
        // cancelled save leaves the document as it is.
        if (CConfigDoc* doc = document(); doc && app.SaveAllModified())
            doc->OnNewDocument();
    });
    handle(AppCommand::FileOpen, [this] {
        MFCUtil::CFileDialogBase dialog(true, "ovl", nullptr, MFCUtil::CFileDialogBase::OFN_FILEMUSTEXIST,
                                        MFCUtil::CFileDialogBase::FT_LAYOUT, this);
        // The file is chosen before the save question comes up. Cancelling either step returns
        // with the current document still open.
        if (dialog.DoModal() != MFCUtil::IDOK || !app.SaveAllModified())
            return;
        if (CConfigDoc* doc = document())
            doc->OnOpenDocument(dialog.GetPathName());
    });
    // Shared by Save and Save As; without a document both are disabled.
    const auto canSave = [this](CCmdUI& state) {
        CConfigDoc* doc = document();
        state.Enable(doc && doc->OnUpdateFileSave());
    };
    handle(AppCommand::FileSave, [this] {
        if (CConfigDoc* doc = document())
            doc->DoSave(doc->GetPathName(), true);
    });
    update(AppCommand::FileSave, canSave);
    handle(AppCommand::FileSaveAs, [this] {
        if (CConfigDoc* doc = document())
            doc->DoSave({}, true);
    });
    update(AppCommand::FileSaveAs, canSave);
    // Closing the window stops the operations and waits for them.
    handle(AppCommand::Exit, [this] { close(); }, goOn);
    // A single-window program: closing its document closes the window.
    handle(AppCommand::FileClose, [this] { close(); }, goOn);
    // One handler per possible slot, each with its own copy of index, since the loop variable is
    // gone by the time a handler runs. Menu ids beyond RecentFile + kSize - 1 would have no
    // handler, so the list must not hold more than kSize entries.
    for (int index = 0; index < CRecentFileList::kSize; ++index)
        handle(AppCommand::RecentFile + index, [this, index] { OpenRecentFile(index); });
    update(AppCommand::RecentFile, [this](CCmdUI& state) { state.Enable(!recentFiles.GetEntries().empty()); });
    handle(AppCommand::ContextHelp, [this] { StartContextHelp(); }, goOn);
    handle(
        AppCommand::About,
        [this] {
            MFCUtil::CAboutDialog about(this);
            about.DoModal();
        },
        goOn);
    handle(AppCommand::Fetch, [this] { OnFetch(); });
    handle(AppCommand::Store, [this] { OnStore(); });
    // Uses the same test as the follow-up questions after a store: a product that is no
    // loudspeaker and has the Comms flag. One such product is enough, while an empty system or one
    // of loudspeakers alone leaves Store grey.
    update(AppCommand::Store, [](CCmdUI& state) {
        bool storable = false;
        for (const CProduct* product : SystemProducts())
            storable = storable || (product && !product->IsSpeaker() && product->HasTypeFlag(TypeFlags::Comms));
        state.Enable(storable);
    });

    // The views go on while an operation runs.
    handle(AppCommand::InformationBar, [this] { topBar->ShowInformation(!topBar->IsInformationShown()); }, goOn);
    // The check mark is read from the bar itself, as is the value that the handler reverses, so
    // there is no second flag to fall out of step.
    update(AppCommand::InformationBar, [this](CCmdUI& state) { state.SetCheck(topBar->IsInformationShown()); });
    handle(AppCommand::BreadcrumbTrail, [this] { topBar->ShowTrail(!topBar->IsTrailShown()); }, goOn);
    update(AppCommand::BreadcrumbTrail, [this](CCmdUI& state) { state.SetCheck(topBar->IsTrailShown()); });
    // Each unit item sets its own unit.
    handle(AppCommand::Metric, [this] { SetMetric(true); }, goOn);
    // Both unit items are checked from the one flag `metric`, so exactly one of them carries the
    // mark. Choosing the marked item again just sets the same unit.
    update(AppCommand::Metric, [this](CCmdUI& state) { state.SetCheck(metric); });
    handle(AppCommand::Imperial, [this] { SetMetric(false); }, goOn);
    update(AppCommand::Imperial, [this](CCmdUI& state) { state.SetCheck(!metric); });
    handle(AppCommand::NextPage, [this] { StepPage(true); });
    update(AppCommand::NextPage, [this](CCmdUI& state) {
        // In display mode 1 the step goes through the explorer, otherwise through the pages, so
        // the enabled state has to ask the matching side. PreviousPage mirrors this.
        state.Enable(displayMode == 1 ? GetExplorer().CanStep(true) : GetNextPage() != nullptr);
    });
    handle(AppCommand::PreviousPage, [this] { StepPage(false); });
    update(AppCommand::PreviousPage, [this](CCmdUI& state) {
        state.Enable(displayMode == 1 ? GetExplorer().CanStep(false) : GetPreviousPage() != nullptr);
    });
    handle(AppCommand::NextPageNoCheck, [this] {
        // Goes to the next page directly through ShowPage instead of StepPage, and does nothing on
        // the last one.
        if (CPropertyPageInfo* page = GetNextPage())
            ShowPage(page, true);
    });
    handle(AppCommand::ReviewPages, [this] {
        // The flag is reversed before the page is chosen, so that ShowLastFinishedPage already
        // works with the new setting. PropertyPages keeps the same order.
        reviewPages = !reviewPages;
        ShowLastFinishedPage();
    });
    update(AppCommand::ReviewPages, [this](CCmdUI& state) { state.SetCheck(reviewPages); });
    handle(AppCommand::PropertyPages, [this] {
        propertyPages = !propertyPages;
        ShowLastFinishedPage();
    });
    update(AppCommand::PropertyPages, [this](CCmdUI& state) { state.SetCheck(propertyPages); });
    RegisterOwnCommands();
    // The same flag adds the matching items in CreateMenus. Without developer mode these ids get
    // no handlers here.
    if (app.developerMode) {
        handle(AppCommand::Wizard, [this] { SetDisplayMode(0); });
        update(AppCommand::Wizard, [this](CCmdUI& state) { state.SetCheck(displayMode == 0); });
        handle(AppCommand::Advanced, [this] { SetDisplayMode(1); });
        update(AppCommand::Advanced, [this](CCmdUI& state) { state.SetCheck(displayMode == 1); });
        // The explorer list's columns 3 to 10, switched in the advanced view only.
        for (int command = AppCommand::ExplorerColumnFirst; command <= AppCommand::ExplorerColumnLast; ++command) {
            // The ids are consecutive, and so are the columns from 3 on: ExplorerColumnFirst gives
            // 3, ExplorerColumnFirst + 2 (Raw Value) gives 5 and ExplorerColumnFirst + 7 gives 10.
            // The order of kExplorerColumnsMenu has to follow the explorer's columns.
            const int column = command - AppCommand::ExplorerColumnFirst + 3;
            handle(
                command,
                [this, column] {
                    // Tests the mode itself as well as relying on the greyed item, so a call that
                    // arrives in display mode 0 leaves the explorer alone. The new visibility is
                    // the reverse of what the explorer reports at that moment.
                    if (displayMode == 1)
                        GetExplorer().SetColumnVisible(column, !GetExplorer().IsColumnVisible(column));
                },
                goOn);
            update(command, [this, column](CCmdUI& state) {
                state.Enable(displayMode == 1);
                // Looking at the menu does not make the explorer; showing the advanced view does.
                if (const IExplorerPart* explorer = GetExplorerIfMade())
                    state.SetCheck(explorer->IsColumnVisible(column));
            });
        }
    }
}
