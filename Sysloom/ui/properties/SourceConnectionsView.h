#pragma once

// A product's connections to source products as a page of the main window:
// the card, the connector, its kind and the source it is linked to, printable
// as a wiring guide. Offered while the review pages are shown and the product
// is linked to something other than a loudspeaker.

#include "ui/productspage/connections/ProductConnectionList.h"

class CSourceConnectionsView : public CProductConnectionList {
    Q_OBJECT
public:
    CSourceConnectionsView(CProduct* product, QWidget* parent);

    void OnCreate() override;
    void Refresh() override;

    bool IsAvailable() const override;
    Util::String GetTitle() const override;
    bool CanPrint() override;
    // The page's rules for the product, built or not.
    static bool IsAvailableFor(const CProduct& product);
    static Util::String TitleFor(const CProduct& product);

private:
    // Some connector of the product is linked to a product that is not a
    // loudspeaker.
    static bool HasSourceConnection(const CProduct& product);
    static bool LeadsToSource(const CConnection& connection);
};
