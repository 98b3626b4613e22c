// Connectors a product gains for a link, and the questions the wiring asks of
// a product's connectors.

#include "model/products/Product.h"
#include "model/system/Connection.h"

CConnection* CProduct::AddConnection(std::uint32_t kind, std::uint64_t flags)
{
    auto* connection = new CConnection(CConnectionType(kind, flags, ""));
    connection->SetProduct(this);
    connections.push_back(connection);
    // The window is refreshed after the connector has joined the list, so the refresh can take it
    // into account.
    RefreshWindow();
    return connection;
}

CConnection* CProduct::GetCommsConnection(int n) const
{
    // Only comms connectors count down n, as the short-circuit skips the decrement for others.
    // With an audio connector followed by comms A and B, n = 1 gives B.
    for (CConnection* connection : connections)
        if (connection->IsComms() && n-- == 0)
            return connection;
    return nullptr;
}

CConnection* CProduct::FindFreeSpeakerCommsPort()
{
    const Util::Vector<CProduct*>& products = SystemProducts();
    // The search runs backwards, so the product latest in the system list is preferred.
    for (auto it = products.rbegin(); it != products.rend(); ++it) {
        const CProduct* product = *it;
        if (product->IsSpeaker() || !(product->IsController() || product->IsSlavePatchBox()))
            continue;
        const CConnection* first = product->GetCommsConnection(0);
        for (CConnection* connection : product->connections)
            if (connection != first && connection->IsComms() && !connection->IsConnected())
                return connection;
    }
    return nullptr;
}

Util::Vector<CProduct*> CProduct::GetLinkedProducts(bool outputs) const
{
    Util::Vector<CProduct*> linked;
    for (const CConnection* connection : connections)
        for (const CConnection* peer : connection->GetConnections())
            if (peer->IsOutput() == outputs)
                linked.push_back(peer->GetProduct());
    return linked;
}

bool CProduct::CanConnectToController() const
{
    const CProduct* controller = GetFirstProduct();
    if (!controller)
        return false;
    for (const CConnection* own : connections) {
        // Only connectors flagged for automatic connection count, and one compatible audio path on
        // the first product is enough.
        if (!own->HasFlags(ConnectorFlag::AutoConnect))
            continue;
        for (const CConnection* output : controller->connections)
            if (output->IsAudioPath() && output->IsCompatibleWith(own, false, true))
                return true;
    }
    return false;
}
