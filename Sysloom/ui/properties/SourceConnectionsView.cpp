/*
 * Lists a product's connections whose first peer belongs to a product other than a loudspeaker,
 * one row for each connection. The constructor sets the text for an empty list and lays out the
 * columns, and Refresh replaces the rows with the connections that pass LeadsToSource. The same
 * test decides whether the page is offered and whether it can be printed, so the three answers
 * agree.
 */
#include "ui/properties/SourceConnectionsView.h"

#include "model/products/Product.h"
#include "model/system/Connection.h"
#include "ui/productspage/connections/ConnectionList.h"
#include "model/products/ProgramSettings.h"

#include <algorithm>

CSourceConnectionsView::CSourceConnectionsView(CProduct* product, QWidget* parent)
    : CProductConnectionList(product, parent)
{
    SetEmptyText(Util::String::Format("No sources are connected to the %s.", product->GetDescription().c_str()));
    OnCreate();
}

void CSourceConnectionsView::OnCreate()
{
    CProductConnectionList::OnCreate();
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    SetGridLines(true);
    DeleteAll();
    // The columns made by the base class have to go first, because the indexes handed out below
    // count from 0.
    while (GetColumnCount() > 0)
        DeleteColumn(0);
    int column = 0;
    const bool cards = product->HasTypeFlag(TypeFlags::CardSlots) || product->IsVexa() || product->IsSorvek() ||
                       product->IsMirtaV5() || product->IsMirtaV6();
    // Without a card column the others move up by one: connection, type and source are 0, 1 and 2
    // instead of 1, 2 and 3.
    cardColumn = cards ? column++ : -1;
    connectionColumn = column++;
    typeColumn = column++;
    connectedToColumn = column++;
    if (cards)
        InsertColumn(cardColumn, "Card");
    InsertColumn(connectionColumn, "Connection");
    InsertColumn(typeColumn, "Type");
    InsertColumn(connectedToColumn, "Source");
}

bool CSourceConnectionsView::LeadsToSource(const CConnection& connection)
{
    // Only the first peer is looked at. A connection with no peer, or whose peer has no product,
    // does not count.
    const CConnection* peer = connection.GetFirstPeer();
    const CProduct* far = peer ? peer->GetProduct() : nullptr;
    return far && !far->IsSpeaker();
}

void CSourceConnectionsView::Refresh()
{
    std::vector<void*> rows;
    for (CConnection* connection : product->GetConnections())
        if (LeadsToSource(*connection))
            rows.push_back(connection);
    ReplaceRows(rows);
    AutoSizeColumns(false);
    ResortAsChosen(*this);
}

bool CSourceConnectionsView::HasSourceConnection(const CProduct& product)
{
    const CConnections& connections = product.GetConnections();
    return std::any_of(connections.begin(), connections.end(),
                       [](const CConnection* connection) { return LeadsToSource(*connection); });
}

bool CSourceConnectionsView::IsAvailable() const
{
    return IsAvailableFor(*product);
}

Util::String CSourceConnectionsView::GetTitle() const
{
    return TitleFor(*product);
}

bool CSourceConnectionsView::IsAvailableFor(const CProduct& product)
{
    return ProgramSettings::ReviewPages() && HasSourceConnection(product);
}

Util::String CSourceConnectionsView::TitleFor(const CProduct& product)
{
    return CProductType::GetName(product.GetProductType()) + " connections";
}

bool CSourceConnectionsView::CanPrint()
{
    return HasSourceConnection(*product);
}

#include "moc_SourceConnectionsView.cpp"
