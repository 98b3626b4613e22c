/*
 * Runs the page on which the user builds the system: a splitter with the resource bar beside the
 * diagram canvas, the commands that act on both, and the checks for moving on. The constructor
 * sets up the panes and registers the commands. GetInfoText and IsDone read the shared products
 * and speaker places to tell what is still missing. OnLeave runs its checks in a fixed order, some
 * of which open dialogs or alter settings, and a false result keeps the user on the page. Printing
 * is passed straight to the canvas.
 */
#include "ui/productspage/ProductView.h"

#include "catalogues/Roles.h"
#include "document/ConfigDoc.h"
#include "model/items/Item.h"
#include "model/products/ModelPrompt.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/Connection.h"
#include "model/system/ConnectionType.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerWiring.h"
#include "ui/pageinfo/MainWindowServices.h"
#include "ui/productspage/DiagramScrollArea.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/ResourceBar.h"
#include "uiframework/app/Commands.h"
#include "uiframework/controls/Hyperlink.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/dialogs/MessageBox.h"
#include "uiframework/dialogs/SystemMessageBox.h"

#include <QStyle>

namespace {

constexpr std::uint32_t kAudioKinds = 0xFDC83F;
constexpr std::uint32_t kVideoKindMask = 0x235C0;
constexpr std::uint32_t kKestruxKind = 0x200000;
constexpr int kFrontLeft = 7;
constexpr int kSideLeft = 6;

// Whether the product has outputs of the kinds and none of them is linked.
bool HasOnlyUnconnectedOutputs(const CProduct& product, std::uint32_t kinds)
{
    bool any = false;
    for (const CConnection* c : product.GetConnections()) {
        if (!(c->GetKind() & kinds) || !c->IsOutput())
            continue;
        // One linked output settles it: with three matching outputs and one of them linked the
        // result is false. A product with no matching output also gives false, since any is never
        // set.
        if (c->IsConnected())
            return false;
        any = true;
    }
    return any;
}

int Ask(const char* text, const char* caption, unsigned type, QWidget* owner)
{
    return MFCUtil::ShowMessageBox(MFCUtil::ShownText(text), QString::fromLatin1(caption), type, owner);
}

}  // namespace

std::vector<CProduct*> GetProductsWithUnconnectedAudio()
{
    std::vector<CProduct*> found;
    const auto& products = SystemProducts();
    // Runs from the last index down to 1, so the first product in the list is never tested. With
    // three products it visits 2 and then 1; with none or one the body doesn't run.
    for (size_t index = products.size(); index-- > 1;) {
        CProduct* product = products[index];
        if (!product->IsSpeaker() && !product->IsAmplifier() && HasOnlyUnconnectedOutputs(*product, kAudioKinds))
            found.push_back(product);
    }
    return found;
}

std::vector<CProduct*> GetProductsWithUnconnectedVideo()
{
    std::vector<CProduct*> found;
    const CProduct* controller = GetFirstProduct();
    // Without a controller that takes video there is nothing to link to, so the list stays empty
    // whatever outputs the products have.
    if (!controller || !controller->GetConnections().HasVideoInput())
        return found;
    const auto& products = SystemProducts();
    // Unlike the audio walk, this one reaches the first product too and leaves a controller out by
    // testing for it.
    for (auto it = products.rbegin(); it != products.rend(); ++it)
        if (!(*it)->IsSpeaker() && !(*it)->IsController() && HasOnlyUnconnectedOutputs(**it, kVideoKindMask))
            found.push_back(*it);
    return found;
}

CProductView::CProductView(CProductCtrl& canvas, QWidget* parent)
    : MFCUtil::CSplitterView("Product", nullptr, nullptr, false, true, false, false, parent),
      CPropertyPageInfo(this, nullptr),
      canvas(canvas),
      resourceBar(new CResourceBar(canvas, this))
{
    setObjectName(QStringLiteral("Products"));
    resourceBar->setObjectName(QStringLiteral("Resource Bar"));
    resourceBar->setWindowTitle(QStringLiteral("Resource Bar"));
    // A bar that shows where the resource bar is made wider or narrower.
    barWidth = style()->pixelMetric(QStyle::PM_SplitterWidth, nullptr, this);
    SetLeftPane(resourceBar);
    SetRightPane(new CDiagramScrollArea(canvas, this));
    // A press on the canvas near the bar drags the bar, as on the pane.
    canvas.installEventFilter(this);
    // The bar fitted its first palette before it was this splitter's pane.
    resourceBar->FitWidth();
    canvas.SetResourceBar(resourceBar);
    RegisterCommands();
}

CProductView::~CProductView() = default;

void CProductView::RegisterCommands()
{
    MFCUtil::CCommands& commands = MFCUtil::CCommands::Instance();
    // The views go on while an operation runs; the insertions wait.
    constexpr auto goOn = MFCUtil::CCommands::WhileOperationsRun::GoOn;
    commands.SetHandler(ID_VIEW_LEGEND, this, [this] { OnViewLegend(); }, goOn);
    // The toggles are always available on the page; the update enables them
    // again after a pass that found no page to ask.
    commands.SetUpdateHandler(ID_VIEW_LEGEND, this, [this](MFCUtil::CCmdUI& state) {
        state.Enable();
        state.SetCheck(legendShown);
    });
    commands.SetHandler(ID_VIEW_RESOURCE_BAR, this, [this] { OnViewResourceBar(); }, goOn);
    commands.SetUpdateHandler(ID_VIEW_RESOURCE_BAR, this,
                              [this](MFCUtil::CCmdUI& state) {
                                  state.Enable();
                                  state.SetCheck(IsLeftShown());
                              });

    const std::pair<int, void (CProductCtrl::*)()> inserts[] = {
        {CProductCtrl::ID_INSERT_CONTROLLER, &CProductCtrl::OnInsertController},
        {CProductCtrl::ID_INSERT_ORVANE_SOURCE, &CProductCtrl::OnInsertOrvaneSource},
        {CProductCtrl::ID_INSERT_OTHER_SOURCE, &CProductCtrl::OnInsertOtherSource},
        {CProductCtrl::ID_INSERT_AMPLIFIER, &CProductCtrl::OnInsertAmplifier},
        {CProductCtrl::ID_INSERT_OTHER_PRODUCT, &CProductCtrl::OnInsertOtherProduct},
        {CProductCtrl::ID_INSERT_PHANTOM, &CProductCtrl::OnInsertPhantom},
        {CProductCtrl::ID_VIEW_AUTO_ARRANGE, &CProductCtrl::AutoArrange},
    };
    for (const auto& [id, handler] : inserts) {
        // The table is local to this function, so each lambda takes its own copy of the id and the
        // member pointer; the canvas is held by reference and has to outlive the handlers.
        commands.SetHandler(id, this, [&canvas = canvas, handler = handler] { (canvas.*handler)(); });
        commands.SetUpdateHandler(id, this, [id = id](MFCUtil::CCmdUI& state) {
            state.Enable(CProductCtrl::CanInsertCommand(id));
        });
    }
    commands.SetHandler(CProductCtrl::ID_INSERT_SPEAKER, this, [this] { canvas.OnInsertSpeaker(); });
    commands.SetUpdateHandler(CProductCtrl::ID_INSERT_SPEAKER, this, [](MFCUtil::CCmdUI& state) {
        state.Enable(CProductCtrl::CanInsertCommand(CProductCtrl::ID_INSERT_SPEAKER));
    });

    // The connection views: each enabled only while the system has a
    // controller; the source-connections button shows either of its kinds.
    const std::pair<int, std::function<bool()>> toggles[] = {
        {CProductCtrl::ID_VIEW_AUDIO_SOURCE, [this] { return canvas.IsShowingAudioSourceConnections(); }},
        {CProductCtrl::ID_VIEW_VIDEO, [this] { return canvas.IsShowingVideoConnections(); }},
        {CProductCtrl::ID_VIEW_SPEAKER, [this] { return canvas.IsShowingSpeakerConnections(); }},
        {CProductCtrl::ID_VIEW_COMMS, [this] { return canvas.IsShowingCommsConnections(); }},
        {CProductCtrl::ID_VIEW_SOURCE_CONNECTIONS,
         [this] { return canvas.IsShowingAudioSourceConnections() || canvas.IsShowingVideoConnections(); }},
    };
    for (const auto& [id, shown] : toggles) {
        commands.SetHandler(id, this, [this, id = id] { canvas.OnViewToggle(id); }, goOn);
        commands.SetUpdateHandler(id, this, [shown = shown](MFCUtil::CCmdUI& state) {
            state.Enable(GetFirstProduct() != nullptr);
            state.SetCheck(shown());
        });
    }
}

// --- the page ---

Util::String CProductView::GetInfoText() const
{
    Util::String text = Util::String::Format(
        "This page allows you to insert <a helpid=\"%d\">products</a> into the system by dragging from the "
        "<a helpid=\"%d\">resource bar</a> and dropping in the right-hand pane.",
        32458, 32453);
    const CProduct* controller = GetFirstProduct();
    // Without a controller the text ends after the two links that get one, so the code below can
    // use the pointer freely.
    if (!controller) {
        text += Util::String::Format(
            " To begin, you must <a cmdid=\"%d\">fetch from</a> or <a cmdid=\"%d\">insert</a> a controller.",
            static_cast<int>(ID_FILE_FETCH), static_cast<int>(ID_INSERT_CONTROLLER));
        return text;
    }
    // The name goes into markup, so it is escaped to keep characters such as angle brackets or
    // ampersands from being read as part of it.
    const Util::String name = MFCUtil::CHyperlink::Escape(controller->GetDefaultName());
    text += Util::String::Format(" You can <a cmdid=\"%d\">insert a source</a>", static_cast<int>(ID_INSERT_SOURCE));
    if (!InsertableSpeakerTypes().empty())
        text += Util::String::Format(" or <a cmdid=\"%d\">insert a speaker</a>.", static_cast<int>(ID_INSERT_SPEAKER));
    if (SourcesWaitForLinks()) {
        // The step of showing the connections is left out when the audio source connections are
        // already on the canvas.
        if (canvas.IsShowingAudioSourceConnections())
            text += Util::String::Format(" Drag from source outputs to connect them to the %s.", name.c_str());
        else
            text += Util::String::Format(" Connect sources by <a cmdid=\"%d\">showing source connections</a> "
                                         "[toolbar button <img src=\"%d\"/>] and then drag from source "
                                         "connections to the %s.",
                                         static_cast<int>(CProductCtrl::ID_VIEW_AUDIO_SOURCE),
                                         static_cast<int>(CProductCtrl::ID_VIEW_AUDIO_SOURCE), name.c_str());
    }
    return text;
}

bool CProductView::SourcesWaitForLinks() const
{
    const CConfigDoc* document = CConfigDoc::GetCurrent();
    std::optional<SystemSeen> now;
    if (document) {
        const CConfigDoc::ChangeStamp changes = document->CurrentChanges();
        now = SystemSeen{changes.noted, changes.valueWrites, CConnection::GetLinkChanges(), SystemProducts().size()};
    }
    // With no document, now stays empty, so each call walks the products and stores an empty
    // walkedAt, which makes the first call with a document walk as well. With a document, the
    // stored answer holds only while all four values are equal: going from 4 to 5 products, for
    // example, forces a new walk. The video walk runs only if the audio walk found nothing.
    if (!now || walkedAt != now) {
        sourcesWaiting = !GetProductsWithUnconnectedAudio().empty() || !GetProductsWithUnconnectedVideo().empty();
        walkedAt = now;
    }
    return sourcesWaiting;
}

bool CProductView::IsDone() const
{
    const CProduct* controller = GetFirstProduct();
    // Other controllers, and a system with none, make no demand on speakers here and follow the
    // base page's rule alone.
    if (!controller || !(controller->IsTavin() || controller->IsHovanFamily()))
        return CPropertyPageInfo::IsDone();
    if (!CSpeaker::GetSpeakerAt(kFrontLeft))
        return false;
    // Empty places hold null and are skipped; one placed speaker without a connection is enough to
    // keep the page from being done.
    for (const auto& place : SpeakerTable())
        for (const CProduct* speaker : place)
            if (speaker && speaker->GetConnections().CountConnected(-1) < 1)
                return false;
    return CPropertyPageInfo::IsDone();
}

bool CProductView::IsReady() const
{
    return GetFirstProduct() != nullptr;
}

bool CProductView::OnEnter(int step)
{
    CPropertyPageInfo::OnEnter(step);
    if (IMainWindowServices* services = GetMainWindowServices())
        services->SetPageToolbar(PageToolbar::Products);
    resourceBar->UpdateTabs();
    return true;
}

// A step above 0 means moving on. Other steps skip the front speaker, source and wiring checks,
// but the room correction check runs for any step. Each return of false comes before the legend
// and toolbar are touched, so a refused move leaves both as they were.
bool CProductView::OnLeave(int step)
{
    CProduct* controller = GetFirstProduct();
    if (step > 0 && controller) {
        if (!CheckFrontSpeakers(*controller))
            return false;
        CheckKestruxSettings(*controller);
        OfferKemroInputSettings(*controller);
        // The Properties window it may open can run a Reset to a type whose
        // fetch puts the system back, with a controller of its own.
        controller = GetFirstProduct();
    }
    // This runs even when there is no controller, unlike the checks above.
    if (step > 0 && !CheckSpeakerWiring())
        return false;
    if (controller && controller->HasTypeFlag(TypeFlags::RoomCorrection)) {
        CConfigDoc* document = CConfigDoc::GetCurrent();
        // The card check is reached only after the layout check passes. Without a document neither
        // runs and the move isn't held up.
        if (document && !(document->CheckSpeakerLayoutChange(true) && document->CheckRoomCorrectionCards(true)))
            return false;
    }
    if (legendShown && legend)
        legend->hide();
    // The next page shows its own buttons, if any, not the diagram's.
    if (IMainWindowServices* services = GetMainWindowServices())
        services->SetPageToolbar(PageToolbar::None);
    return true;
}

// True lets the move go on: either this controller doesn't demand front speakers or the front left
// place is filled. Otherwise the user is told that no speaker can go there and stays, or is
// offered the insertion dialog.
bool CProductView::CheckFrontSpeakers(CProduct& controller)
{
    if (!(controller.IsHovanFamily() || controller.IsNovraSeries()) || CSpeaker::GetSpeakerAt(kFrontLeft))
        return true;
    // Tested before asking, so that the user isn't offered an insertion that cannot be made.
    if (!CProductCtrl::CanInsertSpeakerAt(kFrontLeft)) {
        Ask("You must place speakers at the front left and right positions.\nHowever that cannot be accomplished "
            "at present because no suitable outputs are available.\nPlease review the speakers you have inserted "
            "and the outputs they use.",
            "Cannot Insert Front Speakers", MFCUtil::MB_OK | MFCUtil::MB_ICONEXCLAMATION, this);
        return false;
    }
    if (Ask("You must place speakers at the front left and right positions.\nDo you wish to do this now?", "",
            MFCUtil::MB_YESNO | MFCUtil::MB_ICONEXCLAMATION, this) != MFCUtil::IDYES)
        return false;
    const auto& insertSpeaker = GetProductWindowDialogs().insertSpeaker;
    // With no dialog function set the result is false; otherwise the function's own result decides
    // whether the page may be left.
    return insertSpeaker && insertSpeaker(this, kFrontLeft, nullptr);
}

// Fits the source's audio settings to the speakers in place, and has no result, so it never stops
// the move. With a speaker at the side left, "6 Ch." leads to a question and, on Yes, to "8 Ch."
// and "Velmora/Kestrum". Without that speaker, "8 Ch." becomes "6 Ch." without asking, and any
// other value stays.
void CProductView::CheckKestruxSettings(CProduct& controller)
{
    if (!controller.IsTavinV6() && !controller.IsTavinV8())
        return;
    const CConnection* input = controller.GetConnections().Find(kKestruxKind, 0x1000000);
    if (!input || !input->IsConnected())
        return;
    CProduct* source = input->GetFirstPeer()->GetProduct();
    if (!source || !(source->IsKemro() || source->IsJultz()) || !source->GetRootItem())
        return;
    CItem* audio = source->GetRootItem()->Find("Audio");
    CItem* pcm = audio ? audio->Find("Linear PCM") : nullptr;
    CItem* output = audio ? audio->Find("Audio Output") : nullptr;
    // Yes below writes both entries, so a source lacking either is left untouched.
    if (!pcm || !output)
        return;
    const bool eightChannels = pcm->GetText() == "8 Ch.";
    if (CSpeaker::GetSpeakerAt(kSideLeft)) {
        // Both values must already fit: eight channels with another output still leads to the
        // question.
        if (eightChannels && output->GetText() == "Velmora/Kestrum")
            return;
        const bool kemro = source->IsKemro();
        const Util::String text = Util::String::Format(
            "Your current %s audio settings are not optimally configured for the Kestrux connection.\nWould you "
            "like to enable full 8 channel support?",
            kemro ? "Kemro" : "Jultz");
        if (MFCUtil::MessageBoxNoRemind(text.c_str(),
                                        kemro ? "Kemro Kestrux connection settings"
                                              : "Quorvel Kestrux connection settings",
                                        MFCUtil::MB_YESNO | MFCUtil::MB_ICONEXCLAMATION) == MFCUtil::IDYES) {
            output->SetText("Velmora/Kestrum");
            pcm->SetText("8 Ch.");
        }
    } else if (eightChannels) {
        pcm->SetText("6 Ch.");
    }
}

void CProductView::OfferKemroInputSettings(CProduct& controller)
{
    const Util::String kemroCode = CProductType::GetName(ProductRoles::Kemro());
    const Util::String jultzCode = CProductType::GetName(ProductRoles::Jultz());
    for (CProduct* source : controller.GetLinkedProducts(false)) {
        const Util::String code = CProductType::GetName(source->GetProductType());
        // Only the first four characters decide, so types whose names differ later still match:
        // ABCD1 and ABCD2 would count as the same.
        const bool kemro = code.compare(0, 4, kemroCode, 0, 4) == 0;
        if (!kemro && code.compare(0, 4, jultzCode, 0, 4) != 0)
            continue;
        const Util::String name = controller.GetDefaultName();
        const char* model = kemro ? "Kemro" : "Jultz";
        const Util::String text = Util::String::Format(
            "If you haven't already done so you should manually configure the audio input settings of the %s to "
            "enable sources connected via the %s.\n\nTo do this:\n\t- select Yes below to open the Sources tab of "
            "the %s Properties dialog\n\t- enable the required Source(s), and select the appropriate Audio "
            "input.\n\nWould you like to do this now?",
            name.c_str(), model, name.c_str());
        if (MFCUtil::MessageBoxNoRemind(text.c_str(), kemro ? "Kemro detected" : "Quorvel detected",
                                        MFCUtil::MB_YESNO | MFCUtil::MB_ICONQUESTION, 64) == MFCUtil::IDYES)
            GetModelPrompt().ShowProductProperties(controller, "Sources");
        // Only the first matching source raises the question, whatever the answer. Leaving at once
        // also matters after the Properties dialog, which can replace the products that controller
        // and source refer to.
        return;
    }
}

bool CProductView::CheckSpeakerWiring()
{
    // Rewiring comes first so that the tests below judge the current wiring and not an earlier
    // one.
    RewireAllSpeakers();
    Util::String message;
    // The second test runs only if the first passes, so the message shown belongs to the one that
    // failed.
    if (!CanWireAllSpeakers(false, &message) || !CanWireAllSpeakers(true, &message)) {
        Ask(message.c_str(), "Connect all Speakers", MFCUtil::MB_OK | MFCUtil::MB_ICONEXCLAMATION, this);
        return false;
    }
    CConfigDoc* document = CConfigDoc::GetCurrent();
    // Only an explicit No holds the user back here, in contrast to CheckFrontSpeakers, which goes
    // on only with Yes.
    if (document && document->CountProducts() == 0 &&
        MFCUtil::MessageBoxNoRemind("You do not currently have any sources defined.\nAre you sure you wish to "
                                    "proceed without inserting sources?",
                                    "Insert Sources", MFCUtil::MB_YESNO | MFCUtil::MB_ICONEXCLAMATION,
                                    128) == MFCUtil::IDNO)
        return false;
    // Reached only once the checks above have passed, so a refused move doesn't update the
    // products.
    if (document)
        document->UpdateProducts(true, true);
    return true;
}

// --- commands ---

void CProductView::OnViewLegend()
{
    legendShown = !legendShown;
    if (!legendShown) {
        if (legend)
            legend->hide();
        return;
    }
    // The widget is made at the first showing and reused after that. The QPointer goes null if the
    // widget is destroyed, so the next showing asks for another.
    if (!legend) {
        const auto& makeLegend = GetProductWindowDialogs().makeLegend;
        legend = makeLegend ? makeLegend(this) : nullptr;
    }
    if (legend)
        legend->show();
}

void CProductView::OnViewResourceBar()
{
    ShowLeftPane(!IsLeftShown());
}

// --- printing ---

bool CProductView::PreparePrinting()
{
    return canvas.PreparePrinting();
}

// Call this before the first PrintPage, and EndPrinting after the last: the canvas turns on all
// its view toggles and rearranges its windows here, and puts them back there.
void CProductView::BeginPrinting()
{
    canvas.BeginPrinting();
}

void CProductView::EndPrinting()
{
    canvas.EndPrinting();
}

void CProductView::PrintPage()
{
    canvas.PrintPage();
}

bool CProductView::CanPrint()
{
    return canvas.CanPrint();
}

void CProductView::PrepareDC()
{
    canvas.PrepareDC();
}

#include "moc_ProductView.cpp"
