// Writing the system part and the settings of the document file.

#include "document/ConfigDoc.h"
#include "document/DocumentIds.h"
#include "document/DocumentParts.h"

#include "catalogues/Roles.h"
#include "foundation/XHTML.h"
#include "model/items/Item.h"
#include "model/products/DiagramWindows.h"
#include "model/products/Product.h"
#include "model/products/SourceKeys.h"
#include "model/system/Connection.h"

#include <algorithm>
#include <cmath>
#include <memory_resource>
#include <span>
#include <unordered_set>
#include <utility>

namespace {

using Util::XHTML::Attributes;
using Util::XHTML::AttributeView;
using Util::XHTML::Element;
using Util::XHTML::Writer;

bool StandsInSystemPart(const CProduct* product)
{
    // Loudspeakers have elements of their own from WriteSpeakers. The null test comes first
    // because callers pass entries of SystemProducts unchecked.
    return product && !product->IsSpeaker() && !product->IsSubUnit();
}

bool IsSourceKey(int key)
{
    // Guards the look-ups in DefaultSourceLegends, which must not be indexed outside this range.
    return key >= 0 && key < kSourceKeyCount;
}

// A share of the equipment area in whole percent, truncated.
int Percent(double fraction)
{
    // The small addend makes up for binary rounding: 0.29 * 100 comes out just below 29 and would
    // be cut to 28 without it.
    return static_cast<int>(std::trunc(fraction * 100.0 + 1e-9));
}

// The window's place along one axis: "x" or "y" in whole percent, as every
// reader takes it, and "xfine" or "yfine" in millionths of the area where
// the window stands between two whole percentages, so that an area of
// another size shows it where it was. Truncated like the percent: the first
// pixel at or past it is the window's own. A window dragged past the area's
// edge is kept at the edge: a reader refuses a place outside the area.
void WritePlace(Attributes& attributes, const char* axis, double fraction)
{
    fraction = std::clamp(fraction, 0.0, 1.0);
    const int percent = Percent(fraction);
    attributes[axis] = Util::String::Format("%d", percent);
    // With a million parts to the area, 0.2954 gives 29 percent and 295400 millionths; that
    // differs from 290000, so the fine attribute is written. For 0.25 both say 250000 and the
    // percent is enough. The addend keeps rounding from producing a false difference.
    const long millionths = static_cast<long>(std::floor(fraction * kPlaceMillionths + 1e-5));
    if (millionths != long{percent} * (kPlaceMillionths / 100))
        attributes[Util::String(axis) + "fine"] = Util::String::Format("%ld", millionths);
}

void WriteProduct(Writer& writer, DocumentIds& ids, CProduct& product)
{
    Attributes attributes;
    const int key = product.GetSourceIndex();
    if (IsSourceKey(key))
        attributes["Pexil"] = DefaultSourceLegends[key];
    attributes["id"] = Util::HexToString(static_cast<unsigned>(ids.Of(&product)));
    // "int" and "intname" are written together or not at all: a tuner whose source index is no
    // source key adds neither.
    if (product.IsFalvoFamily())
        if (const CProduct* tuner = product.GetTunerProduct(); tuner && IsSourceKey(tuner->GetSourceIndex())) {
            attributes["int"] = DefaultSourceLegends[tuner->GetSourceIndex()];
            attributes["intname"] = tuner->GetDisplayName();
        }
    attributes["name"] = product.GetDisplayName();
    attributes["type"] = CProductType::GetName(product.GetProductType());
    double left = 0, top = 0;
    // A product without a window in the diagram gets no place, rather than a place of zero.
    if (GetDiagramWindows().GetProductWindowPlace(product, left, top)) {
        WritePlace(attributes, "x", left);
        WritePlace(attributes, "y", top);
    }
    // The element stays open until the function returns, so the cards or connectors written below
    // become its children.
    Element element(writer, "source", std::move(attributes));
    // A product with a card container leaves its contents to WriteCards; its connectors are not
    // listed again here.
    if (product.GetCardContainer()) {
        WriteCards(writer, ids, product);
        return;
    }
    const bool fixed = product.HasFixedConnectors();
    for (const CConnection* connector : product.GetConnections())
        if (!connector->IsComms())
            WriteConnector(writer, ids, *connector, fixed);
}

// Links to loudspeakers are made again by the loudspeaker wiring; only a
// Dravik amplifier's digital output feeding a loudspeaker's digital input is
// kept.
bool IsStoredSpeakerLink(const CConnection& connector, const CConnection& peer)
{
    const CProduct* owner = connector.GetProduct();
    return owner && owner->IsDravik() && connector.GetName().rfind("DI", 0) == 0 && peer.GetName().rfind("DO", 0) == 0;
}

void WriteConnection(Writer& writer, DocumentIds& ids, const CConnection& from, const CConnection& to,
                     const CConnection& namedFirst, const CConnection& namedSecond)
{
    const Util::String fromId = Util::HexToString(static_cast<unsigned>(ids.Of(&from)));
    const Util::String toId = Util::HexToString(static_cast<unsigned>(ids.Of(&to)));
    const AttributeView attributes[] = {{"from", fromId}, {"to", toId}, {"multichannel", "true"}};
    // "multichannel" stands last in the array so that a span of two leaves it out. It needs a
    // connected far end that is either a KestraBridge or active.
    const bool multichannel = to.IsConnected() && (to.GetKind() == ConnectionKind::KestraBridge || to.IsActive());
    { Element element(writer, "connection", std::span(attributes, multichannel ? 3 : 2)); }
    // The element has been closed by its own block, so the comment with the readable names follows
    // it instead of standing inside it.
    Util::String names = namedFirst.GetFullName().c_str();
    names += " to ";
    names += namedSecond.GetFullName().c_str();
    writer.WriteComment(names.c_str());
}

void WriteConnections(Writer& writer, DocumentIds& ids)
{
    Element connections(writer, "connections");
    // Holds the set's nodes and releases them together at the end. It must be declared before the
    // set, which is destroyed first and still uses it.
    std::pmr::monotonic_buffer_resource entries;
    std::pmr::unordered_set<const CConnection*> recorded(&entries);
    const Util::Vector<CProduct*> products = SystemProducts();
    for (auto at = products.rbegin(); at != products.rend(); ++at) {
        const CProduct* product = *at;
        // A loudspeaker is never the starting side, so its links are met only from the product at
        // the other end.
        if (!product || product->IsSpeaker())
            continue;
        for (const CConnection* connector : product->GetConnections()) {
            // A connector recorded as the far end of a written link is passed over, or the same
            // link would be written a second time in the other direction.
            if (connector->IsComms() || recorded.count(connector))
                continue;
            for (const CConnection* peer : connector->GetConnections()) {
                const CProduct* peerOwner = peer->GetProduct();
                // A peer that belongs to no product is treated like one of an ordinary product,
                // and its link is written.
                if (!peerOwner || !peerOwner->IsSpeaker()) {
                    WriteConnection(writer, ids, *connector, *peer, *peer, *connector);
                    recorded.insert(peer);
                } else if (IsStoredSpeakerLink(*connector, *peer)) {
                    WriteConnection(writer, ids, *connector, *peer, *connector, *peer);
                    recorded.insert(peer);
                }
            }
        }
    }
}

}  // namespace

void WriteConnector(Writer& writer, DocumentIds& ids, const CConnection& connector, bool fixed)
{
    const Util::String id = Util::HexToString(static_cast<unsigned>(ids.Of(&connector)));
    // Fixed connectors need only the id that the connections refer to; others also carry flags,
    // kind and name.
    if (fixed) {
        const AttributeView attributes[] = {{"id", id}};
        Element element(writer, "connector", attributes);
    } else {
        // Only the low 32 bits of the type's flags are kept.
        const Util::String flags =
            Util::HexToString(static_cast<unsigned>(connector.GetType().GetFlags() & 0xFFFFFFFFu), 8);
        const Util::String kind = Util::HexToString(static_cast<unsigned>(connector.GetKind()));
        const AttributeView attributes[] = {{"flags", flags}, {"id", id}, {"kind", kind}, {"name", connector.GetName()}};
        Element element(writer, "connector", attributes);
    }
    writer.WriteComment(connector.GetName().c_str());
}

void CConfigDoc::WriteSystem(Writer& writer, DocumentIds& ids)
{
    // The front product is written first, then the tuners of the Falvo type, then the others, the
    // last two groups from the back of the list. An empty list has no front, hence the test before
    // it is used.
    const Util::Vector<CProduct*> products = SystemProducts();
    const CProductType* falvoTuner = ProductRoles::FalvoTuner();
    if (!products.empty() && StandsInSystemPart(products.front()))
        WriteProduct(writer, ids, *products.front());
    for (auto at = products.rbegin(); at != products.rend(); ++at)
        if (StandsInSystemPart(*at) && (*at)->GetProductType() == falvoTuner)
            WriteProduct(writer, ids, **at);
    for (auto at = products.rbegin(); at != products.rend(); ++at) {
        CProduct* product = *at;
        // The front product and the tuners were written above. Calling front() is allowed here
        // because the loop does not run on an empty list.
        if (product == products.front() || !StandsInSystemPart(product) || product->GetProductType() == falvoTuner)
            continue;
        WriteProduct(writer, ids, *product);
    }
    WriteSpeakers(writer, ids);
    // Connections name connectors by id, so they follow the products that hold them.
    WriteConnections(writer, ids);
}

void CConfigDoc::WriteSettings(Writer& writer, DocumentIds& ids)
{
    Element settings(writer, "Settings");
    const Util::Vector<CProduct*> products = SystemProducts();
    for (auto at = products.rbegin(); at != products.rend(); ++at) {
        CProduct* product = *at;
        // A null entry and a product without an item tree have no settings to write; ApplySettings
        // passes over the same ones.
        CItem* root = product ? product->GetRootItem() : nullptr;
        if (!root || product->IsSpeaker())
            continue;
        // ApplySettings finds a node's product by this id, so ids must be the object that numbered
        // the products in WriteSystem.
        product->WriteSettings(writer, static_cast<unsigned>(ids.Of(product)));
    }
}
