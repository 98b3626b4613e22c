// The other link that runs beside a link between the same two products, so
// that the diagram can draw the two as one line.

#include "model/products/Product.h"
#include "model/system/Connection.h"

namespace {

constexpr std::uint32_t kInput = 0x1000000;
constexpr std::uint32_t kOutput = 0x2000000;

// Two null products count as the same. Otherwise a controller and a slave patch box stand in for
// each other, in either order.
bool SameOrPatched(const CProduct* a, const CProduct* b)
{
    if (a == b)
        return true;
    return a && b && ((a->IsController() && b->IsSlavePatchBox()) || (b->IsController() && a->IsSlavePatchBox()));
}

// A loudspeaker with a Tessaro input in place of a coax input.
CConnection* TessaroInsteadOfCoax(const CProduct& speaker)
{
    const CConnections& list = speaker.GetConnections();
    if (list.Find(ConnectionKind::DigitalCoax, kInput))
        return nullptr;
    return list.Find(ConnectionKind::Tessaro, kInput);
}

bool CommsOutputLinkedTo(const CProduct& product, const CProduct* other)
{
    const CConnection* comms = product.GetConnections().Find(ConnectionKind::Comms, kOutput);
    return comms && comms->IsConnectedToProduct(other);
}

}  // namespace

// From a comms link this seeks the audio link beside it, and from a link of another kind it seeks
// the comms link. Null means the link is drawn on its own.
CConnection* CConnection::FindCompanion() const
{
    if (!IsConnected() || !product)
        return nullptr;
    CProduct* far = peers.front()->GetProduct();
    CProduct* own = product;
    std::uint32_t kind = IsComms() ? ConnectionKind::DigitalCoax : ConnectionKind::Comms;
    // A controller's comms link to a loudspeaker with no coax input looks for the Tessaro input
    // instead.
    if (kind == ConnectionKind::DigitalCoax && own->IsController() && far && far->IsSpeaker() &&
        TessaroInsteadOfCoax(*far))
        kind = ConnectionKind::Tessaro;

    CConnection* companion = nullptr;
    // A loudspeaker's own companion faces the same way as this connector, so an input is paired
    // with an input.
    if (own->IsSpeaker()) {
        companion = own->GetConnections().Find(kind, IsInput() ? kInput : kOutput);
    } else {
        if (!far || !far->IsSpeaker())
            return nullptr;
        // From the other end the search goes through the loudspeaker's input and then back over
        // its link, so the result is a connector on this side.
        if (CConnection* input = far->GetConnections().Find(kind, kInput)) {
            if (!input->IsConnected() || input->GetPeerProduct() != own)
                return nullptr;
            companion = input->peers.front();
        } else {
            // The loudspeaker has no input of the wanted kind. Its Tessaro input can still pair a
            // controller's coax link with a comms connector that is also among that input's peers.
            CConnection* tessaro = TessaroInsteadOfCoax(*far);
            if (!own->IsController() || !tessaro || !tessaro->IsConnected() || tessaro->GetPeerProduct() != own ||
                GetKind() != ConnectionKind::DigitalCoax)
                return nullptr;
            for (CConnection* peer : tessaro->peers)
                if (peer->IsComms())
                    companion = peer;
        }
    }
    // Both ends must agree, with a patch box accepted in place of its controller, or the two links
    // do not run between the same products.
    if (!companion || !companion->product || !SameOrPatched(companion->product, own) || !companion->IsConnected() ||
        !SameOrPatched(companion->GetPeerProduct(), far))
        return nullptr;
    // A loudspeaker whose comms output goes to the controller gets no companion. The next test is
    // the same rule seen from the loudspeaker's end.
    if (companion->product->IsController() && far && far->IsSpeaker() && CommsOutputLinkedTo(*far, companion->product))
        return nullptr;
    if (far && far->IsController() && companion->product->IsSpeaker() && CommsOutputLinkedTo(*companion->product, far))
        return nullptr;
    return companion;
}
