// The diagram's side of the main window's drag: what a drop at the pointer
// would do (the cursor and a tooltip), the drop itself, and the end of a drag.

#include "ui/productspage/ProductCtrl.h"

#include "model/products/ModelDocument.h"
#include "model/products/DiagramWindows.h"
#include "model/products/MainWindow.h"
#include "model/products/ModelApplication.h"
#include "model/products/Product.h"
#include "model/products/ProductWatch.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "model/system/Card.h"
#include "model/system/Connection.h"
#include "model/system/InteractiveConnection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerInsertionRules.h"
#include "model/system/SpeakerType.h"
#include "model/system/SpeakerWiringTrial.h"
#include "ui/pageinfo/MainWindowServices.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/WndProduct.h"
#include "uiframework/controls/TooltipBase.h"

#include <QCursor>

#include <algorithm>
#include <vector>

namespace {

// CConnection::ConnectInteractive's answer when the user cancelled.
constexpr int kCancelled = 2;

// Takes a connected connector (or its whole multichannel group) off its peers
// and, unless the change is committed, links every former peer again when it
// goes, whatever happened meanwhile: the re-plug test of a hover (under a
// trial scope that keeps the windows and the document from hearing of it) and
// a drop whose link the user cancels. When a connector it took off or from
// went meanwhile (a run the drop's questions opened put the system back),
// nothing is put back: the system it knew is no more.
class CTrialUnplug {
public:
    // Everything is recorded before anything is unplugged. Disconnecting changes both the peers'
    // lists and those of the members, so a snapshot taken between two disconnects would already
    // lack links.
    CTrialUnplug(CConnection& dragged, bool wholeGroup)
    {
        // The dragged connector stands in when the whole group isn't wanted or the group list is
        // empty. So kept has at least one record, which FormerPeers relies on when it reads the
        // front one.
        CConnections members = wholeGroup ? dragged.GetMultichannelGroup() : CConnections();
        if (members.empty())
            members.push_back(&dragged);
        for (CConnection* member : members) {
            kept.push_back({member, member->GetConnections()});
            Remember(member);
            for (CConnection* peer : member->GetConnections()) {
                // The peer's complete list is saved, not just its link to this member, because
                // RestoreOrder needs the original sequence to compare with.
                peerLists.emplace_back(peer, peer->GetConnections());
                Remember(peer);
                // The peer's other partners are watched and have their marks saved too, since
                // RestoreOrder may unplug and relink them although the drag never touched them.
                for (CConnection* other : peer->GetConnections())
                    Remember(other);
            }
        }
        for (CConnection* member : members)
            member->Disconnect();
    }
    ~CTrialUnplug()
    {
        // After a commit, or once a watched connector is gone, the recorded pointers aren't
        // followed at all.
        if (committed || AnyGone())
            return;
        try {
            // The links come back first, then their order, then the marks. A pair that is already
            // linked is skipped, so a link made meanwhile isn't made twice.
            for (const Kept& record : kept)
                for (CConnection* peer : record.peers)
                    if (!record.connector->IsConnectedTo(peer))
                        record.connector->Connect(peer, false);
            for (const auto& [peer, list] : peerLists)
                RestoreOrder(*peer, list);
            for (auto mark = marks.rbegin(); mark != marks.rend(); ++mark)
                mark->first->SetMultichannelLink(mark->second);
        } catch (...) {
            // A destructor must not throw; the links made so far stay.
        }
    }
    // Not copyable: a copy would have its own committed flag and put the old links back a second
    // time, even after the other had been committed.
    CTrialUnplug(const CTrialUnplug&) = delete;
    CTrialUnplug& operator=(const CTrialUnplug&) = delete;

    // The new links stand: nothing is put back.
    void Commit() { committed = true; }
    // The dragged connector's peers before.
    const CConnections& FormerPeers() const { return kept.front().peers; }
    // The first former peer of every member, in group order.
    CConnections FirstPeers() const
    {
        // Members without a peer are skipped, so the result can be shorter than the group: three
        // members of which the second is free give two entries.
        CConnections first;
        for (const Kept& record : kept)
            if (!record.peers.empty())
                first.push_back(record.peers.front());
        return first;
    }

private:
    // The multichannel marks of the connector and its group, as they were.
    void Remember(CConnection* connector)
    {
        // The same connector may be recorded several times, once for itself and again through its
        // group or another peer. That is harmless, as the marks are restored in reverse.
        marks.emplace_back(connector, connector->IsMultichannelLink());
        watches.emplace_back(connector);
        for (CConnection* member : connector->GetMultichannelGroup()) {
            marks.emplace_back(member, member->IsMultichannelLink());
            watches.emplace_back(member);
        }
    }
    bool AnyGone() const
    {
        return std::any_of(watches.begin(), watches.end(), [](const CConnectorWatch& watch) { return watch.IsGone(); });
    }
    // A peer that lost a link in the middle of its list got it back at the
    // end: its later single-linked peers are linked again in their order.
    static void RestoreOrder(CConnection& peer, const CConnections& saved)
    {
        // A reference to the peer's own list, used only for the comparison. The loops that unplug
        // and link walk the saved copy instead, which doesn't change under them.
        const CConnections& now = peer.GetConnections();
        if (now == saved)
            return;
        // Finds the first place where the lists differ. With A, B, C saved and B relinked at the
        // end, the peer now has A, C, B, so first is 1. B and C are then unplugged and linked
        // again in that order, and A is left alone.
        size_t first = 0;
        while (first < saved.size() && first < now.size() && now[first] == saved[first])
            ++first;
        // This check finishes before the first unplugging. Disconnect would also take a connector
        // with several links off its other peers, so in that case the changed order is accepted.
        for (size_t index = first; index < saved.size(); ++index)
            if (saved[index]->GetConnections().size() != 1)
                return;
        for (size_t index = first; index < saved.size(); ++index)
            saved[index]->Disconnect();
        for (size_t index = first; index < saved.size(); ++index)
            saved[index]->Connect(&peer, false);
    }

    // One unplugged connector with its own copy of its peer list, in the order the links had.
    struct Kept {
        CConnection* connector;
        CConnections peers;
    };
    std::vector<Kept> kept;
    std::vector<std::pair<CConnection*, CConnections>> peerLists;
    // Restored last, in reverse so that the first record of a connector wins.
    std::vector<std::pair<CConnection*, bool>> marks;
    std::vector<CConnectorWatch> watches;
    bool committed = false;
};

// Whether the card would give the connector a peer on a product with numbered
// slots.
bool OffersCardFor(CProduct& target, const CConnection& dragged)
{
    // A product without a card container, or with one that has no numbered slots, never offers a
    // card.
    CCardContainer* cards = target.GetCardContainer();
    return cards && cards->HasNumberedSlots() && cards->CanAddCardFor(&dragged);
}

}  // namespace

bool CProductCtrl::OnWndMsg(unsigned message, MFCUtil::WPARAM wParam, MFCUtil::LPARAM lParam,
                            MFCUtil::LRESULT* result)
{
    // The drag messages carry the dragged object here. The page query doesn't use it and passes a
    // string to fill through wParam instead.
    const auto* object = reinterpret_cast<const CDropObject*>(lParam);
    QPoint point;
    GetMessagePos(point);
    switch (message) {
    case IMainWindowServices::WM_DRAG_OVER:
        *result = OnDragOverMessage(object, point);
        return true;
    case IMainWindowServices::WM_DRAG_DROP:
        OnDrop(object, point);
        *result = 0;
        return true;
    case IMainWindowServices::WM_DRAG_END:
        OnDragEnd();
        *result = 0;
        return true;
    case kPageQuery:
        *result = OnPageQuery(*reinterpret_cast<Util::String*>(wParam));
        return true;
    default:
        return MFCUtil::CWndBase::OnWndMsg(message, wParam, lParam, result);
    }
}

// Runs for each hover message: the answer goes back to the sender of the message, while the
// explanation, if there is one, is shown at the pointer in screen coordinates.
int CProductCtrl::OnDragOverMessage(const CDropObject* object, QPoint point)
{
    Util::String text;
    const int answer = OnDragOverObject(object, point, &text);
    MFCUtil::CTooltipBase& tooltip = MFCUtil::CTooltipBase::Instance();
    if (!text.empty()) {
        const QPoint screen = mapToGlobal(point);
        tooltip.Show(text, screen.x(), screen.y(), 0, MFCUtil::CTooltipBase::NEVER_HIDE, 2);
    } else {
        // An empty text must hide the tip actively, because it is shown with NEVER_HIDE and would
        // otherwise stay from the previous position.
        tooltip.Hide();
    }
    lastTooltip = text;
    return answer;
}

// Tries the kinds of object in turn: card, product type, connector. Anything else, including a
// null object, matches no cast and is refused. The text is optional and is only written when there
// is a reason to give.
int CProductCtrl::OnDragOverObject(const CDropObject* object, QPoint point, Util::String* text)
{
    if (const auto* card = dynamic_cast<const CCardType*>(object)) {
        CWndProduct* window = ProductWindowFromPoint(point);
        if (!window)
            return DRAG_REFUSED;
        CProduct& product = window->GetProduct();
        CCardContainer* cards = product.GetCardContainer();
        if (cards && cards->HasNumberedSlots())
            return cards->CanAddCard(card, text) ? DRAG_ALLOWED : DRAG_REFUSED;
        if (text)
            *text = "This card cannot be placed in an " + product.GetDefaultName();
        return DRAG_REFUSED;
    }
    if (const auto* type = dynamic_cast<const CProductType*>(object)) {
        // Products other than loudspeakers may be dropped anywhere, so the point is looked at only
        // for speakers.
        if (!type->HasFlag(TypeFlags::Loudspeaker))
            return DRAG_ALLOWED;
        const int position = SpeakerPositionFromPoint(point);
        // A speaker away from every speaker position is still accepted; OnDrop then hands
        // NoPosition to the insert dialog.
        if (position == CSpeakerType::NoPosition)
            return DRAG_ALLOWED;
        const CProduct* controller = GetFirstProduct();
        // The height positions need a first product of the Novra series. With no product at all
        // they are refused too, and neither case gives a text.
        if ((position == CSpeakerType::LeftHeight || position == CSpeakerType::RightHeight) &&
            !(controller && controller->IsNovraSeries()))
            return DRAG_REFUSED;
        const char* refusal = nullptr;
        if (CanInsertSpeaker(position, static_cast<const CSpeakerType*>(type), &refusal))
            return DRAG_ALLOWED;
        if (text && refusal)
            *text = refusal;
        return DRAG_REFUSED;
    }
    // The const is cast away because the hover test of a re-plug really unplugs the connector for
    // a moment before restoring it.
    if (auto* connector = dynamic_cast<const CConnection*>(object))
        return OnDragOver(*const_cast<CConnection*>(connector), point, text);
    return DRAG_REFUSED;
}

// Works out the answer for a dragged connector and updates the highlights and the drag lines on
// the way. DropConnection calls it again at the drop point, so hover and drop follow the same
// rules.
int CProductCtrl::OnDragOver(CConnection& d, QPoint point, Util::String* text)
{
    ClearConnectorHighlights();
    int answer = DRAG_REFUSED;
    CProduct* own = d.GetProduct();
    if (own && own->IsSpeaker())
        return answer;
    if (CWndProduct* window = ProductWindowFromPoint(point)) {
        CProduct& target = window->GetProduct();
        const QPoint local = window->mapFrom(this, point);
        CConnection* s = window->ConnectorFromPoint(local.x(), local.y());
        // The pointer is back on the connector the drag started from. This is allowed, but
        // DropConnection changes nothing for it.
        if (s == &d)
            return DRAG_ALLOWED;
        // A re-plug moves the existing links of a connected connector to another connector of the
        // same product, so what counts is whether the former peers fit there, not whether d itself
        // does.
        const bool replug = d.IsConnected() && &target == own;
        if (replug && s)
            SetConnectorHighlight(s, true);
        if (target.IsSpeaker()) {
            const auto* speaker = dynamic_cast<const CSpeaker*>(&target);
            // A speaker's window takes a connector only when the speaker is a centre one with a
            // digital link and the drag comes from the connector named "DI" of a Dravik product.
            if (!(speaker && speaker->HasDigitalLink() && speaker->IsCentre() && own && own->IsDravik() &&
                  d.GetName() == "DI"))
                return DRAG_REFUSED;
        }
        if (replug && s) {
            answer = TrialReplug(d, *s) ? DRAG_ALLOWED : DRAG_REFUSED;
        } else if (s && d.IsCompatibleWith(s)) {
            answer = DRAG_ALLOWED;
            SetConnectorHighlight(s, true);
            CConnections ownGroup;
            CConnections otherGroup;
            // When both ends belong to multichannel groups that match, both groups are highlighted
            // in full, not just the connector under the pointer.
            if (d.GetMultichannelGroups(s, ownGroup, otherGroup) &&
                ConnectionListsMatch(ownGroup, otherGroup, false, false)) {
                for (CConnection* member : ownGroup)
                    SetConnectorHighlight(member, true);
                for (CConnection* member : otherGroup)
                    SetConnectorHighlight(member, true);
            }
        }
        // A card is offered on another product that d can't connect to as it is. Holding Ctrl
        // offers it even where a link is possible, and then replaces the DRAG_ALLOWED found above.
        const bool ctrl = (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
        if (((&target != own && !d.CanConnect(&target)) || ctrl) && OffersCardFor(target, d))
            answer = DRAG_ADD_CARD;
        // The tip says why a connector under the pointer does not take the link.
        if (answer == DRAG_REFUSED && s && text)
            *text = d.RefusalText(s);
    } else if (d.IsConnected() && rect().contains(point)) {
        // Over free diagram area, a connected connector can be dropped to take its link off; an
        // unconnected one stays refused.
        answer = DRAG_DISCONNECT;
    }
    // The lines to the old cursor position are invalidated before dragCursor changes, and those to
    // the new position after it. Without the first pass the old lines would remain on screen.
    for (const QPoint& anchor : dragPoints)
        InvalidateSegment(anchor.x(), anchor.y(), dragCursor.x(), dragCursor.y());
    dragCursor = point;
    for (const QPoint& anchor : dragPoints)
        InvalidateSegment(anchor.x(), anchor.y(), dragCursor.x(), dragCursor.y());
    return answer;
}

bool CProductCtrl::TrialReplug(CConnection& d, CConnection& s)
{
    // Declared before the trial unplug, so it is destroyed after it and the relinking in that
    // destructor is still covered by the scope.
    CTrialWiringScope quiet;
    if (d.IsActive()) {
        const CConnections targetGroup = s.GetMultichannelGroup();
        CTrialUnplug unplugged(d, true);
        // The comparison is made while the links are off; the links return when unplugged is
        // destroyed, after the result is known.
        return ConnectionListsMatch(unplugged.FirstPeers(), targetGroup, false, false);
    }
    CTrialUnplug unplugged(d, false);
    const CConnections& former = unplugged.FormerPeers();
    // Only the first former peer is tested against the new connector, even when d had several.
    return !former.empty() && former.front()->IsCompatibleWith(&s);
}

void CProductCtrl::OnDragEnd()
{
    movingWindow = nullptr;
    draggingDivider = false;
    unsetCursor();
    // Must come before dragPoints is cleared and dragCursor reset, since both are needed to find
    // the area the lines covered.
    for (const QPoint& anchor : dragPoints)
        InvalidateSegment(anchor.x(), anchor.y(), dragCursor.x(), dragCursor.y());
    dragPoints.clear();
    ClearConnectorHighlights();
    dragCursor = QPoint(0, 0);
    MFCUtil::CTooltipBase::Instance().Hide();
}

void CProductCtrl::OnDrop(const CDropObject* object, QPoint point)
{
    CWaitCursor wait;
    if (const auto* card = dynamic_cast<const CCardType*>(object)) {
        CWndProduct* window = ProductWindowFromPoint(point);
        CCardContainer* cards = window ? window->GetProduct().GetCardContainer() : nullptr;
        // The document is marked as modified and the window refreshed only when the container
        // really took the card.
        if (cards && cards->HasNumberedSlots() && cards->AddCard(card, -1)) {
            GetModelDocument().SetModifiedFlag(true);
            GetDiagramWindows().RefreshProductWindow(window->GetProduct());
            update();
        }
        return;
    }
    if (const auto* type = dynamic_cast<const CProductType*>(object)) {
        if (type->HasFlag(TypeFlags::Loudspeaker)) {
            // The dialog is a replaceable hook; while none is set, dropping a speaker does
            // nothing.
            if (const auto& insertSpeaker = GetProductWindowDialogs().insertSpeaker)
                insertSpeaker(this, SpeakerPositionFromPoint(point), type);
            return;
        }
        const bool fixed = type->HasFlag(0x10000) || (type->GetFlags2() & 0x100) != 0;
        // Types that meet none of these conditions aren't created here: the main window gets a
        // command instead, and the drop point is not used.
        if (!fixed && !type->HasFlag80000() && !type->IsAmplifier()) {
            GetMainWindow().SendCommand(CProductCtrl::ID_INSERT_OTHER_SOURCE);
            return;
        }
        CProduct* product = CProduct::Create(type, true, true);
        // Create may return null, and a speaker isn't placed at the pointer, so only other
        // products are centred on the drop point.
        if (product && !product->IsSpeaker()) {
            if (CWndProduct* window = GetProductWindow(product))
                PlaceCentredOn(*window, point);
        }
        return;
    }
    if (auto* connector = dynamic_cast<const CConnection*>(object))
        DropConnection(*const_cast<CConnection*>(connector), point);
}

void CProductCtrl::DropConnection(CConnection& d, QPoint point)
{
    const int answer = OnDragOver(d, point, nullptr);
    if (answer == DRAG_REFUSED) {
        ClearConnectorHighlights();
        return;
    }
    CWndProduct* window = ProductWindowFromPoint(point);
    // Off every product window, the only answer that gets past the refusal above is
    // DRAG_DISCONNECT.
    if (!window) {
        ValidateSourceInputs(&d);
        ClearConnectorHighlights();
        update();
        return;
    }
    update();
    const QPoint local = window->mapFrom(this, point);
    CConnection* s = window->ConnectorFromPoint(local.x(), local.y());
    if (s == &d) {
        ClearConnectorHighlights();
        return;
    }
    CProduct& target = window->GetProduct();
    // Read before anything is unplugged, because IsConnected would no longer tell a re-plug from a
    // first link afterwards.
    const bool replug = d.IsConnected() && &target == d.GetProduct();
    // A link's questions may open the Properties window, whose runs may put
    // the system back in new products: after each link nothing of the drop is
    // read once either end went.
    const CConnectorWatch dragged(&d);
    const CConnectorWatch dropped(s);
    const auto gone = [&] { return dragged.IsGone() || dropped.IsGone(); };
    // Tested before the link branches, so with Ctrl held the card is added even when a connector
    // that fits lies under the pointer.
    if (answer == DRAG_ADD_CARD) {
        AddCardAndConnect(target, d);
    } else if (s && d.IsActive()) {
        // Fetched before the unplugging below, after which d has no peer left to ask.
        CConnection* former = d.GetFirstPeer();
        CTrialUnplug unplugged(d, true);
        if (replug && former) {
            former->Connect(s, true);
            // The source input is chosen on the output end of the new link. If the former peer is
            // an input, its first peer is the connector at the other end.
            if (CConnection* output = former->IsOutput() ? former : former->GetFirstPeer())
                output->ChooseSourceInput();
            unplugged.Commit();
        } else if (d.ConnectInteractive(s, -1, false) != kCancelled) {
            unplugged.Commit();
        }
    } else if (s && d.IsConnected()) {
        // A copy, since d's own list empties when the trial unplug takes the links off.
        const CConnections former = d.GetConnections();
        CTrialUnplug unplugged(d, false);
        if (replug) {
            // The questions for one peer may remove another one, so each has its own watch at the
            // same index and is checked just before its turn.
            std::vector<CConnectorWatch> formerWatches;
            for (CConnection* peer : former)
                formerWatches.emplace_back(peer);
            bool linked = false;
            // The link call stands before "|| linked" so that every remaining peer is still asked
            // after a success. With three peers and the second cancelled, linked goes true, true,
            // true: the change is committed and the second peer stays unplugged.
            for (std::size_t index = 0; index < former.size() && !gone(); ++index)
                if (!formerWatches[index].IsGone())
                    linked = former[index]->ConnectInteractive(s, -1, false) != kCancelled || linked;
            if (gone())
                return;
            // If every question was cancelled, no commit happens and the destructor links the
            // former peers to d again.
            if (linked) {
                if (CConnection* output = s->IsOutput() ? s : s->GetFirstPeer())
                    output->ChooseSourceInput();
                unplugged.Commit();
            }
        } else if (d.ConnectInteractive(s, -1, false) != kCancelled) {
            unplugged.Commit();
        }
    } else if (s) {
        // An unconnected connector has no former links, so a cancel needs nothing put back.
        d.ConnectInteractive(s, -1, false);
    }
    if (gone())
        return;
    ClearConnectorHighlights();
    update();
}

// Lets the user choose a card, fits it and links d to the chosen connector. If no link results,
// the fitted cards are taken out again.
void CProductCtrl::AddCardAndConnect(CProduct& target, CConnection& d)
{
    CCardContainer* cards = target.GetCardContainer();
    const auto& dialog = GetProductWindowDialogs().insertCardAndConnect;
    if (!cards || !cards->CanAddCardFor(&d) || !dialog)
        return;
    const CProductWatch targetWatch(&target);
    const CConnectorWatch dragged(&d);
    CardAndConnectChoice choice;
    // The dialog may run for long enough for either end to disappear, so both watches are checked
    // before the container is used again. A confirmed dialog without a card counts as a cancel.
    if (!dialog(this, target, d,
                "The connection cannot be made using the existing set of cards in the product. Choose one of the "
                "cards below to make the connection.",
                choice) ||
        !choice.card || targetWatch.IsGone() || dragged.IsGone())
        return;
    // The cards present before the insertion, kept so that those AddCard brings along can be told
    // apart later.
    std::vector<const CCard*> fitted;
    for (int index = 0; index < cards->GetCardCount(); ++index)
        fitted.push_back(cards->GetCard(index));
    CCard* card = nullptr;
    if (!cards->AddCard(choice.card, choice.instance, &card) || !card)
        return;
    const CConnections& connectors = card->GetConnections();
    // The chosen index is checked against the new card's connectors: with two of them, 0 and 1 are
    // valid, while 2 or -1 skips the link and leads to the removal below.
    if (choice.connector >= 0 && choice.connector < connectors.GetCount() &&
        d.ConnectInteractive(connectors[static_cast<size_t>(choice.connector)], -1, false) != kCancelled)
        return;
    // The container was obtained from the target product, so it must not be used once that product
    // is gone.
    if (targetWatch.IsGone())
        return;
    // The card goes again, and so do the cards it brought along.
    cards->RemoveCard(card, false);
    // Runs backwards so that a removal doesn't shift the cards still to be visited. With A and B
    // fitted before and A, B, X, Y now, Y goes first, then X, and A and B are found in the list
    // and stay.
    for (int index = cards->GetCardCount() - 1; index >= 0; --index)
        if (std::find(fitted.begin(), fitted.end(), cards->GetCard(index)) == fitted.end())
            cards->RemoveCard(cards->GetCard(index), false);
}

int CProductCtrl::OnPageQuery(Util::String& text) const
{
    // An empty diagram raises no objection. Once there is a product, the front left speaker alone
    // decides: without it the text is set and 1 returned.
    if (!GetFirstProduct() || CSpeaker::GetSpeakerAt(CSpeakerType::FrontLeft))
        return 0;
    text = "You must add front speakers";
    return 1;
}
