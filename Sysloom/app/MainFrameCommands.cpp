// The main window's own commands: the product operations with the questions
// that follow a fetch or a store, identification, the maker's tools, the
// options, help, the maker's web pages and the update check.

#include "app/MainFrame.h"

#include "app/AppCommands.h"
#include "app/FindDialog.h"
#include "app/HelpViewer.h"
#include "document/ConfigDoc.h"
#include "comms/OrletFile.h"
#include "foundation/Exception.h"
#include "foundation/ProductID.h"
#include "foundation/SerialPorts.h"
#include "foundation/Stream.h"
#include "foundation/WinUtil.h"
#include "model/items/Item.h"
#include "model/products/DynamicTypes.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/products/families/Falvo.h"
#include "model/products/ModelDocument.h"
#include "ui/operations/FetchDialog.h"
#include "ui/operations/ProductOperations.h"
#include "ui/options/OptionsDialog.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/app/Commands.h"
#include "uiframework/app/SingleInstance.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/dialogs/MessageBox.h"
#include "uiframework/dialogs/SystemMessageBox.h"
#include "uiframework/printing/PrintView.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QUrl>

#include <cctype>
#include <filesystem>
#include <fstream>

namespace {

// Runs the main window's commands that act on connected products, companion programs, help and
// recent files. RegisterOwnCommands ties command ids to the methods further down, and the port
// held by the model document feeds both identification and the tool starts. OnFetch and OnStore
// each run one modal operation window, then put follow-up questions through ForEachFurtherProduct.
// StartTool leaves two flags behind that OfferToCloseTools reads later, and OnFind and OnFindNext
// share findFromStart and findDialog. OpenRecentFile has CanOpenRecentFile test a path before the
// current document is given up.
const MFCUtil::CAppBase::AppInfo& kFirmwareToolRow = MFCUtil::CAppBase::s_appInfo[MFCUtil::CAppBase::ROW_FIRMWARE_TOOL];
const MFCUtil::CAppBase::AppInfo& kConsoleToolRow = MFCUtil::CAppBase::s_appInfo[MFCUtil::CAppBase::ROW_CONSOLE_TOOL];
const char* const kFirmwareTool = kFirmwareToolRow.exeName;
const char* const kConsoleTool = kConsoleToolRow.exeName;
// How long a tool may take to answer whether its link is busy, and to take the close.
constexpr int kToolAnswerMs = 1000;

// The maker's web site.
constexpr const char* kHomePage = "https://www.orvane.example/";
constexpr const char* kFaqPage = "https://www.orvane.example/support/configuration-faq/";
constexpr const char* kToolsPage = "https://www.orvane.example/support/tools-and-updates/";

// Models that answer the identity question with a name but no model number.
constexpr const char* kNumberlessAnswers[] = {"Pello", "Mavet"};

// Returns a reference to one function-local object, so SetUrlOpener can replace what it holds. The
// web page handlers call UrlOpener() when the command runs, not when it is registered, so a
// replacement also reaches commands registered earlier.
std::function<bool(const Util::String&)>& UrlOpener()
{
    static std::function<bool(const Util::String&)> opener = [](const Util::String& url) {
        return WinUtil::OpenUrl(url.c_str());
    };
    return opener;
}

// An empty path from the lookup counts as not registered. The update handlers use this to grey a
// command whose program could not be started.
bool IsRegistered(const char* program)
{
    return !Util::String(WinUtil::FindAppPath(program)).empty();
}

// The products that follow-up questions are asked about, last first: neither
// loudspeakers, nor the product just done, and only those on the control bus;
// until a question's answer says to ask no more (`ask` returns false).
template <class Ask>
void ForEachFurtherProduct(const CProduct* done, Ask&& ask)
{
    // The test runs before the decrement, so with three products the body sees 2, 1, 0 and the
    // unsigned index is never used after it wraps.
    for (size_t index = SystemProducts().size(); index-- > 0;) {
        // The size is read again on each round because `ask` can run a whole operation. If the
        // list has become shorter meanwhile, indices past its new end are skipped instead of read.
        if (index >= SystemProducts().size())
            continue;
        CProduct* product = SystemProducts()[index];
        // `done` is compared by pointer. When it is null it excludes no product, since null
        // entries are already dropped by the first test.
        if (!product || product == done || product->IsSpeaker() || !product->HasTypeFlag(TypeFlags::Comms))
            continue;
        if (!ask(*product))
            return;
    }
}

}  // namespace

// An empty function restores the default opener. Storing it as it is would make the next web page
// command throw std::bad_function_call.
void CMainFrame::SetUrlOpener(std::function<bool(const Util::String&)> opener)
{
    UrlOpener() = opener ? std::move(opener) : [](const Util::String& url) { return WinUtil::OpenUrl(url.c_str()); };
}

// Drops the first three characters and keeps the digits of the rest: "COM12" gives "12", and
// "/dev/ttyS0" gives "0". A name of three characters or fewer gives an empty string, which
// StartTool passes on as it is.
Util::String ToolPortNumber(const Util::String& port)
{
    // The tools take the number alone; nothing but its digits goes on their
    // command line.
    Util::String digits;
    // The size test keeps substr within the string. The cast matters because isdigit is undefined
    // for negative char values, which bytes above 127 can be.
    for (char c : port.size() > 3 ? port.substr(3) : Util::String())
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits += c;
    return digits;
}

// Builds the whole message for OnIdentify without touching the link or the screen. An identity
// counts as known if it says so itself or if its model name is one of kNumberlessAnswers, ignoring
// case: "PELLO" passes although IsIdentified returns false.
Util::String IdentifyText(const Util::String& port, const Util::ProductID& identity)
{
    bool known = identity.IsIdentified();
    for (const char* name : kNumberlessAnswers)
        known = known || identity.GetModelName().CompareNoCase(name) == 0;
    if (!known)
        return Util::String::Format(
            "No product connected to %s can be identified.\n\nHowever only Brisca series products, and Kalvo series "
            "products running recent firmware, will respond to the Identify operation.",
            WinUtil::PortDisplayName(port).c_str());
    Util::String text = Util::String::Format("The product connected to %s is an Orvane %s.\n\n",
                                             WinUtil::PortDisplayName(port).c_str(),
                                             identity.GetModelName().c_str());
    // One indented line per property, so key "Version" with value "2" becomes "    Version: 2".
    // Without properties the text ends after the first sentence and its blank line.
    for (const auto& [key, value] : identity.GetProperties())
        text += Util::String::Format("    %s: %s\n", key.c_str(), value.c_str());
    return text;
}

// Called by RegisterCommands, which registers the rest. A command that should be greyed at times
// needs a second call with an update handler beside its action; those with only a handler get no
// state rule here.
void CMainFrame::RegisterOwnCommands()
{
    using MFCUtil::CCmdUI;
    // A lambda is used for its default argument: a command registered without a third argument
    // gets Wait. Running on during an operation therefore has to be asked for with goOn, command
    // by command.
    const auto handle = [this](int command, std::function<void()> handler,
                              MFCUtil::CCommands::WhileOperationsRun whileOperationsRun =
                                  MFCUtil::CCommands::WhileOperationsRun::Wait) {
        HandleCommand(command, std::move(handler), whileOperationsRun);
    };
    const auto update = std::bind_front(&CMainFrame::UpdateCommand, this);
    constexpr auto goOn = MFCUtil::CCommands::WhileOperationsRun::GoOn;

    handle(AppCommand::Identify, [this] { OnIdentify(); });
    handle(AppCommand::UpdateFirmware, [this] { StartTool(true); });
    update(AppCommand::UpdateFirmware, [](CCmdUI& state) { state.Enable(IsRegistered(kFirmwareTool)); });
    handle(AppCommand::ControlWindow, [this] { StartTool(false); });
    update(AppCommand::ControlWindow, [](CCmdUI& state) { state.Enable(IsRegistered(kConsoleTool)); });
    handle(AppCommand::Options, [this] { ShowOptions(COptionsDialog::LastShown); });
    // Help and the update check (another program) go on while an operation runs.
    handle(AppCommand::Help, [this] { OnHelp(); }, goOn);
    handle(AppCommand::CheckForUpdates, [] { CheckForUpdates(); }, goOn);
    handle(AppCommand::CheckForUpdatesFromPeer, [] { CheckForUpdates(); }, goOn);
    // The item is enabled when the setup program is registered and no instance of it is running,
    // so a second check cannot be started from the menu on top of one in progress.
    update(AppCommand::CheckForUpdates, [](CCmdUI& state) {
        const MFCUtil::CAppBase::AppInfo& setup = MFCUtil::CAppBase::s_appInfo[MFCUtil::CAppBase::ROW_SETUP];
        state.Enable(IsRegistered(MFCUtil::CAppBase::SETUP_PROGRAM) && !setup.FindRunningInstance());
    });
    // Shared by the three commands that print or preview. Printing needs at least one product as
    // well as printer settings, while printer setup further down asks for the settings alone and
    // so stays usable in an empty system.
    const auto canPrint = [](CCmdUI& state) {
        state.Enable(GetFirstProduct() != nullptr && MFCUtil::CPrintView::HasPrinterSettings());
    };
    handle(AppCommand::Print, [this] { printAll->PrintAll(); });
    update(AppCommand::Print, canPrint);
    handle(AppCommand::PrintDirect, [this] { printAll->PrintAll(); });
    update(AppCommand::PrintDirect, canPrint);
    handle(AppCommand::PrintPreview, [this] { printAll->PreviewAll(); });
    update(AppCommand::PrintPreview, canPrint);
    handle(AppCommand::PrintSetup, [this] { printAll->PrinterSetup(); });
    update(AppCommand::PrintSetup, [](CCmdUI& state) { state.Enable(MFCUtil::CPrintView::HasPrinterSettings()); });
    handle(AppCommand::Find, [this] { OnFind(); }, goOn);
    update(AppCommand::Find, [this](CCmdUI& state) { state.Enable(displayMode == 1 && !findDialog); });
    handle(AppCommand::HomePage, [] { UrlOpener()(kHomePage); }, goOn);
    handle(AppCommand::FaqPage, [] { UrlOpener()(kFaqPage); }, goOn);
    handle(AppCommand::ToolsPage, [] { UrlOpener()(kToolsPage); }, goOn);
}

// The caller picks the page to open on; the menu command passes COptionsDialog::LastShown. The
// call returns when the modal dialog is closed.
void CMainFrame::ShowOptions(int page)
{
    COptionsDialog options(page, nullptr);
    options.DoModal();
}

// Asks the product on the current port who it is and shows the answer, or the failure's own
// message. Qt keeps override cursors on a stack, so each set needs one restore: both paths restore
// before opening their box, which would otherwise be shown under the wait cursor.
void CMainFrame::OnIdentify()
{
    const Util::String port = GetModelDocument().GetCommPort();
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Declared outside the inner block so the text outlives the link. The port is thus closed
        // again before the message box opens, and is not held while the user reads.
        Util::String text;
        {
            // A link of its own: the application's stays as it is. It closes
            // when it goes out of scope, also when identifying throws.
            MFCUtil::COrletFile link;
            link.Open(port.c_str(), true, true);
            text = IdentifyText(port, link.Identify());
        }
        QApplication::restoreOverrideCursor();
        MFCUtil::ShowMessageBox(MFCUtil::ShownText(text), QStringLiteral("Connected Product"),
                                MFCUtil::MB_OK | MFCUtil::MB_ICONINFORMATION, this);
    } catch (const Util::Exception& failure) {
        QApplication::restoreOverrideCursor();
        MFCUtil::ShowMessageBox(MFCUtil::ShownText(failure.GetMessage()), QStringLiteral("Open Error"),
                                MFCUtil::MB_OK | MFCUtil::MB_ICONEXCLAMATION, this);
    }
}

// Works in two stages: the main fetch, then an offer for each further product. The offers follow
// only a first-product fetch with at least one completed run; otherwise the method returns early
// and ValidateAllItems is not called from here.
void CMainFrame::OnFetch()
{
    ShowPage(&productsPart->GetPage());
    bool firstProductFetched = false;
    {
        // The empty list names no product in advance, whereas the follow-ups pass exactly one. The
        // block destroys this window before the first question appears, so its result is copied
        // into firstProductFetched. The cast below is used unchecked and relies on a Fetch
        // operation opening a CFetchDialog.
        const std::unique_ptr<COrletDialog> dialog = OpenOperationWindow(ProductOperation::Fetch, {}, this);
        dialog->DoModal();
        // A fetch that never completed brought no system whose further
        // products could be fetched: a failed or stopped one put the old one
        // back.
        firstProductFetched =
            qobject_cast<CFetchDialog*>(dialog.get())->IsFirstProductFetch() && dialog->GetCompletedRuns() > 0;
    }
    if (!firstProductFetched)
        return;
    // Read after the fetch, since that may have replaced the system's products. Passing it as
    // `done` keeps the product just fetched out of the offers.
    const CProduct* controller = GetFirstProduct();
    ForEachFurtherProduct(controller, [this](CProduct& product) {
        const Util::String name = product.GetDefaultName();
        const Util::String text = Util::String::Format(
            "The %s refers to an Orvane %s. You can now fetch settings from the %s.\nIf you choose not to fetch now, "
            "the Configuration Program will not acquire the\nproduct's settings, which will be overwritten by the next "
            "store.\n\nFetch data from the %s now?",
            GetControllerTypeName().c_str(), name.c_str(), name.c_str(), name.c_str());
        if (MFCUtil::MessageBoxNoRemind(text.c_str(), "Fetch from Product", MFCUtil::MB_YESNO | MFCUtil::MB_ICONQUESTION,
                                        0) == MFCUtil::IDYES) {
            // A fetch that did not complete ends the offers: the user stopped
            // it, or what failed it would fail the next one too.
            const std::unique_ptr<COrletDialog> dialog = OpenOperationWindow(ProductOperation::Fetch, {&product}, this);
            dialog->DoModal();
            return dialog->GetCompletedRuns() > 0;
        }
        // A Falvo left unfetched still gets its internal tuner.
        if (auto* falvo = dynamic_cast<CFalvo*>(&product); falvo && !falvo->GetTunerProduct())
            if (const CProductType* tunerType = CProductType::Find("Falvo Tuner"))
                if (CProduct* tuner = CProduct::Create(tunerType, false, true))
                    falvo->SetTunerProduct(tuner, true);
        // Declining one product goes on to the next; only an accepted fetch that did not complete
        // returns false above and ends the loop.
        return true;
    });
    // Runs once after the last offer, also when the offers ended early, because the false returned
    // above leaves only the loop and not this method.
    ValidateAllItems();
}

// Stores the system, then offers the other products if what was stored is a controller. Unlike in
// OnFetch, a follow-up that fails or is stopped does not end the offers.
void CMainFrame::OnStore()
{
    // Stays null unless a run completed. The product has to be asked for while the dialog still
    // exists, hence the assignment inside the block and the test after it.
    CProduct* stored = nullptr;
    {
        const std::unique_ptr<COrletDialog> dialog = OpenOperationWindow(ProductOperation::Store, {}, this);
        dialog->DoModal();
        if (dialog->GetCompletedRuns() > 0)
            stored = dialog->GetProduct();
    }
    if (!stored || !stored->IsController())
        return;
    const Util::String storedName = stored->GetDefaultName();
    ForEachFurtherProduct(stored, [this, &storedName](CProduct& product) {
        const Util::String name = product.GetDefaultName();
        const Util::String text = Util::String::Format(
            "The %s refers to an Orvane %s. You can now store settings to the %s.\nStore to the %s now?",
            storedName.c_str(), name.c_str(), name.c_str(), name.c_str());
        if (MFCUtil::MessageBoxNoRemind(text.c_str(), "Store to Product", MFCUtil::MB_YESNO | MFCUtil::MB_ICONQUESTION,
                                        0) == MFCUtil::IDYES) {
            // The returned window is a temporary, destroyed at the end of this statement and so
            // before the next question. Its result is not looked at.
            OpenOperationWindow(ProductOperation::Store, {&product}, this)->DoModal();
        }
        return true;
    });
}

// True starts the firmware tool, false the console tool. The flags record that a start was tried
// from here, not that it worked; OfferToCloseTools looks for a running instance itself before it
// asks anything.
void CMainFrame::StartTool(bool firmware)
{
    const Util::String number = ToolPortNumber(GetModelDocument().GetCommPort());
    if (firmware) {
        firmwareToolStarted = true;
        MFCUtil::RunProgram(kFirmwareTool, {"-noupdatechecks", "-c", number}, MFCUtil::RP_APP_PATHS);
    } else {
        // The two tools take the port in different forms. For port number 4 the firmware tool gets
        // "-c" and "4" as separate arguments, this one the single argument "-c4".
        MFCUtil::RunProgram(kConsoleTool, {"-noupdatechecks", "-c" + number}, MFCUtil::RP_APP_PATHS);
        consoleToolStarted = true;
    }
}

// Considers only tools started from this window, so one the user opened alone brings no question.
// Each tool may be waited for twice, 1000 ms for the busy answer and 1000 ms for the close, so two
// tools can take about four seconds besides the user's own time.
void CMainFrame::OfferToCloseTools()
{
    const std::pair<bool, const MFCUtil::CAppBase::AppInfo*> tools[] = {{consoleToolStarted, &kConsoleToolRow},
                                                                        {firmwareToolStarted, &kFirmwareToolRow}};
    for (const auto& [started, tool] : tools) {
        if (!started)
            continue;
        // The pointer is tested before the query, as there may be no instance to ask. Anything
        // other than exactly "0" means hands off.
        const std::unique_ptr<MFCUtil::CRunningInstance> running = tool->FindRunningInstance();
        // A tool that is using its product link, or does not answer, is left alone.
        if (!running || running->Query(QStringLiteral("BUSY"), kToolAnswerMs) != QLatin1String("0"))
            continue;
        const Util::String text = Util::String::Format(
            "The Orvane %s is still running.\nDo you wish to close it now?", tool->displayName);
        const Util::String caption = Util::String::Format("Close %s", tool->displayName);
        if (MFCUtil::MessageBoxNoRemind(text.c_str(), caption.c_str(), MFCUtil::MB_YESNO, 0) == MFCUtil::IDYES)
            running->SendCommand(MFCUtil::IDCANCEL, kToolAnswerMs);
    }
}

void CMainFrame::CheckForUpdates()
{
    MFCUtil::RunProgram(MFCUtil::CAppBase::SETUP_PROGRAM, {"-c"}, MFCUtil::RP_APP_PATHS);
}

// The file is tested first, so a broken installation gives a message with the path instead of an
// empty viewer. The viewer is made on first use with this window as its parent, then kept in
// helpViewer and reused.
void CMainFrame::OnHelp()
{
    const Util::String help = app.LocateFile("help/index.html");
    if (!QFileInfo(MFCUtil::PathToQString(help)).isFile()) {
        MFCUtil::ShowMessageBox(
            MFCUtil::ShownText(Util::String::Format(
                "Failed to load the help file \"%s\".\nPlease check the Configuration Program installation and repair "
                "if necessary.\nIf the problem persists, please contact Orvane support.",
                help.c_str())),
            QString(), MFCUtil::MB_OK | MFCUtil::MB_ICONERROR, this);
        return;
    }
    // The program's own viewer: a desktop need not have a web browser, and one
    // that is started may fail without a word.
    if (!helpViewer)
        helpViewer = new CHelpViewer(this);
    // The path is made absolute so that the viewer does not depend on the current directory.
    helpViewer->Open(QFileInfo(MFCUtil::PathToQString(help)).absoluteFilePath());
}

// Tests the same conditions as the update handler, because a call could arrive without the menu
// state having been refreshed. A non-null findDialog is what prevents a second dialog.
void CMainFrame::OnFind()
{
    if (displayMode != 1 || findDialog)
        return;
    // Makes the first search of a new dialog begin at the start; OnFindNext clears it after the
    // first hit.
    findFromStart = true;
    auto* dialog = new CFindDialog(this, [this](const Util::String& text, unsigned flags) { OnFindNext(text, flags); });
    dialog->CreateModeless(&findDialog);
    findDialog = dialog;
}

// Called by the find dialog for each search. A miss returns before findFromStart is cleared, so
// after a failed first search the next text is again looked for from the start, while a miss after
// a hit leaves the search going on from there.
void CMainFrame::OnFindNext(const Util::String& text, unsigned flags)
{
    QRect found;
    if (!GetExplorer().FindNext(text, flags, findFromStart, found)) {
        MFCUtil::ShowMessageBox(MFCUtil::ShownText(Util::String::Format("Cannot find \"%s\"", text.c_str())),
                                MFCUtil::ToQString(MFCUtil::CAppBase::GetAppName()),
                                MFCUtil::MB_OK | MFCUtil::MB_ICONINFORMATION, findDialog);
        return;
    }
    findFromStart = false;
    // The dialog steps aside from what it found.
    if (findDialog) {
        const QRect covered = findDialog->frameGeometry() & found;
        if (!covered.isEmpty())
            findDialog->move(covered.right() + 1, findDialog->y());
    }
}

// The index is zero-based and is checked against the list, as the command id may point past its
// current end. The order is fixed: test the file, settle the unsaved changes, and only then open.
void CMainFrame::OpenRecentFile(int index)
{
    const std::vector<Util::String>& entries = recentFiles.GetEntries();
    CConfigDoc* doc = document();
    if (!doc || index < 0 || index >= static_cast<int>(entries.size()))
        return;
    // A copy, not a reference into the list: CanOpenRecentFile and the end of this method can both
    // remove this entry while the path is still needed.
    const Util::String path = entries[static_cast<size_t>(index)];
    if (Util::IsDebuggerAttached())
        Util::GetTraceStream().Printf("MRU: open file (%d) '%s'.\n", index + 1, path.c_str());
    // The open closes the current document first: a file it cannot read
    // would take the user's work with it.
    if (!CanOpenRecentFile(path))
        return;
    if (path == doc->GetPathName()) {
        const Util::String question = Util::String::Format("Do you wish to revert to the saved version of\n%s?",
                                                           path.c_str());
        if (MFCUtil::ShowMessageBox(MFCUtil::ShownText(question), MFCUtil::ToQString(MFCUtil::CAppBase::GetAppName()),
                                    MFCUtil::MB_YESNO | MFCUtil::MB_ICONQUESTION, this) != MFCUtil::IDYES)
            return;
        // The changes go without a question: that is what reverting means.
        doc->OnNewDocument();
    } else if (!app.SaveAllModified()) {
        // The save was cancelled or failed, so the current document stays open and the chosen file
        // is not touched.
        return;
    }
    // The entry goes only if the open failed and the file is gone by now, for example deleted
    // after the check above. A file that exists but could not be loaded stays in the list.
    if (!doc->OnOpenDocument(path) && !std::filesystem::exists(std::filesystem::path(path.c_str())))
        recentFiles.Remove(path);
}

// True means the path exists, is a regular file and could be opened for reading. On false the user
// has already been told, so the caller just returns.
bool CMainFrame::CanOpenRecentFile(const Util::String& path)
{
    const std::filesystem::path file(path.c_str());
    std::error_code error;
    // The overloads taking an error_code return false on failure instead of throwing, so a path
    // that cannot be examined does not raise an exception here.
    if (!std::filesystem::exists(file, error)) {
        const Util::String question = Util::String::Format(
            "Could not load \"%s\".\nThe file no longer exists.\n\nDo you want to remove it from the recent files?",
            path.c_str());
        if (MFCUtil::ShowMessageBox(MFCUtil::ShownText(question), MFCUtil::ToQString(MFCUtil::CAppBase::GetAppName()),
                                    MFCUtil::MB_YESNO | MFCUtil::MB_ICONEXCLAMATION, this) == MFCUtil::IDYES)
            recentFiles.Remove(path);
        return false;
    }
    // A directory passes the existence test and is stopped here. The stream is a temporary that
    // opens the file as a trial and closes it at once; the list entry is kept.
    if (!std::filesystem::is_regular_file(file, error) || !std::ifstream(file).is_open()) {
        MFCUtil::ShowMessageBox(
            MFCUtil::ShownText(Util::String::Format("Could not load \"%s\".\nThe file cannot be read.", path.c_str())),
            MFCUtil::ToQString(MFCUtil::CAppBase::GetAppName()), MFCUtil::MB_OK | MFCUtil::MB_ICONERROR, this);
        return false;
    }
    return true;
}
