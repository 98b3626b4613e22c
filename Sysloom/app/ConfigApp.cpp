#include "app/ConfigApp.h"

#include "app/AppCommands.h"
#include "app/ProgramIcon.h"
#include "app/AppDocument.h"
#include "app/AppItemServices.h"
#include "app/AppPrompt.h"
#include "app/ConversionShell.h"
#include "app/DocManager.h"
#include "app/InstancePeers.h"
#include "app/MainFrame.h"
#include "app/MainFrameShell.h"
#include "app/PortScan.h"
#include "app/ProductConnection.h"
#include "catalogues/Catalogues.h"
#include "foundation/ProductID.h"
#include "foundation/SerialPorts.h"
#include "foundation/Stream.h"
#include "model/items/DefinitionCaches.h"
#include "model/products/ModelDocument.h"
#include "model/products/ModelPrompt.h"
#include "model/products/ModelShell.h"
#include "model/products/ProgramSettings.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "roomcorrection/RoomCorrectionSeam.h"
#include "ui/options/GeneralOptions.h"
#include "ui/options/OptionsHost.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/connections/ConnectionDialogs.h"
#include "ui/productspage/wizard/ConnectSheet.h"
#include "ui/properties/ItemEditorFactory.h"
#include "ui/productspage/insert/InsertDialogs.h"
#include "ui/properties/PropertyPagesRegistration.h"
#include "ui/editors/ChooseDABStation.h"
#include "ui/editors/SpeakerConnectorDialog.h"
#include "ui/roomcorrection/DialogPreferences.h"
#include "ui/editors/SpeakerDialogs.h"
#include "ui/roomcorrection/MeasurementsView.h"
#include "uiframework/app/Commands.h"
#include "uiframework/app/SingleInstance.h"
#include "uiframework/controls/TooltipBase.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/dialogs/MessageBox.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace {

// The exit status of a start that ended before the main window.
constexpr int kStartFailed = 1;

// What the message of a refused start document ends with.
Util::String ClosingNote(const char* displayName)
{
    return Util::String::Format("The Orvane %s will now close.", displayName);
}

}  // namespace

CConfigApp::CConfigApp(int& argc, char** argv, const StartOptions& options)
    : CAppBase(argc, argv, ROW_SYSLOOM), options(options), serialLine(link)
{
    developerMode = options.developerMode;
    conversionMode = options.convertOvl;
    handleExceptions = options.handleExceptions;
    // The hover help as the user left it.
    CGeneralOptions::LoadHoverHelp(MFCUtil::CTooltipBase::Instance().automaticHoverTips);
    DefinitionCaches::SetBudget(static_cast<std::size_t>(std::max(ProgramSettings::DefinitionCacheMegabytes(), 0))
                                << 20);
}

CConfigApp::~CConfigApp()
{
    // The scan may still be on a port: it ends before anything it uses goes.
    if (portScan)
        portScan->Stop(0);
    portScan.reset();
    SetModelShell(nullptr);
    SetDocumentManager(nullptr);
    mainFrame.reset();
    UnregisterSeams();
    document.reset();
}

CConfigApp* CConfigApp::Get()
{
    return static_cast<CConfigApp*>(GetApp());
}

Util::String CConfigApp::GetCommPort() const
{
    std::lock_guard lock(portMutex);
    return commPort;
}

void CConfigApp::SetCommPort(const Util::String& name)
{
    std::lock_guard lock(portMutex);
    commPort = name;
}

DocumentAction CConfigApp::TakeDocumentAction()
{
    return std::exchange(documentAction, DocumentAction::None);
}

void CConfigApp::PostExit(int status)
{
    exitStatus = status;
    // The program itself ends, without the questions of a close: what the
    // document changed since it was opened is the run's own (a store's
    // settling), not the user's. Closing a main window the run has hidden
    // (the automatic store's) would end nothing.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (mainFrame)
                mainFrame->hide();
            QCoreApplication::exit(exitStatus);
        },
        Qt::QueuedConnection);
}

void CConfigApp::RegisterSeams()
{
    itemServices = std::make_unique<CAppItemServices>(*this);
    SetItemApplication(itemServices.get());
    RegisterItemEditors();
    CProductType::SetDeveloperMode(developerMode);
    BuildCatalogues();
    Tulme::RegisterModelRoomCorrection();
    RegisterConnectionDialogs();
    RegisterSpeakerDialogs();
    RegisterConnectionWizard();
    RegisterPropertyPages();
    RegisterDABStationChooser();
    RegisterRoomCorrectionPreferences([](MFCUtil::CPropertySheetBase* sheet) -> MFCUtil::CPropertyPageBase* {
        return new Tulme::CDialogPreferences(sheet);
    });
    Tulme::RegisterMeasurementSteps();
    prompt = std::make_unique<CAppPrompt>();
    SetModelPrompt(prompt.get());
    RegisterInsertDialogs();
    SetProductLink(&link);
    SetSerialLine(&serialLine);
    peers = std::make_unique<CInstancePeers>(ROW_SYSLOOM);
    MFCUtil::COrletFile::SetProgramPeers(peers.get());
    SetLinkState([this] { return link.IsOpen() ? WinUtil::ParsePortName(link.GetPortName().c_str()) : 0; },
                 [this] { return link.IsOpen(); });
    SetOptionsHost({[this] { ApplySimulatedProduct(); },
                    [](int modelNumber) { return SimulatedFlashGeometry(modelNumber).flashBase != 0; },
                    [this] {
                        const CProduct* first = GetFirstProduct();
                        return first && first->HasTypeFlag(TypeFlags::RoomCorrection) && document && document->CanUseRoomCorrection();
                    }});
}

void CConfigApp::UnregisterSeams()
{
    SetModelShell(nullptr);
    SetModelDocument(nullptr);
    SetModelPrompt(nullptr);
    SetProductLink(nullptr);
    SetSerialLine(nullptr);
    SetItemApplication(nullptr);
    MFCUtil::COrletFile::SetProgramPeers(nullptr);
    SetLinkState({}, {});
    SetOptionsHost({});
}

bool CConfigApp::InitInstance()
{
    auto fail = [this](const Util::String& message) {
        if (!message.empty())
            MFCUtil::ShowMessageBox(MFCUtil::ShownText(message), QString(), MFCUtil::MB_OK | MFCUtil::MB_ICONERROR);
        exitStatus = kStartFailed;
        saveSettingsOnExit = false;
        return false;
    };

    if (!CAppBase::InitInstance())
        return fail({});
    // Bound only now, so there is no update check at start-up: updates are
    // checked from the Help menu.
    updateChecks = options.updateChecks && !options.noCheck;
    if (!options.error.empty())
        return fail(options.error);

    // The setting keeps what the user chose; a port the start picks while
    // none is chosen is used but not stored as the user's.
    SetCommPort(ChooseStartPort(settings.commsPort, settings.commsPortPicked, WinUtil::EnumerateSerialPorts()));

    if (const Util::String problem = CheckDocumentSwitches(options); !problem.empty())
        return fail(problem);

    if (options.document.empty() && !options.convertOvl) {
        if (std::unique_ptr<MFCUtil::CRunningInstance> running = GetAppInfo().FindRunningInstance()) {
            const Util::String question = Util::String::Format(
                "The Orvane %s is already running.\nDo you wish to create a new instance?", GetAppInfo().displayName);
            if (MFCUtil::ShowMessageBox(MFCUtil::ShownText(question), QString(),
                                        MFCUtil::MB_YESNO | MFCUtil::MB_ICONQUESTION | MFCUtil::MB_DEFBUTTON2) !=
                MFCUtil::IDYES) {
                running->Activate();
                return fail({});
            }
        }
    }

    RegisterSeams();
    if (options.console)
        ShowConsole(true);
    if (options.convertOvl)
        return RunConversion();
    return StartMainWindow() ? true : fail({});
}

bool CConfigApp::RunConversion()
{
    // No window: the document loads, writes its parameter text and the
    // program ends.
    conversionShell = std::make_unique<CConversionShell>(developerMode, options.grelt);
    SetModelShell(conversionShell.get());
    document = std::make_unique<CAppDocument>(*this);
    SetModelDocument(document.get());
    document->SetOpenRefusalNote(ClosingNote(GetAppInfo().displayName));
    const bool opened = document->OnOpenDocument(options.document);
    exitStatus = opened ? conversionShell->ExitStatus() : kStartFailed;
    return false;
}

bool CConfigApp::StartMainWindow()
{
    documentAction = DocumentActionOf(options);

    setWindowIcon(ProgramIcon());
    document = std::make_unique<CAppDocument>(*this);
    mainFrame = std::make_unique<CMainFrame>(*this, [this]() -> CConfigDoc* { return document.get(); });
    // Of the commands the maker's other programs send, only the update check
    // is acted on: it changes neither the document nor the link.
    connect(this, &CAppBase::InstanceCommand, mainFrame.get(), [frame = mainFrame.get()](int command) {
        if (command == AppCommand::CheckForUpdatesFromPeer)
            frame->RunCommand(command);
    });
    docManager = std::make_unique<CConfigDocManager>([this]() -> CConfigDoc* { return document.get(); },
                                                     [frame = mainFrame.get()] { frame->SettleDocument(); });
    SetDocumentManager(docManager.get());
    prompt->SetOwner(mainFrame.get());
    shell = std::make_unique<CMainFrameShell>(*this, *mainFrame);
    SetModelShell(shell.get());
    SetModelDocument(document.get());
    portScan = std::make_unique<CPortScan>(this);
    // The scan uses the ports; it gives way to a command that waits for
    // operations, unless its question waits for the user's answer.
    mainFrame->CountAsOperation(
        "port scan", [this] { return portScan && portScan->IsAsking(); },
        [this] { return !portScan || portScan->GiveWay(CMainFrameShell::kScanStopTimeoutMs); });

    // The program ends when the document it was started with is refused.
    document->SetOpenRefusalNote(ClosingNote(GetAppInfo().displayName));
    const bool opened = options.document.empty() ? document->OnNewDocument() || true
                                                 : document->OnOpenDocument(options.document);
    document->SetOpenRefusalNote({});
    if (!opened)
        return false;
    // Before the first paint as well: the wiring the idle pass does after an
    // open changes what the resource bar lists, and a bar widened for it
    // would lay the diagram out again.
    document->AutoWire();
    mainFrame->show();
    // Before the first paint: the trail the idle pass would add later makes the
    // top bar taller, and the page below it would be laid out and drawn again.
    mainFrame->RefreshTopBar();
    mainFrame->RequestIdleUpdate();
    if (developerMode) {
        // Every dialog a product window starts must have its provider by now.
        for (const char* missing : UnregisteredProductWindowDialogs())
            Util::Error("The product window dialog \"%s\" has no provider", missing);
        ApplySimulatedProduct();
    }

    if (options.document.empty() && settings.checkPort) {
        portScan->Start({
            [] { return WinUtil::DistinctPorts(WinUtil::EnumerateSerialPorts()); },
            [this](const Util::String& port) { return document ? document->IdentifyPort(port) : nullptr; },
            [](const Util::String& text) {
                return MFCUtil::MessageBoxNoRemind(text.c_str(), "Fetch from Product",
                                                   MFCUtil::MB_YESNONOTOALL | MFCUtil::MB_ICONQUESTION |
                                                       MFCUtil::MB_DEFBUTTON2 | MFCUtil::MB_SYSTEMMODAL,
                                                   0x40);
            },
            [this](const Util::String& port) {
                SetCommPort(port);
                if (mainFrame)
                    QMetaObject::invokeMethod(
                        mainFrame.get(), [frame = mainFrame.get()] { frame->RunCommand(AppCommand::Fetch); },
                        Qt::QueuedConnection);
            },
        });
    }
    return true;
}

void CConfigApp::ApplySimulatedProduct()
{
    if (settings.simulatedProduct.empty()) {
        MFCUtil::COrletFile::SetSimulation({}, 0, 0);
        return;
    }
    FlashGeometry geometry;
    if (settings.useOvfs)
        geometry = SimulatedFlashGeometry(Util::ProductID(settings.simulatedProduct).GetModelNumber());
    MFCUtil::COrletFile::SetSimulation(settings.simulatedProduct, geometry.flashBase, geometry.flashLayout);
    const Util::String firmware = settings.followDocument && document && !document->GetPathName().empty()
                                      ? document->GetPathName() + ".ovf"
                                      : settings.ovfFile;
    MFCUtil::COrletFile::SetFirmwareImage(firmware.c_str());
}

void CConfigApp::ConnectToProduct(CProduct* product, const Util::String& port, bool identify)
{
    const LinkSettings linkSettings{settings.transferRate, settings.packetDelay};
    ConnectLink(link, linkSettings, product, port.empty() ? GetCommPort() : port, identify,
                [] { GetMainWindowPages().SetDisplayMode(0); });
    if (options.monitorLine && !monitorLine) {
        monitorLine = std::make_unique<WinUtil::CSerial>();
        // A monitor line that cannot be opened is not needed.
        try {
            if (monitorLine->Open("USB1", 9600, true))
                monitorLine->SetPolling(50, true, 0);
        } catch (const Util::Exception&) {
        }
    }
}

bool CConfigApp::PreTranslateMessage(QObject* receiver, QEvent* event)
{
    if (mainFrame)
        mainFrame->RequestIdleUpdateAfter(*event);
    return CAppBase::PreTranslateMessage(receiver, event);
}

int CConfigApp::ExitInstance()
{
    if (portScan)
        portScan->Stop(0);
    CGeneralOptions::SaveHoverHelp(MFCUtil::CTooltipBase::Instance().automaticHoverTips);
    // The document's products go while the windows, seams and settings they
    // call on are still there, as they go for a new document; nothing else
    // frees them. A product whose teardown fails is gone all the same, and
    // the program is ending: that failure is not passed on.
    if (document) {
        try {
            document->DeleteContents();
        } catch (...) {
        }
    }
    CAppBase::ExitInstance();
    return exitStatus;
}

#include "moc_ConfigApp.cpp"
