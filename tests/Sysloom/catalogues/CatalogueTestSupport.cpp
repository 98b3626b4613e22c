/*
 * Turns the built catalogues into one text, so that a test can compare two builds with a single
 * string comparison. DescribeCatalogues walks the tables in a fixed order and appends to one
 * stream; the Describe overload for a product row writes its columns and then hands its connectors
 * to the other overload. RowsBeforeTerminator is separate from this and cuts a table at its end
 * marker.
 */
#include "CatalogueTestSupport.h"

#include "catalogues/ButtonInfo.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "model/system/SpeakerType.h"

#include <sstream>

namespace {

void Describe(std::ostringstream& out, const CConnections& connectors)
{
    for (const CConnection* c : connectors)
        out << "  " << c->GetName() << ' ' << c->GetKind() << ' ' << c->GetType().GetFlags() << ' '
            << c->GetType().GetLabel() << ' ' << c->GetConnectorNumber() << ' ' << c->GetType().GetGroupNumber()
            << ' ' << c->GetType().GetGroupLabel() << ' ' << c->GetStoredChannelMask() << '\n';
}

void Describe(std::ostringstream& out, const CProductType* row)
{
    out << row->GetCode() << '|' << row->GetShortCode() << '|' << row->GetFlags() << '|' << row->GetFlags2() << '|'
        << row->GetSourceSlot() << '|' << row->GetLongName() << '|' << row->GetFileName() << '|'
        << row->GetCommsType() << '\n';
    Describe(out, row->GetConnections());
}

}  // namespace

std::string DescribeCatalogues()
{
    std::ostringstream out;
    for (const CButtonInfo& key : SoftKeyFunctions())
        out << key.GetKind() << '|' << int(key.GetKeyCode()) << '|' << key.GetLabel() << '|' << key.GetDescription()
            << '\n';
    for (const CCardType* card : CardTypes()) {
        out << card->GetCode() << '|' << card->GetCardId() << '|' << card->GetMaxPerProduct() << '|'
            << card->GetSlotWidth() << '|' << card->GetSortKey() << '|' << card->GetSecondSlotCount() << '|'
            << card->GetFlags() << '|' << card->GetDescription() << '\n';
        Describe(out, card->GetConnectors());
    }
    for (CardList list : {CardList::Hovan, CardList::Kalvo, CardList::Sorvek, CardList::Mirta, CardList::Vexa,
                          CardList::Tavin, CardList::TavinV6, CardList::TavinV8}) {
        // A card list has no length: it is an array of pointers that ends with a null entry, where
        // the walk stops.
        for (const CCardType* const* entry = CardTypeList(list); *entry; ++entry)
            out << (*entry)->GetCode() << ' ';
        out << '\n';
    }
    for (auto table : {ProductTypes(), GenericAmplifierTypes(), SourceTypes()})
        for (const CProductType* row : table)
            Describe(out, row);
    for (const CSpeakerType* row : SpeakerTypes())
        Describe(out, row);
    return out.str();
}

std::vector<const CProductType*> RowsBeforeTerminator(std::span<const CProductType* const> table)
{
    std::vector<const CProductType*> rows;
    for (const CProductType* row : table) {
        // A flag word of 0 marks the terminator, which is left out along with what follows it. A
        // table without such a row comes back whole, an empty one as an empty vector.
        if (row->GetFlags() == 0)
            break;
        rows.push_back(row);
    }
    return rows;
}
