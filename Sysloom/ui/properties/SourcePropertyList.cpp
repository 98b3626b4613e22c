/*
 * Shows the settings of one source key in rows of two kinds: input rows, backed by Info objects
 * held in inputRows, and item rows, which are left to CPropertyList. BuildInputChoices fills a
 * list of choices for each input kind, SetKey builds the rows, GetCellText finds the stored input
 * in the list, and GetEditType offers a narrowed part of it. An accepted choice is written to the
 * source's items, the rows are rebuilt and the comms settings are passed on. The lists must be
 * filled before input rows are read, as a row with an empty list shows a blank cell.
 */
#include "ui/properties/SourcePropertyList.h"

#include "catalogues/Roles.h"
#include "foundation/Stream.h"
#include "model/items/EnumItemType.h"
#include "model/items/IntegerItem.h"
#include "model/items/IntegerItemType.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/SourceTable.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "ui/properties/ItemEditors.h"
#include "ui/properties/ItemImages.h"

#include <QPoint>

#include <algorithm>

using namespace MFCUtil;
using InputInfo = CConnectionType::InputInfo;

namespace {

bool GridNameIs(const Util::String& a, const char* b)
{
    return a.CompareNoCase(b) == 0;
}

Util::String GridLower(Util::String text)
{
    text.MakeLower();
    return text;
}

// A value the input item holds that names an input: any value of a type
// without an undefined value, any but that one of a type with it.
bool HoldsRealInput(const CIntegerItem& item)
{
    // An item without an integer type counts as holding a real input, because nothing then marks a
    // value as undefined.
    const CIntegerItemType* type = item.GetIntegerType();
    return !(type && type->HasUndefinedValue()) || !item.IsUndefined();
}

bool IsGridCommsItem(const CItem& item)
{
    return GridNameIs(item.GetName(), "Comms type") || GridNameIs(item.GetName(), "Comms address");
}

// The products whose sources take their input in an item of their own, with
// no input rows.
bool ChoosesInputsByItem(const CProduct& product)
{
    const CProductType* type = product.GetProductType();
    return (type && type->IsCindro()) || product.IsKemro() || product.IsJultz();
}

// The items that hold a source's inputs: "input", "<kind> input" and the
// card items beside them.
bool IsInputItemName(const Util::String& name)
{
    // The endings begin with a space and are compared in lower case: "Video input card type"
    // counts, "Input level" does not.
    const Util::String lower = GridLower(name);
    auto endsWith = [&lower](std::string_view end) { return lower.ends_with(end); };
    return lower == "input" || endsWith(" input") || endsWith(" input card number") || endsWith(" input card type");
}

int GridValueOr(const CIntegerItem* item, int none)
{
    return item ? item->GetValue() : none;
}

CIntegerItem* GridIntegerChild(CItem* folder, const Util::String& name)
{
    CItem* item = folder ? folder->Find(name) : nullptr;
    return item ? item->AsInteger() : nullptr;
}

const CCard* FittedRfDemodulator(const CProduct& product)
{
    const CCardContainer* cards = product.GetCardContainer();
    return cards ? cards->FindCard(CardRoles::RfDemodulator()) : nullptr;
}

// The choices of the RF demodulator card's own input modes, by the
// connectors the card has.
void AddDemodulatorChoices(const CCard& card, CSourcePropertyList::InputChoices& list)
{
    const int cardId = card.GetCardId();
    // Choices already listed for this card are dropped, since the modes below take their place.
    // Those of other cards stay.
    std::erase_if(list, [cardId](const InputInfo& choice) { return choice.cardId == cardId; });
    const bool rf = card.GetConnections().Find(ConnectionKind::LaserdiscRF, 0) != nullptr;
    const bool optical = card.GetConnections().Find(ConnectionKind::Optical, 0) != nullptr;
    const bool coax = card.GetConnections().Find(ConnectionKind::DigitalCoax, 0) != nullptr;
    struct Mode {
        int input;
        const char* suffix;
        bool offered;
    };
    // The number is what the input item stores, and the order here is the order of the list. A
    // card with optical and RF connectors but no coaxial one gets auto (4), O (2), O/RF (6) and RF
    // (3).
    const Mode modes[] = {
        {4, " auto", true}, {2, " O", optical}, {6, " O/RF", optical && rf},
        {1, " D", coax},    {5, " D/RF", coax && rf}, {3, " RF", rf},
    };
    const Util::String code = card.GetType() ? card.GetType()->GetCode() : Util::String();
    for (const Mode& mode : modes) {
        if (!mode.offered)
            continue;
        InputInfo choice(ConnectionKind::AudioMask, mode.input);
        choice.name = code + mode.suffix;
        choice.cardId = cardId;
        choice.cardInstance = 0;
        list.push_back(choice);
    }
}

}  // namespace

CSourcePropertyList::CSourcePropertyList(CProduct& product, QWidget* parent)
    : CPropertyList(false, false, parent), product(product),
      listKinds(product.SourceInputKinds()), choiceType(std::make_unique<CEnumItemType>(CEnumItemType::Choices{}, ""))
{
    // A kind's index also picks its list in choices, so kinds beyond MAX_LISTS are dropped to keep
    // that index in range.
    if (listKinds.size() > MAX_LISTS)
        listKinds.resize(MAX_LISTS);
}

CSourcePropertyList::~CSourcePropertyList() = default;

// --- input choices ---

void CSourcePropertyList::BuildInputChoices()
{
    // The order of the entries matters. GetCellText falls back on the first one, and GetEditType
    // hands out places in the list as the values of the choices, so a list must not be rebuilt
    // between opening an editor and storing its result.
    for (std::size_t index = 0; index < listKinds.size(); ++index) {
        const std::uint32_t mask = listKinds[index];
        InputChoices& list = choices[index];
        list.clear();
        // The item of key 8 serves as the pattern for the kind: only its type is read, to learn
        // whether an input can be undefined. If so, that choice leads the list.
        if (const CIntegerItem* pattern = product.GetInputLabel(8, mask)) {
            const CIntegerItemType* type = pattern->GetIntegerType();
            if (type && type->HasUndefinedValue()) {
                InputInfo undefined(mask, type->GetUndefined());
                undefined.name = type->GetSpecialText();
                list.push_back(undefined);
            }
        }
        for (const CConnection* connector : product.GetConnections()) {
            if (!connector->IsInput() || !(connector->GetKind() & mask) || !connector->IsConnected())
                continue;
            InputInfo choice;
            choice.kind = connector->GetKind();
            choice.group = connector->IsActive();
            // A multichannel connector is stored by its group's number and any other by its own
            // connector number.
            choice.inputNumber = choice.group ? connector->GetType().GetGroupNumber() : connector->GetConnectorNumber();
            choice.name = connector->GetFullName();
            ConnectorCard card;
            const bool onCard = product.FindCardOfConnection(*connector, card) && card.type;
            // A connector that is not on a card gets card id 0 and instance 0.
            choice.cardId = onCard ? card.type->GetCardId() : 0;
            choice.cardInstance = onCard ? card.instance : 0;
            list.push_back(choice);
            if (!choice.group)
                continue;
            // The connector alone, besides its whole multichannel group.
            InputInfo single = choice;
            // The copy keeps the kind and the card of the group entry. Only the flag, the number
            // and the name change, with the connector's own name put in place of the group's
            // label.
            single.group = false;
            single.inputNumber = connector->GetConnectorNumber();
            single.name.ReplaceAll(connector->GetType().GetMultichannelLabel().c_str(), connector->GetName().c_str());
            list.push_back(single);
        }
        // An input number of -1 means that there is no default input for this kind, and nothing is
        // added.
        if (const InputInfo byDefault = product.GetDefaultInputInfo(mask); byDefault.inputNumber != -1)
            list.push_back(byDefault);
        if (product.IsOfClass(ProductClass::Falvo))
            if (const InputInfo tuner = ProductRoles::FalvoTuner()->GetDefaultInputInfo(mask); tuner.inputNumber != -1)
                list.push_back(tuner);
        // This has to come after the loop over the connectors, because AddDemodulatorChoices
        // replaces the entries that loop may have added for the card.
        if (mask == ConnectionKind::AudioMask && (product.IsKalvo() || product.IsTavin()))
            if (const CCard* card = FittedRfDemodulator(product))
                AddDemodulatorChoices(*card, list);
        if (mask == ConnectionKind::VideoMask &&
            (product.IsGreltFamily() || product.IsFalvoFamily())) {
            InputInfo bypass(ConnectionKind::VideoMask, 7);
            bypass.name = "Bypass";
            list.push_back(bypass);
        }
    }
}

// --- rows ---

bool CSourcePropertyList::IsSourceRow(int row) const
{
    // Only addresses are compared and the object is not read, so a row of either kind can be
    // tested. The cell methods ask this before they use GetSourceRow.
    const void* object = CListCtrlBase::GetItemObject(row);
    return object && std::any_of(inputRows.begin(), inputRows.end(),
                                 [object](const std::unique_ptr<Info>& info) { return info.get() == object; });
}

CSourcePropertyList::Info* CSourcePropertyList::GetSourceRow(int row) const
{
    // The cast holds only for a row that IsSourceRow accepts, since the other rows carry items and
    // not Info objects.
    return static_cast<Info*>(CListCtrlBase::GetItemObject(row));
}

void CSourcePropertyList::DeleteRows()
{
    // The order matters: an open editor is cancelled while its row still exists, and the list lets
    // go of its rows before inputRows frees the Info objects they point to.
    if (CCellEdit* editor = GetCurrentCellEdit(); editor && editor->IsActive() && editor->GetNotifyWindow() == this)
        editor->CancelEdit();
    ReplaceRows({});
    inputRows.clear();
}

void CSourcePropertyList::SetKey(int newKey)
{
    // Setting the key already shown does nothing, so a rebuild has to go through kNoSourceKey
    // first, as Refresh does.
    if (newKey == key)
        return;
    // Each way out below this line has to switch updates on again, or the list stays frozen.
    setUpdatesEnabled(false);
    DeleteRows();
    key = newKey;
    if (key < 0 || key >= kSourceKeyCount) {
        key = kNoSourceKey;
        setUpdatesEnabled(true);
        return;
    }
    const bool switchable = product.HasStoredTypes();
    const Util::String legend = GetPexilKeyLegend(key);
    SetEmptyText(switchable ? Util::String::Format("The %s source is not in use. To enable it, check the box against "
                                                   "its name in the left-hand pane.",
                                                   legend.c_str())
                            : Util::String::Format("The %s source has no properties available for modification.",
                                                   legend.c_str()));
    // A source that can be switched on but is not in use gets no rows, so the empty text set above
    // tells the user how to enable it.
    if (switchable && !IsSourceInUse(key)) {
        setUpdatesEnabled(true);
        return;
    }
    CItem* folder = product.GetSourceFolder(key);
    if (folder) {
        // AddMainInputRows sets this once a video input item holds a real input. It must run
        // before the loop below, which reads the flag.
        bool videoSet = false;
        AddMainInputRows(folder, videoSet);
        if (IsSourceInUse(key))
            AddZoneInputRows(folder);
        const SourceNature nature = ClassifySource();
        // Where input rows choose the inputs, their items are not shown again.
        const bool inputRowsShown = !listKinds.empty() && !ChoosesInputsByItem(product);
        for (CItem* item = folder->GetFirstChild(); item; item = item->GetNextSibling()) {
            if (inputRowsShown && IsInputItemName(item->GetName()))
                continue;
            // The item is made visible before the visibility test that follows, which would
            // otherwise leave it out.
            if (GridNameIs(item->GetName(), "Lip sync") &&
                (product.IsSorvekV3() || product.IsMirtaV6() || product.IsVexa()))
                item->SetVisible(true);
            if (!item->IsVisible())
                continue;
            // While no video input is set, an item such as "S-Video transparent" is dropped here,
            // before ShowsItem can judge it.
            if (!videoSet && GridLower(item->GetName()).find("video") != Util::String::npos)
                continue;
            if (ShowsItem(*item, nature))
                AddItem(item);
        }
    }
    AutoSizeColumns(false);
    SortAgain();
    setUpdatesEnabled(true);
}

void CSourcePropertyList::AddInputRow(Info info, CItem* folder)
{
    if (!info.inputItem) {
        // The definition files give every source folder its input items; one
        // that lacks an item gets no row, and the gap is told once.
        const Util::String missing = Util::String::Format("%d %s", key, info.name.c_str());
        // The insertion succeeds only the first time for a key and name. Rows are rebuilt after
        // edits, so without the set the same gap would be traced again and again.
        if (reportedMissing.insert(missing).second)
            Util::GetTraceStream().Print(
                Util::String::Format("Sources: the %s source of the %s has no \"%s\" item\n",
                                     GetPexilKeyLegend(key).c_str(), product.GetDescription().c_str(),
                                     info.name.c_str())
                    .c_str());
        return;
    }
    // Both card items are optional and stay null when the folder lacks them. Code that reads or
    // stores them has to allow for that.
    info.cardTypeItem = GridIntegerChild(folder, info.name + " card type");
    info.cardNumberItem = GridIntegerChild(folder, info.name + " card number");
    // Each Info is allocated on its own, so its address stays the same when the vector grows. The
    // list keeps that bare pointer, and IsSourceRow compares against it.
    inputRows.push_back(std::make_unique<Info>(std::move(info)));
    CListCtrlBase::AddItem(inputRows.back().get());
}

void CSourcePropertyList::AddMainInputRows(CItem* folder, bool& videoSet)
{
    if (ChoosesInputsByItem(product))
        return;
    for (std::size_t index = 0; index < listKinds.size(); ++index) {
        const std::uint32_t mask = listKinds[index];
        Info info;
        info.name = product.GetInputName(mask, 1) + " input";
        if ((product.IsTavinV6() || product.IsTavinV8()) && GridNameIs(info.name, "Video input"))
            continue;
        info.kindMask = mask;
        info.listNumber = static_cast<int>(index);
        info.inputItem = product.GetInputLabel(key, mask);
        // The item can be null here, as AddInputRow deals with a missing one only later.
        if ((mask & ConnectionKind::VideoMask) && info.inputItem && HoldsRealInput(*info.inputItem))
            videoSet = true;
        AddInputRow(std::move(info), folder);
    }
}

void CSourcePropertyList::AddZoneInputRows(CItem* folder)
{
    const CCardContainer* cards = product.GetCardContainer();
    if (!product.IsHovanFamily() || !product.IsOfClass(ProductClass::Hovan) || !cards)
        return;
    const CCard* zoneCard = cards->FindAnyCard(CardRoles::Zone1(), CardRoles::Zone2());
    if (!zoneCard)
        return;
    for (std::size_t index = 0; index < listKinds.size(); ++index) {
        const std::uint32_t mask = listKinds[index];
        // An output with a 3 in its name opens slot 1, for zone 3, and any other wired output
        // opens slot 0, for zone 2. IsZoneRowEditable reads these flags.
        for (const CConnection* output : zoneCard->GetConnections())
            if (output->IsOutput() && (output->GetKind() & mask) && output->IsConnected())
                zoneOutputs[output->GetName().find('3') != Util::String::npos ? 1 : 0] = true;
        // Component gets no zone rows, but the test stands after the loop so that a wired
        // component output still opens its zone.
        if (mask == ConnectionKind::Component)
            continue;
        for (int zone : {2, 3}) {
            Info info;
            info.name = product.GetInputName(mask, zone) + " input";
            info.kindMask = mask;
            info.listNumber = static_cast<int>(index);
            info.zone = zone;
            // Zone inputs are looked up by name in the source's folder, whereas the main rows ask
            // the product for the item of the key.
            info.inputItem = GridIntegerChild(folder, info.name);
            AddInputRow(std::move(info), folder);
        }
    }
}

CSourcePropertyList::SourceNature CSourcePropertyList::ClassifySource() const
{
    SourceNature nature;
    nature.keyProduct = CProduct::GetPexilKeyProduct(key);
    // For a key not in use only the key's product is filled in, and the rest of the result keeps
    // its initial values.
    if (!IsSourceInUse(key))
        return nature;
    nature.audioInput = product.GetInputSpec(key, ConnectionKind::AudioMask);
    nature.builtIn = nature.audioInput.internal;
    nature.multichannel = nature.audioInput.group;
    if (nature.builtIn) {
        // A built-in source is analogue only if the product has the built-in tuner flag. Any other
        // source is judged by its connector, and one without a connector counts as digital in
        // ShowsItem.
        nature.analogue = product.HasTypeFlag(TypeFlags::BuiltInTuner);
    } else {
        const CConnection* connector = product.FindConnection(nature.audioInput);
        nature.analogue = connector && connector->IsAudioKind();
    }
    return nature;
}

bool CSourcePropertyList::ShowsItem(CItem& item, const SourceNature& nature)
{
    // The item's name picks the rule, and an item that no rule names is shown. For the comms items
    // the method also sets whether they can be written, so it does more than answer.
    const Util::String name = item.GetName();
    CProduct* keyProduct = nature.keyProduct;
    const bool digital = !nature.analogue;
    auto named = [&name](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(), [&name](const char* each) { return GridNameIs(name, each); });
    };
    if (named({"Comms type", "Comms address"})) {
        const CItem* controller = product.GetItem("Controller");
        const bool controls = controller && !GridNameIs(controller->GetText(), "Not controller");
        // The comms items can be written only if this product acts as a controller and the key's
        // product, if there is one, does not have fixed connectors.
        item.SetWritable(!((keyProduct && keyProduct->HasFixedConnectors()) || !controls));
        return true;
    }
    // True when the key has no product, or when its product is neither a sub-unit nor the product
    // shown here.
    const bool ownSignal = !(keyProduct && (keyProduct->IsSubUnit() || keyProduct == &product));
    if (named({"DTS force", "DTS delay"}))
        return digital && !nature.multichannel;
    if (named({"Video lock"}))
        return ownSignal;
    if (named({"Sensitivity (gain)", "Sensitivity"}))
        return ownSignal && nature.analogue;
    if (named({"Movie2 preset", "Movie6 preset", "Validity"}))
        return digital;
    // Between them these two rules split analogue sources: a multichannel one loses "Music2
    // preset" and any other loses "Music6 preset". A digital source keeps both.
    if (named({"Music2 preset"}))
        return digital || !nature.multichannel;
    if (named({"Music6 preset"}))
        return digital || nature.multichannel;
    if (named({"Poor digital audio source"})) {
        if (!digital || nature.builtIn)
            return false;
        if (!product.IsNovraSeries())
            return true;
        return !CardRoles::OmitsPoorSourceSetting(nature.audioInput.cardId, nature.audioInput.inputNumber);
    }
    if (named({"S-Video transparent"}))
        return keyProduct && keyProduct->GetConnections().HasVideoOutput();
    if (named({"Trigger2", "Trigger3"})) {
        const CProductType* type = product.GetProductType();
        return product.IsTavin() || product.IsKalvo() || product.IsMirtaVexaOrSorvek() ||
               (type && type->IsHovanModel2()) ||
               (product.IsHovanFamily() && !(type && type->IsHovanModel3()) &&
                !ProductRoles::HasSingleSourceTrigger(type));
    }
    return true;
}

// --- cells ---

CItem* CSourcePropertyList::GetCellItem(int row, int column)
{
    // An input row has no single item behind it, so null is returned and its Info is not handed to
    // the base class as an item.
    return IsSourceRow(row) ? nullptr : CPropertyList::GetCellItem(row, column);
}

Util::String CSourcePropertyList::GetCellText(int row, int column)
{
    if (!IsSourceRow(row))
        return CPropertyList::GetCellText(row, column);
    const Info& info = *GetSourceRow(row);
    if (column == 0)
        return info.name;
    const InputChoices& list = choices[static_cast<std::size_t>(info.listNumber)];
    if (list.empty())
        return {};
    // A missing card item is passed as -1.
    const InputInfo current(info.kindMask, info.inputItem->GetValue(), GridValueOr(info.cardTypeItem, -1),
                            GridValueOr(info.cardNumberItem, -1), &product);
    // The first search also asks for the same card id, and the second accepts any entry that
    // compares equal. If both fail, the first entry's name is shown, although the item keeps its
    // stored value.
    auto found = std::find_if(list.begin(), list.end(), [&current](const InputInfo& choice) {
        return choice == current && choice.cardId == current.cardId;
    });
    if (found == list.end())
        found = std::find(list.begin(), list.end(), current);
    return found != list.end() ? found->name : list.front().name;
}

int CSourcePropertyList::GetItemIconId(int row)
{
    return IsSourceRow(row) ? kInputFormImage : CPropertyList::GetItemIconId(row);
}

bool CSourcePropertyList::IsZoneRowEditable(const Info& info) const
{
    // Zone 0 marks a main row, which has no zone output to wait for. Zone 2 reads slot 0 and zone
    // 3 reads slot 1.
    return info.zone == 0 || zoneOutputs[info.zone == 3 ? 1 : 0];
}

CSourcePropertyList::InputChoices CSourcePropertyList::OfferedChoices(const Info& info) const
{
    InputChoices offered = choices[static_cast<std::size_t>(info.listNumber)];
    // Zone rows are treated as if the key had no product, so they are offered the whole list.
    CProduct* keyProduct = info.zone == 0 ? CProduct::GetPexilKeyProduct(key) : nullptr;
    if (!keyProduct)
        return offered;
    // A source inside this very unit can only arrive by an internal input, so the external choices
    // go. For any other product the internal ones go instead.
    if (keyProduct == &product || CProduct::IsSameUnit(keyProduct, &product)) {
        std::erase_if(offered, [](const InputInfo& choice) { return !choice.internal; });
        return offered;
    }
    std::erase_if(offered, [](const InputInfo& choice) { return choice.internal; });
    const auto& outputs = keyProduct->GetConnections();
    const bool fedByKeyProduct = std::any_of(outputs.begin(), outputs.end(), [&](const CConnection* output) {
        return output->IsOutput() && (output->GetKind() & info.kindMask) && output->IsConnectedToProduct(&product);
    });
    // If the key's product has no output of this kind wired to the product, the wiring gives
    // nothing to narrow by and all the external choices remain.
    if (!fedByKeyProduct)
        return offered;
    const CCard* demodulator = FittedRfDemodulator(product);
    // The value -2 stands for no card fitted. It differs from the 0 of a connector that is not on
    // a card, so such choices are not mistaken for the demodulator's.
    const int demodulatorId = demodulator ? demodulator->GetCardId() : -2;
    const InputInfo current = product.GetInputSpec(key, info.kindMask);
    // While the source uses the demodulator card, only that card's modes are offered. Otherwise
    // the card's modes are removed, and of the rest only the inputs wired to the key's product
    // stay.
    if (demodulator && current.cardId == demodulatorId) {
        std::erase_if(offered, [demodulatorId](const InputInfo& choice) { return choice.cardId != demodulatorId; });
        return offered;
    }
    std::erase_if(offered, [&](const InputInfo& choice) {
        if (choice.cardId == demodulatorId)
            return true;
        const CConnection* connector = product.FindConnectionForInput(choice);
        return !(connector && connector->IsConnectedToProduct(keyProduct));
    });
    return offered;
}

CItemType* CSourcePropertyList::GetEditType(int row, int column)
{
    if (column != 1)
        return nullptr;
    if (!IsSourceRow(row)) {
        CItem* item = GetCellItem(row, column);
        if (item && IsGridCommsItem(*item) && product.GetInputSpecFlag(key, ConnectionKind::AudioMask))
            return nullptr;
        return CPropertyList::GetEditType(row, column);
    }
    const Info& info = *GetSourceRow(row);
    if (!IsZoneRowEditable(info))
        return nullptr;
    const InputChoices offered = OfferedChoices(info);
    const InputChoices& list = choices[static_cast<std::size_t>(info.listNumber)];
    CEnumItemType::Choices named;
    for (const InputInfo& choice : offered) {
        // The user picks by name alone, so of several choices with the same name only the first is
        // offered.
        const bool repeated = std::any_of(named.begin(), named.end(),
                                          [&choice](const CEnumItemType::Choice& each) { return each.first == choice.name; });
        if (repeated)
            continue;
        // Each choice is valued by its place in the row's whole list.
        const auto at = std::find_if(list.begin(), list.end(), [&choice](const InputInfo& each) {
            // The offered choices are a cut-down copy of this list, so a match is found. If places
            // 1 and 4 are offered, their values are 1 and 4, not 0 and 1, and OnCellEditDone uses
            // them as indexes into the whole list.
            return each.name == choice.name && each.inputNumber == choice.inputNumber && each.cardId == choice.cardId;
        });
        named.emplace_back(choice.name, static_cast<int32_t>(at - list.begin()));
    }
    // With nothing to offer, or only the choice already shown, the cell gets no edit type.
    if (named.empty() || (named.size() == 1 && named.front().first == GetCellText(row, column)))
        return nullptr;
    if (info.kindMask == ConnectionKind::AudioMask && info.zone == 0) {
        const CProduct* keyProduct = CProduct::GetPexilKeyProduct(key);
        const CProduct* host = keyProduct ? keyProduct->GetTunerHost() : nullptr;
        if (host && host->IsOfClass(ProductClass::Falvo))
            return nullptr;
    }
    // One type object serves all the input rows, so its choices are those of the latest call.
    choiceType->SetChoices(&named);
    return choiceType.get();
}

// --- storing ---

void CSourcePropertyList::SetCellText(int row, int column, const Util::String& text)
{
    // The text is not used for an input row, because OnCellEditDone stores the input by its place
    // in the list. Here the rows are only rebuilt.
    if (IsSourceRow(row))
        Refresh();
    else
        CPropertyList::SetCellText(row, column, text);
}

void CSourcePropertyList::Refresh()
{
    const int selected = GetSelectedRow();
    // The rows are rebuilt only when the cell being edited is the value of an input row. In other
    // cases just the selection is set again.
    if (GetEditColumn() == 1 && IsSourceRow(GetEditRow())) {
        const int shown = key;
        // SetKey returns at once for the key already shown, so the key is cleared first to force a
        // rebuild.
        SetKey(kNoSourceKey);
        SetKey(shown);
    }
    // The list may have become shorter: with row 7 selected before and 5 rows now, row 4 is
    // selected.
    if (selected != -1 && GetRowCount() > 0)
        SelectRow(std::min(selected, GetRowCount() - 1));
}

bool CSourcePropertyList::OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_CELLEDITDONE)
        return CPropertyList::OnWndMsg(message, wParam, lParam, result);
    *result = OnCellEditDone(wParam, reinterpret_cast<CCellEdit*>(lParam));
    return true;
}

LRESULT CSourcePropertyList::OnCellEditDone(WPARAM accepted, CCellEdit* editor)
{
    const int row = GetEditRow();
    const int column = GetEditColumn();
    const auto* combo = dynamic_cast<const CComboEdit*>(editor);
    // A combo box closed without a selection gives a negative value. That is noted so that an
    // unchosen value does not set off FollowCommsSettings.
    const bool noSelection = combo && combo->GetComboSelectionData() < 0;
    if (accepted == 1 && column == 1 && IsSourceRow(row)) {
        const Info& info = *GetSourceRow(row);
        const InputChoices& list = choices[static_cast<std::size_t>(info.listNumber)];
        const intptr_t index = combo ? combo->GetComboSelectionData() : -1;
        if (index >= 0 && static_cast<std::size_t>(index) < list.size()) {
            // Refresh below can free the Info behind this row, so the items have to be written
            // before that call and info must not be used after it.
            const InputInfo& chosen = list[static_cast<std::size_t>(index)];
            info.inputItem->SetValue(chosen.inputNumber);
            // The card number is stored only together with the card type, and an instance of -1 is
            // stored as 0. A choice with a negative card id leaves both card items alone.
            if (info.cardTypeItem && chosen.cardId >= 0) {
                info.cardTypeItem->SetValue(chosen.cardId);
                if (info.cardNumberItem)
                    info.cardNumberItem->SetValue(chosen.cardInstance == -1 ? 0 : chosen.cardInstance);
            }
            Refresh();
            FollowCommsSettings(true, {});
        }
        // A refused notice only clears the list's edit state.
        CListCtrlBase::OnCellEditDone(0, editor);
        return 0;
    }
    // The kind of row and the item's name are taken before the base class completes the edit, so
    // that they describe the row that was edited.
    const bool inputRow = IsSourceRow(row);
    CItem* item = row >= 0 ? GetCellItem(row, column) : nullptr;
    const Util::String editedName = item ? item->GetName() : Util::String();
    const LRESULT done = CListCtrlBase::OnCellEditDone(accepted, editor);
    if (accepted == 1 && done == 1 && row >= 0 && column > 0 && !noSelection)
        FollowCommsSettings(inputRow, editedName);
    return done;
}

void CSourcePropertyList::FollowCommsSettings(bool inputRow, const Util::String& editedName)
{
    if (!product.IsController() || key >= kSourceKeyCount)
        return;
    // An edited input row always goes on from here. An edited item does so only if it is one of
    // the two comms items.
    if (!inputRow && !GridNameIs(editedName, "Comms type") && !GridNameIs(editedName, "Comms address"))
        return;
    CItem* folder = product.GetSourceFolder(key);
    CItem* typeItem = folder ? folder->Find("Comms type") : nullptr;
    CItem* addressItem = folder ? folder->Find("Comms address") : nullptr;
    // The items already hold what was edited.
    const int commsType = typeItem ? typeItem->GetValue() : 0;
    const int commsAddress = addressItem ? addressItem->GetValue() : 0;
    // The settings are passed on only for a key that has no product of its own.
    if (CProduct::GetPexilKeyProduct(key))
        return;
    const CConnection* input = product.FindInputConnection(key, ConnectionKind::AudioMask);
    const CConnection* peer = input ? input->GetFirstPeer() : nullptr;
    CProduct* feeder = peer ? peer->GetProduct() : nullptr;
    // The feeder is the product wired to this key's audio input. It takes the settings only if it
    // has fixed connectors and holds no source key.
    if (!feeder || !feeder->HasFixedConnectors() || GetSourceIndex(feeder) != kNoSourceKey)
        return;
    CItem* feederFolder = feeder->GetSourceFolder(key);
    CItem* feederType = feederFolder ? feederFolder->Find("Comms type") : nullptr;
    CItem* feederAddress = feederFolder ? feederFolder->Find("Comms address") : nullptr;
    if (!feederType || !feederAddress)
        return;
    // Each value is written only if it differs, so a feeder that already agrees is left untouched.
    if (feederType->GetValue() != commsType)
        feederType->SetValue(commsType);
    if (feederAddress->GetValue() != commsAddress)
        feederAddress->SetValue(commsAddress);
}

// --- tooltips ---

int CSourcePropertyList::GetHelpText(const QPoint& point, Util::String& text)
{
    int row = -1;
    int column = -1;
    if (!HelpCellAt(point, row, column))
        return 0;
    if (!IsSourceRow(row))
        return CPropertyList::GetHelpText(point, text);
    const Info& info = *GetSourceRow(row);
    text = Util::String::Format("The %s.", GridLower(info.name).c_str());
    if (info.zone != 0 && !IsZoneRowEditable(info))
        text += " You must connect products to the corresponding zone outputs to be able to set this property.";
    // Each cell gets its own number, and the final 1 keeps it from being 0, which stands for no
    // help. Row 0, column 0 gives 1, and row 2, column 1 gives (65536 + 1) * 2 + 1 = 131075.
    return (row * 32768 + column) * 2 + 1;
}

#include "moc_SourcePropertyList.cpp"
