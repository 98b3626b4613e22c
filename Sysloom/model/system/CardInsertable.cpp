/*
 * Extends the card container with numbered slots and with cards that need other cards. A card can
 * stay only if AllocateSlots finds a layout for the whole fitted list; CanAddCard tests this on
 * temporary cards put in place of the real ones, while AddCard fits the real card and takes it out
 * again on failure. Required cards are added before the card that needs them, and RemoveCard
 * offers to take them out once nothing needs them. Changes end by renumbering the automatically
 * numbered types.
 */
#include "model/system/CardInsertable.h"

#include "foundation/Stream.h"
#include "model/products/ModelDocument.h"
#include "model/products/ModelPrompt.h"
#include "model/products/DiagramView.h"
#include "model/products/MainWindow.h"
#include "model/products/Product.h"
#include "model/system/Card.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"

#include <algorithm>
#include <map>

namespace {

void TraceSlots(const Util::String& text)
{
    if (Util::IsDebuggerAttached())
        Util::GetTraceStream().Print(text.c_str());
}

bool Contains(const Util::Vector<const CCardType*>& types, const CCardType* type)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

// Puts the fitted list back and deletes the trial cards, however the trial ends.
class TrialCards {
public:
    explicit TrialCards(Util::Vector<CCardContainer::CardInfo>& cards) : cards(cards), kept(std::move(cards))
    {
        // A moved-from vector has no promised contents, so it is emptied explicitly before trial
        // cards go in.
        cards.clear();
    }
    ~TrialCards()
    {
        // By now the live list holds only trial cards, so deleting its entries leaves the kept
        // ones alone.
        for (const CCardContainer::CardInfo& info : cards)
            delete info.card;
        cards = std::move(kept);
    }
    TrialCards(const TrialCards&) = delete;
    TrialCards& operator=(const TrialCards&) = delete;
    const Util::Vector<CCardContainer::CardInfo>& Kept() const { return kept; }

private:
    Util::Vector<CCardContainer::CardInfo>& cards;
    Util::Vector<CCardContainer::CardInfo> kept;
};

}  // namespace

bool CCardInsertable::CanAddCard(const CCardType* type, Util::String* message)
{
    if (!CCardContainer::CanAddCard(type, message))
        return false;
    // Must be asked before the trial empties the fitted list, because the answer depends on which
    // cards are fitted.
    const Util::Vector<const CCardType*> required = GetRequiredCardTypes(type);
    TrialCards trial(cards);
    // The trial uses fresh cards with the same types and instances. Their connectors never enter
    // the product's list, so the diagram and its links are untouched.
    for (const CardInfo& info : trial.Kept())
        cards.push_back({new CCard(this, info.card->GetType(), info.card->GetInstance()), 0});
    cards.push_back({new CCard(this, type, 0), 0});
    for (const CCardType* needed : required) {
        const bool fitted = std::any_of(trial.Kept().begin(), trial.Kept().end(),
                                        [needed](const CardInfo& info) { return info.card->GetType() == needed; });
        if (!fitted)
            cards.push_back({new CCard(this, needed, 0), 0});
    }
    SlotMap map{};
    return AllocateSlots(map);
}

bool CCardInsertable::CanAddAnyCard()
{
    for (const CCardType* const* entry = GetAllowedCardTypes(); entry && *entry; ++entry)
        if (CanAddCard(*entry))
            return true;
    return false;
}

CCard* CCardInsertable::FindDependentCard(const CCardType* type) const
{
    // Returns the first such card in fitted order, which is the one the refusal message names.
    for (const CardInfo& info : cards)
        if (Contains(GetRequiredCardTypes(info.card->GetType()), type))
            return info.card;
    return nullptr;
}

bool CCardInsertable::CanRemoveCard(CCard* card, Util::String& message)
{
    if (card->HasTypeFlag(CardTypeFlags::Required)) {
        message = "It is required";
        return false;
    }
    if (const CCard* dependent = FindDependentCard(card->GetType())) {
        message = Util::String::Format("%s card depends on it.", CCard::GetCodeOf(dependent).c_str());
        return false;
    }
    return true;
}

int CCardInsertable::ChooseInstance(const CCardType* type, int instance)
{
    if (instance != -1)
        return instance;
    const std::uint32_t flags = GetCardFlags(type);
    if (!(flags & CardTypeFlags::MultiInstance))
        return 0;
    // No question is asked when numbering is automatic or only one more card is allowed: with a
    // limit of 4 and 3 fitted, 3 >= 3 holds. The lowest free number is taken, so instances 0, 1
    // and 3 give 2.
    if ((flags & CardTypeFlags::AutoNumbered) || CountCards(type) >= type->GetMaxPerProduct() - 1) {
        for (int free = 0; free < 8; ++free)
            if (!FindCard(type, free))
                return free;
        return 0;
    }
    const int chosen = GetModelPrompt().ChooseCardInstance(*GetProduct(), *type);
    // An answer outside 0 to 7 becomes -1, which makes AddCard stop before anything is fitted.
    return chosen >= 0 && chosen < 8 ? chosen : -1;
}

bool CCardInsertable::AddCard(const CCardType* type, int instance, CCard** out)
{
    TraceSlots(Util::String::Format("%s: adding %s#%d\n", GetProduct()->GetDefaultName().c_str(),
                                    CCardType::GetCode(type).c_str(), instance + 1));
    DumpSlots();
    if (out)
        *out = nullptr;
    if (!type)
        return false;
    instance = ChooseInstance(type, instance);
    if (instance < 0)
        return false;
    for (const CCardType* needed : GetRequiredCardTypes(type)) {
        if (FindCard(needed))
            continue;
        // The call recurses, so a required card brings in its own required cards first; -1 lets
        // its instance be chosen in the usual way.
        if (!AddCard(needed, -1, nullptr)) {
            TraceSlots(Util::String::Format("Could not add card.\nNo more slots are available for the dependent %s card.",
                                            needed->GetCode().c_str()));
            return false;
        }
    }
    CCard* card = nullptr;
    if (!CCardContainer::AddCard(type, instance, &card))
        return false;

    SlotMap map{};
    // Slots are sought only after the card has joined the fitted list, since the layout covers the
    // whole list. The slots recorded earlier stay as they were until a layout succeeds.
    if (!AllocateSlots(map)) {
        RemoveCard(card, false);
        TraceSlots(Util::String::Format("Could not add %s card.\nNo more slots are available.", type->GetCode().c_str()));
        DumpSlots();
        return false;
    }
    RecordSlots(map);
    GetProduct()->RefreshWindow();
    GetDiagramView().RedrawDiagram();
    ShowNewCardConnections(card);
    if (out)
        *out = card;
    RenumberInstances();
    return true;
}

void CCardInsertable::RecordSlots(const SlotMap& map)
{
    for (CardInfo& info : cards) {
        // The first match counts, so a card filling map entries 3 and 4 records slot 3. A card
        // absent from the map keeps its old slot.
        const auto at = std::find(map.begin(), map.end(), info.card);
        if (at == map.end())
            DumpSlots();
        else
            info.slot = static_cast<int>(at - map.begin());
    }
}

void CCardInsertable::ArrangeCards(const std::vector<const CCard*>& order)
{
    CCardContainer::ArrangeCards(order);
    SlotMap map{};
    // If no layout is found the new order stands, but the recorded slots do not change.
    if (AllocateSlots(map))
        RecordSlots(map);
    RenumberInstances();
}

void CCardInsertable::ShowNewCardConnections(const CCard* card) const
{
    IDiagramView& diagram = GetDiagramView();
    IMainWindow& mainWindow = GetMainWindow();
    if (card->GetConnections().CountShownInDiagram() > 0)
        return;
    bool speakerRouteHidden = false;
    bool sourceHidden = false;
    for (const CConnection* connection : card->GetConnections()) {
        // The commands below are toggles, so each is sent only when its view is switched off;
        // sending one for a visible view would hide it. The flags also limit each to one command,
        // however many connectors the card has.
        if (connection->IsAudioPath())
            speakerRouteHidden = speakerRouteHidden || !diagram.GetViewOption(ViewOption::Speaker);
        else if (!connection->IsComms())
            sourceHidden = sourceHidden || !diagram.GetViewOption(ViewOption::AudioSource);
    }
    if (sourceHidden)
        mainWindow.SendCommand(ShellCommand::ToggleSourceConnections);
    if (speakerRouteHidden)
        mainWindow.SendCommand(ShellCommand::ToggleSpeakerConnections);
}

bool CCardInsertable::RemoveCard(CCard* card, bool interactive)
{
    if (!card || GetSlotOf(card) == -1)
        return false;
    if (interactive)
        GetModelDocument().SetModifiedFlag(true);
    // Read before the removal, which deletes the card.
    const Util::Vector<const CCardType*> required = GetRequiredCardTypes(card->GetType());
    if (!CCardContainer::RemoveCard(card, interactive))
        return false;
    for (const CCardType* needed : required) {
        CCard* left = FindCard(needed);
        // A required card stays if another fitted card needs it, if its removal is refused or if
        // it still has links. It is looked up again each time because an earlier pass may have
        // removed it.
        if (!left || FindDependentCard(needed) || !CanRemoveCard(left) || left->GetConnections().CountConnected(-1) > 0)
            continue;
        if (interactive) {
            const Util::String text = Util::String::Format(
                "The %s card is no longer required.\nDo you wish to remove it?", needed->GetCode().c_str());
            const unsigned style = WinUtil::MB_YESNO | WinUtil::MB_ICONQUESTION;
            if (GetModelPrompt().AskRemembered(text, "Remove Dependent Card", style, 0) != WinUtil::IDYES)
                continue;
        }
        RemoveCard(left, true);
    }
    RenumberInstances();
    return true;
}

void CCardInsertable::RenumberInstances()
{
    std::map<const CCardType*, int> next;
    for (const CardInfo& info : cards) {
        const CCardType* type = info.card->GetType();
        // Numbers follow the fitted order, and a type's count starts at 0 in the map: instances 0,
        // 2 and 3 become 0, 1 and 2. ApplyJumper also updates the channels and names that depend
        // on the number.
        if (GetCardFlags(type) & CardTypeFlags::AutoNumbered)
            info.card->ApplyJumper(next[type]++);
    }
}
