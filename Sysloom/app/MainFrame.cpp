#include "app/MainFrame.h"

#include "app/AppCommands.h"
#include "app/CommandPrompts.h"
#include "document/ConfigDoc.h"
#include "app/HtmlPages.h"
#include "app/MainWindowParts.h"
#include "app/TopBar.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/system/BassConfig.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerWiring.h"
#include "ui/options/OptionsDialog.h"
#include "ui/productspage/connections/LegendDialog.h"
#include "ui/roomcorrection/MeasurementsView.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/app/Commands.h"
#include "uiframework/asyncop/AsyncOpDialog.h"
#include "uiframework/asyncop/OperationGate.h"
#include "uiframework/controls/ReaderEvents.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/core/Text.h"
#include "uiframework/dialogs/DialogBase.h"
#include "uiframework/dialogs/MessageBox.h"
#include "uiframework/dialogs/SystemMessageBox.h"
#include "uiframework/printing/Printable.h"
#include "model/products/ProgramSettings.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include <chrono>

// The program's own images (the information bar's toolbar pictures) are
// linked from a static library: registered before the window is built.
static void RegisterProgramImages()
{
    Q_INIT_RESOURCE(appimages);
}

namespace {

CMainFrame* g_mainFrame = nullptr;

constexpr int kIdleDelayMs = 40;

}  // namespace

CMainFrame::CMainFrame(MFCUtil::CAppBase& app, std::function<CConfigDoc*()> document)
    : app(app),
      document(std::move(document)),
      nextWindowId(AppCommand::FirstPageId),
      reviewPages(ProgramSettings::ReviewPages()),
      propertyPages(ProgramSettings::PropertyPages()),
      metric(ProgramSettings::Metric()),
      storedDisplayMode(ProgramSettings::DisplayMode())
{
    g_mainFrame = this;
    // The legend's "Modify..." opens the options at the page it asks for.
    CLegendDialog::SetOptionsSheet([this](QWidget*, int page) { ShowOptions(page); });
    // The room-correction page's "Options..." opens them at the microphone's page.
    Tulme::CMeasurementsView::Steps().showOptions = [this](QWidget*) { ShowOptions(COptionsDialog::RoomCorrection); };
    RegisterProgramImages();
    ProgramSettings::AutoAutoPosition();
    setObjectName(QStringLiteral("MainFrame"));
    setMinimumSize(800, 600);
    resize(1024, 720);

    idleTimer = new QTimer(this);
    idleTimer->setObjectName(QStringLiteral("idleUpdate"));
    idleTimer->setSingleShot(true);
    idleTimer->setInterval(kIdleDelayMs);
    connect(idleTimer, &QTimer::timeout, this, &CMainFrame::OnIdleUpdate);

    views = new QStackedWidget(this);
    setCentralWidget(views);
    wizardView = new QWidget(views);
    auto* wizardLayout = new QVBoxLayout(wizardView);
    wizardLayout->setContentsMargins(0, 0, 0, 0);
    wizardLayout->setSpacing(0);
    topBar = new CPropertyPageTopbar(wizardView, [this](int id) { return FindPageByWindowId(id); });
    connect(topBar, &CPropertyPageTopbar::HideRequested, this, [this](int command) { RunCommand(command); });
    pageArea = new QStackedWidget(wizardView);
    // Every page shows the document's data: its exchanges write only what the
    // user changed there since the page last showed it.
    MFCUtil::CDialogBase::SetShowsOwnedData(*pageArea);
    wizardLayout->addWidget(topBar);
    wizardLayout->addWidget(pageArea, 1);
    views->addWidget(wizardView);

    printAll = MakePrintAllPart(this);
    // A print job enters the pages and puts them back as they were: nothing
    // may change them meanwhile, under its dialog or its preview.
    CountAsOperation("print preview", [this] { return printAll->IsPreviewing(); });
    CountAsOperation("print job", [this] { return printAll->IsPrinting(); });
    // The page header names the document printed.
    MFCUtil::SetActiveDocumentPathSource([this] {
        const CConfigDoc* doc = this->document ? this->document() : nullptr;
        return doc ? doc->GetPathName() : Util::String();
    });

    RegisterCommandPrompts();
    RegisterCommands();
    // The page shown is the view the menus and the toolbar talk to, wherever
    // the focus is.
    MFCUtil::CCommands::Instance().SetActiveView([this]() -> QWidget* {
        if (displayMode == 1)
            return GetExplorer().GetWindow();
        return currentPage ? currentPage->GetWnd() : nullptr;
    });
    MFCUtil::CCommands::Instance().SetGate(std::bind_front(&CMainFrame::RefusesCommand, this));
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    CreatePages();
    RestorePlacement();
    app.SetMainWnd(this);
    SetMainWindowServices(this);
    qApp->installEventFilter(this);
}

CMainFrame::~CMainFrame()
{
    qApp->removeEventFilter(this);
    MFCUtil::SetActiveDocumentPathSource(nullptr);
    MFCUtil::CCommands::Instance().SetActiveView(nullptr);
    if (GetMainWindowServices() == this)
        SetMainWindowServices(nullptr);
    if (MFCUtil::CAppBase* base = MFCUtil::CAppBase::GetApp())
        base->SetMainWnd(nullptr);
    // The pages go with their windows; the list must not outlive them.
    pages.clear();
    currentPage = nullptr;
    if (g_mainFrame == this) {
        g_mainFrame = nullptr;
        MFCUtil::CCommands::Instance().SetGate(nullptr);
        CLegendDialog::SetOptionsSheet(nullptr);
        Tulme::CMeasurementsView::Steps().showOptions = nullptr;
    }
}

CMainFrame* CMainFrame::Get()
{
    return g_mainFrame;
}

IExplorerPart& CMainFrame::GetExplorer()
{
    if (!explorer) {
        explorer = MakeExplorerPart(views);
        views->addWidget(explorer->GetWindow());
    }
    return *explorer;
}

void CMainFrame::CreatePages()
{
    const auto runCommand = [this](int command) { return RunCommand(command); };
    const auto setToolbar = [this](int set) { SetPageToolbar(set); };

    startPage = new CStartConfigHtmlView(pageArea, runCommand, setToolbar);
    AddPage(startPage);
    startPage->OpenWhenShown(app.LocateFile("help/Welcome.html"));

    productsPart = MakeProductsPagePart(pageArea);
    AddPage(&productsPart->GetPage());

    finishPage = new CFinishConfigHtmlView(pageArea, runCommand, setToolbar);
    AddPage(finishPage);
    finishPage->OpenWhenShown(app.LocateFile("help/Finish.html"));

    ShowPage(pages.front());
    SetDisplayMode(0);
}

bool CMainFrame::RunCommand(int command)
{
    return RunCommandAs(command, &MFCUtil::CCommands::Execute);
}

bool CMainFrame::RunOwnCommand(int command)
{
    return RunCommandAs(command, &MFCUtil::CCommands::ExecuteOwn);
}

bool CMainFrame::RunCommandAs(int command, bool (MFCUtil::CCommands::*execute)(int, QWidget*))
{
    MFCUtil::CCommands& commands = MFCUtil::CCommands::Instance();
    QWidget* from = currentPage && currentPage->GetWnd() ? currentPage->GetWnd() : this;
    const bool handled = (commands.*execute)(command, from) || (commands.*execute)(command, this);
    RequestIdleUpdate();
    return handled;
}

void CMainFrame::RequestIdleUpdate()
{
    if (!idleTimer->isActive())
        idleTimer->start();
}

void CMainFrame::RequestIdleUpdateAfter(const QEvent& event)
{
    if (inIdlePass || event.type() == QEvent::Paint || event.type() == QEvent::UpdateRequest)
        return;
    // What the loop deletes later changes nothing a pass shows (the style's
    // animations, made as a window is laid out, go so); a window going away
    // is told of it by other events too.
    if (event.type() == QEvent::DeferredDelete)
        return;
    RequestIdleUpdate();
}

void CMainFrame::SetDisplayMode(int mode)
{
    if (mode != 1)
        mode = 0;
    if (mode == displayMode)
        return;
    if (mode == 1)
        GetExplorer().RefreshPropertyTree();
    views->setCurrentWidget(mode == 1 ? GetExplorer().GetWindow() : wizardView);
    displayMode = mode;
    storedDisplayMode = mode;
    if (CConfigDoc* doc = document())
        doc->UpdateProducts(false, true);
    RequestIdleUpdate();
}

QSize CMainFrame::GetPageAreaSize() const
{
    return pageArea->size();
}

bool CMainFrame::UseMetricUnits() const
{
    return metric;
}

void CMainFrame::SetMetric(bool on)
{
    // The products' unit items follow the choice when the document settles.
    if (on != metric)
        if (CConfigDoc* doc = document())
            doc->SetModifiedFlag();
    metric = on;
    MFCUtil::InvalidateTree(this);
}

Util::String CMainFrame::GetControllerTypeName() const
{
    const CProduct* controller = GetFirstProduct();
    return CProductType::GetName(controller ? controller->GetProductType() : nullptr);
}

void CMainFrame::UpdateTitle()
{
    // A print job enters pages and changes items for the printout, and puts
    // them back when it ends: while it runs (its dialog, its preview or a box
    // that tells of its failure open) the title keeps what it said before.
    if (printAll && printAll->IsPrinting())
        return;
    const CConfigDoc* doc = document();
    // A change the mark leaves for a later comparison (a large document is
    // compared only once in a while) is compared then, even when nothing
    // else happens meanwhile. Nothing changed: nothing is compared.
    const auto pending = doc ? doc->PendingMarkComparison() : std::nullopt;
    const auto reuse = pending ? *pending - std::chrono::steady_clock::now() : std::chrono::steady_clock::duration{};
    if (reuse > reuse.zero() && !markRecheckQueued) {
        markRecheckQueued = true;
        QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(reuse), this, [this] {
            markRecheckQueued = false;
            RequestIdleUpdate();
        });
    }
    const Util::String pageTitle = displayMode == 0 && currentPage ? currentPage->GetTitle() : Util::String();
    const Util::String title = Util::String::Format(
        "%s - %s [%s%s]", "Orvane Configuration Program", doc ? doc->GetTitle().c_str() : "",
        pageTitle.c_str(), doc && doc->ShowsModified() ? "*" : "");
    const QString text = MFCUtil::ShownText(title);
    if (windowTitle() != text) {
        setWindowTitle(text);
        // Qt tells a screen reader nothing of a new title: the name it keeps
        // for the window would stay the last document's.
        if (MFCUtil::ReaderListens()) {
            QAccessibleEvent renamed(this, QAccessible::NameChanged);
            MFCUtil::TellReader(renamed);
        }
    }
}

void CMainFrame::OnIdleUpdate()
{
    const QScopedValueRollback passing(inIdlePass, true);
    if (CConfigDoc* doc = document())
        doc->AutoWire();
    SettleDocument();
    // The mark compares what the settling brought up to date.
    UpdateTitle();
    MFCUtil::CCommands::Instance().UpdateActions();
    RefreshTopBar();

    Util::String text;
    int icon = -1;
    const CProduct* first = GetFirstProduct();
    if (first) {
        RewireAllSpeakers();
        Util::String message;
        if (!CanWireAllSpeakers(false, &message) || !CanWireAllSpeakers(true, &message)) {
            text = message.substr(0, message.find('\n'));
            icon = 1;
        }
    }
    // What the user has before them now; not in the middle of a change whose
    // dialog is open.
    if (!QApplication::activeModalWidget())
        RememberSpeakerLinksShown();
    // A window that answers the page's status query answers for the windows
    // inside it (the diagram for its product windows): a pass asks no more
    // windows for a larger system.
    if (icon < 0 && currentPage && currentPage->GetWnd()) {
        icon = static_cast<int>(MFCUtil::SendMessageToTree(currentPage->GetWnd(), MFCUtil::WM_APP + 25,
                                                           reinterpret_cast<MFCUtil::WPARAM>(&text), 0,
                                                           MFCUtil::SMT_STOP_AT_NONZERO | MFCUtil::SMT_VISIBLE_ONLY |
                                                               MFCUtil::SMT_STOP_AT_HANDLER));
        if (icon == 0 && text.empty())
            icon = -1;
    }
    // The icon is drawn again only when it or the pixel ratio changes: most
    // passes leave it as it was.
    if (icon >= 0 && icon <= 2) {
        if (icon != statusIconShown || qApp->devicePixelRatio() != statusIconRatio) {
            statusIcon->setPixmap(app.GetStandardIcon(icon).Pixmap(16));
            statusIconShown = icon;
            statusIconRatio = qApp->devicePixelRatio();
        }
        statusIcon->show();
    } else if (statusIconShown >= 0) {
        statusIcon->clear();
        statusIconShown = -1;
    }
    if (app.developerMode && first && (first->IsTavin() || first->IsHovanFamily())) {
        Util::String names;
        for (int layout = 0; layout < CBassConfig::kLayoutCount; ++layout)
            names += (layout ? "/" : "") + CBassConfig::Get(layout).GetName();
        if (text.empty())
            text = names;
        else
            text += " [" + names + "]";
    }
    const QString status = QString::fromLatin1(text.c_str());
    if (statusText->text() != status)
        statusText->setText(status);
}

bool CMainFrame::event(QEvent* event)
{
    // A pass due while the system's automatic wiring is still to be done (an
    // open, a change to the system) falls due before the window paints: the
    // first picture shows the wired system, and no picture painted before the
    // wiring has to be compared with the diagram after it and painted again.
    if (event->type() == QEvent::UpdateRequest && idleTimer && idleTimer->isActive() && !inIdlePass && document) {
        if (const CConfigDoc* doc = document(); doc && !doc->IsAutoWiringDone()) {
            QTimerEvent due(idleTimer->timerId());
            QCoreApplication::sendEvent(idleTimer, &due);
        }
    }
    return QMainWindow::event(event);
}

void CMainFrame::RefreshTopBar()
{
    if (displayMode == 0 && topBar->Refresh(pages, currentPage))
        wizardView->layout()->activate();
}

bool CMainFrame::ConfirmClose()
{
    if (printAll->IsPrinting())
        return false;
    const CConfigDoc* doc = document();
    const int lastDone = GetLastDonePage();
    if (doc && doc->IsModified() && lastDone >= 0 && lastDone < static_cast<int>(pages.size()) - 1 &&
        MFCUtil::MessageBoxNoRemind("You have not visited all pages to complete configuration.\nIf you exit now "
                                    "the system may not be configured correctly.",
                                    "Configuration Incomplete", MFCUtil::MB_OKCANCEL, 4) == MFCUtil::IDCANCEL)
        return false;
    return app.SaveAllModified();
}

void CMainFrame::CountAsOperation(const char* name, std::function<bool()> holds,
                                  std::function<bool()> giveWay)
{
    MFCUtil::CountAsOperation(this, name, std::move(holds), std::move(giveWay));
}

bool CMainFrame::StopAnsweredOperations()
{
    bool stopped = false;
    for (MFCUtil::CAsyncOpDialog* dialog : MFCUtil::CAsyncOpDialog::OperationsInProgress())
        if (dialog->IsAnsweringWorker()) {
            dialog->CancelForClose();
            stopped = true;
        }
    return stopped;
}

void CMainFrame::StopOperations()
{
    // An operation's worker uses the link and the document: it is asked to
    // stop, and the window stays, showing the operations' progress, until
    // each has ended, with the clean-up an operation starts after its Stop
    // (the room-correction run bringing the product back; one may start it
    // from the event loop).
    std::vector<QPointer<MFCUtil::CAsyncOpDialog>> dialogs;
    for (MFCUtil::CAsyncOpDialog* dialog : MFCUtil::CAsyncOpDialog::OperationsInProgress()) {
        dialog->CancelForClose();
        dialogs.emplace_back(dialog);
    }
    QCoreApplication::processEvents();
    for (const QPointer<MFCUtil::CAsyncOpDialog>& dialog : dialogs)
        while (dialog && dialog->IsInProgress()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(5);
        }
}

void CMainFrame::SettleDocument()
{
    CConfigDoc* doc = document();
    // A dialog open may be in the middle of a change (an insertion's
    // wizard): the values settle once it is done. A failure is told as a
    // save's is.
    if (!doc || QApplication::activeModalWidget())
        return;
    try {
        doc->SettleProductValues();
    } catch (const std::exception& failure) {
        ReportSettleFailure(failure.what());
    } catch (...) {
        ReportSettleFailure("the cause is not known.");
    }
}

void CMainFrame::ReportSettleFailure(const char* cause)
{
    MFCUtil::ShowMessageBox(MFCUtil::ShownText(Util::String("Error updating the products' settings: ") + cause),
                            QString(), MFCUtil::MB_OK | MFCUtil::MB_ICONERROR, this);
}

void CMainFrame::SayOperationsGoOn()
{
    for (MFCUtil::CAsyncOpDialog* dialog : MFCUtil::CAsyncOpDialog::OperationsInProgress())
        if (dialog->IsRunning()) {
            Util::String name = dialog->GetOperationName();
            name.MakeLower();
            dialog->AddStatus(
                Util::String::Format("The %s goes on while the questions about closing the window are answered.",
                                     name.c_str())
                    .c_str(),
                3);
        }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A close asked for while the operations end waits for the first.
    if (closing) {
        event->ignore();
        return;
    }
    // A question an operation's worker waits on lies beneath this close: the
    // operation is stopped (its questions close), and the close comes again
    // once they have returned.
    if (StopAnsweredOperations()) {
        event->ignore();
        if (!closeAfterAnswers) {
            closeAfterAnswers = true;
            QTimer::singleShot(0, this, [this] {
                close();
                closeAfterAnswers = false;
            });
        }
        return;
    }
    // The questions about a changed document leave a running operation going.
    SettleDocument();
    if (const CConfigDoc* doc = document(); doc && doc->IsModified())
        SayOperationsGoOn();
    if (!ConfirmClose()) {
        event->ignore();
        return;
    }
    closing = true;
    StopOperations();
    OfferToCloseTools();
    closing = false;
    SavePlacement();
    event->accept();
}

void CMainFrame::RestorePlacement()
{
    const Util::String rectangle = ProgramSettings::WindowRectangle();
    int left = 0, top = 0, right = 0, bottom = 0;
    if (std::sscanf(rectangle.c_str(), "%d %d %d %d", &left, &top, &right, &bottom) == 4 && right > left &&
        bottom > top)
        setGeometry(left, top, right - left, bottom - top);
    if (ProgramSettings::WindowMaximized() != 0)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void CMainFrame::SavePlacement() const
{
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    ProgramSettings::WindowMaximized() = isMaximized() ? 1 : 0;
    ProgramSettings::WindowRectangle() = Util::String::Format(
        "%d %d %d %d", normal.left(), normal.top(), normal.left() + normal.width(), normal.top() + normal.height());
}

#include "moc_MainFrame.cpp"
