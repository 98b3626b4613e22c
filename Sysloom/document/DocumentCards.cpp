// Cards in the document file: each fitted card with its instance, the slots
// it takes in a product with numbered slots, and its connectors.

#include "document/ConfigDoc.h"
#include "document/DocumentParts.h"
#include "document/OlderCardCodes.h"

#include "foundation/Stream.h"
#include "foundation/XHTML.h"
#include "foundation/XML.h"
#include "model/products/Product.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/CardInsertable.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"

#include <strings.h>
#include <utility>
#include <vector>

namespace {

// The instances a card can have: its jumper settings.
constexpr int kInstanceCount = 8;

bool BeginsLike(const CProductType* type, const CProductType* prefix)
{
    // Only the first five characters count, in either case. Codes shorter than that must be equal
    // as a whole, because the comparison ends at their closing NUL.
    return type && prefix && strncasecmp(type->GetCode(), prefix->GetCode(), 5) == 0;
}

}  // namespace

Util::String TranslateOlderCardCode(const Util::String& code, const CProductType* owner)
{
    // The same older code may stand in several rows for different owners, so a row whose owner
    // does not fit is passed over and the search goes on.
    for (const OlderCardCode& older : OlderCardCodes()) {
        if (code != older.code || !older.current)
            continue;
        bool applies = false;
        // An owner fits either as exactly this type or by the beginning of its code. Null entries
        // in both lists are skipped, and a null owner fits no row.
        for (const CProductType* type : older.owners)
            applies = applies || (type && type == owner);
        for (const CProductType* prefix : older.ownerPrefixes)
            applies = applies || BeginsLike(owner, prefix);
        if (applies)
            return older.current->GetCode();
    }
    // A code that no row translates for this owner is returned unchanged, so current codes pass
    // straight through.
    return code;
}

// The product must have a card container, since it is used without a test.
void WriteCards(Util::XHTML::Writer& writer, DocumentIds& ids, const CProduct& product)
{
    const CCardContainer* container = product.GetCardContainer();
    const bool fixed = product.HasFixedConnectors();
    for (const CCardContainer::CardInfo& info : container->GetCards()) {
        const CCard* card = info.card;
        Util::XHTML::Attributes attributes;
        attributes["instance"] = Util::String::Format("%d", card->GetInstance());
        attributes["name"] = CCard::GetCodeOf(card);
        Util::XHTML::Element element(writer, "card", std::move(attributes));
        if (container->HasNumberedSlots()) {
            const int width = card->GetType()->GetSlotWidth();
            // The stored slot counts from 0 and is the last one the card takes. With slot 3, a
            // card of width 1 gives "slot 4" and one of width 2 gives "slots 3-4". This is a
            // comment for human readers; ReadCards takes no slot from it.
            writer.WriteComment(width == 1 ? Util::String::Format("slot %d", info.slot + 1).c_str()
                                           : Util::String::Format("slots %d-%d", info.slot - width + 2, info.slot + 1)
                                                 .c_str());
        }
        for (const CConnection* connector : card->GetConnections())
            if (!connector->IsComms())
                WriteConnector(writer, ids, *connector, fixed);
    }
}

// A card that cannot be read or fitted is reported and skipped with its connectors, and the rest
// of the list is still read.
void CConfigDoc::ReadCards(const Util::XMLElement& element, CProduct& product, ConnectorIdMap& connectorIds,
                           const Util::String& fileName)
{
    CCardContainer* container = product.GetCardContainer();
    // The file lists the cards in the product's order, which its standard
    // cards, made before the file is read, need not have.
    std::vector<const CCard*> order;
    for (auto child = element.Children("card"); child != element.End(); ++child) {
        const char* name = child.GetAttribute("name");
        if (!name) {
            ReportUnread(Util::String::Format("\"name\" attribute missing for card in %s", fileName.c_str()));
            continue;
        }
        // Translated before the lookup below, which knows the container's present card types only.
        const Util::String code = TranslateOlderCardCode(name, product.GetProductType());
        const char* instanceText = child.GetAttribute("instance");
        int instance = 0;
        if (!instanceText) {
            ReportUnread(Util::String::Format("\"instance\" attribute missing for card in %s", fileName.c_str()));
            continue;
        }
        // The whole attribute must be a number from 0 to 7, so "3x", "-1" and "8" are refused.
        if (!Util::TryParseWholeInt(*child.GetWholeAttribute("instance"), instance) || instance < 0 || instance >= kInstanceCount) {
            ReportUnread(Util::String::Format("Illegal \"instance\" attribute for card in %s", fileName.c_str()));
            continue;
        }
        // The search covers only what this container allows, so a card type that exists but does
        // not belong in this product is reported as unrecognized too.
        const CCardType* type = CCardType::FindInList(container->GetAllowedCardTypes(), code.c_str());
        if (!type) {
            ReportUnread(Util::String::Format("Unrecognized card type \"%s\" card in %s", code.c_str(), fileName.c_str()));
            continue;
        }
        // A card already fitted with this type and instance, such as a standard card, is used
        // again; adding is tried only when there is none.
        CCard* card = container->FindCard(type, instance);
        if (!card && (!container->AddCard(type, instance, &card) || !card)) {
            ReportUnread(Util::String::Format("Card \"%s\" instance %d cannot be fitted to the %s", code.c_str(),
                                              instance, product.GetDisplayName().c_str()));
            continue;
        }
        // Only cards that were found or fitted enter the order, and their connectors can be read
        // only now that the card exists.
        order.push_back(card);
        ReadConnectors(child, nullptr, card->GetConnections(), connectorIds, fileName);
    }
    // Done once after the loop, when the full order is known.
    container->ArrangeCards(order);
}
