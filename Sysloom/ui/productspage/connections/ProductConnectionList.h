#pragma once

// The printable list of one product's connections that serves as a wiring
// guide page of the main window. The page that derives from it chooses the
// columns (setting their positions below) and the rows (Refresh, run each
// time the user enters the page); the cells come from here: the card that
// carries the connector, its name, its kind and what it is linked to.

#include "foundation/String.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "uiframework/lists/ListCtrlBase.h"

class CConnection;
class CProduct;

class CProductConnectionList : public MFCUtil::CTListCtrlBase<CConnection, 0>, public CPropertyPageInfo {
    Q_OBJECT
public:
    CProductConnectionList(CProduct* product, QWidget* parent);

    Util::String GetCellText(int row, int column) override;
    // The picture of the catalogue type of the connector's product.
    int GetItemIconId(int row) override;

    // After the derived page is made: the window takes the page's title.
    virtual void OnCreate();
    // Marks the page visited and refills it.
    bool OnEnter(int step) override;
    Util::String GetInfoText() const override;
    // The information text of such a page with the title, built or not.
    static Util::String InfoTextFor(const Util::String& title);
    // The page's title (the list's own title is its window text).
    Util::String GetTitle() const override = 0;

    CProduct* GetProduct() const { return product; }

protected:
    CProduct* product;
    // Positions of the columns the derived page inserted; -1 for none.
    int cardColumn = -1;
    int connectionColumn = -1;
    int typeColumn = -1;
    int connectedToColumn = -1;
};
