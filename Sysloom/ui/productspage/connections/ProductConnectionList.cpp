/*
 * Supplies the cells, icons and information text of a page that lists connections. Each cell
 * starts from the row's connection and is chosen by comparing the column with the positions set by
 * the derived page. Entering the page marks it done and has the derived page's Refresh rebuild the
 * rows.
 */
#include "ui/productspage/connections/ProductConnectionList.h"

#include "model/products/Product.h"
#include "model/system/Connection.h"
#include "model/system/CardType.h"
#include "ui/productspage/connections/ConnectionPictures.h"
#include "uiframework/controls/Hyperlink.h"
#include "uiframework/core/Text.h"

namespace {

constexpr int kPrintPreviewCommand = 57609;
// The main window numbers its pages' windows from 59648 in the order it makes
// them: the start page, then the Products page.
constexpr int kProductsPageCommand = 59649;

}  // namespace

CProductConnectionList::CProductConnectionList(CProduct* product, QWidget* parent)
    : CTListCtrlBase(parent), CPropertyPageInfo(this, product), product(product)
{
    RegisterConnectionPictures();
}

void CProductConnectionList::OnCreate()
{
    // GetTitle is pure virtual in this class, so the constructor could not reach the derived
    // title; this step has to run after construction.
    setWindowTitle(MFCUtil::ToQString(GetTitle()));
}

Util::String CProductConnectionList::GetCellText(int row, int column)
{
    const CConnection* connection = GetItemObject(row);
    // A negative column is turned away here because an unset position is -1 too and would
    // otherwise match it.
    if (!connection || column < 0)
        return {};
    if (column == cardColumn) {
        const CProduct* owner = connection->GetProduct();
        ConnectorCard card;
        // The cell reads <NULL> both when the connection has no product and when no card of that
        // product carries it.
        return owner && owner->FindCardOfConnection(*connection, card) ? CCardType::GetCode(card.type)
                                                                        : Util::String("<NULL>");
    }
    if (column == connectionColumn)
        return connection->GetName();
    if (column == typeColumn)
        return connection->GetType().GetKindName();
    if (column == connectedToColumn)
        return connection->GetPeerNames();
    return {};
}

int CProductConnectionList::GetItemIconId(int row)
{
    const CConnection* connection = GetItemObject(row);
    const CProduct* owner = connection ? connection->GetProduct() : nullptr;
    const CProductType* type = owner ? owner->GetProductType() : nullptr;
    // Any missing link from connection to product to type ends in icon id 0.
    return type ? type->GetBitmapId() : 0;
}

bool CProductConnectionList::OnEnter(int)
{
    SetDone(true);
    Refresh();
    return true;
}

Util::String CProductConnectionList::GetInfoText() const
{
    return InfoTextFor(GetTitle());
}

Util::String CProductConnectionList::InfoTextFor(const Util::String& title)
{
    // The title is escaped because it goes into marked-up text. The two numbers fill the links in
    // order: print preview first, then the Products page.
    return Util::String::Format(
        "This page shows %s. You can <a cmdid=\"%d\">print</a> the page to provide a guide to wiring your system. "
        "You can also view connections in graphical form by returning to the <a cmdid=\"%d\">Products Page</a> and "
        "showing connections (from the View menu, select Source Connections and then select the option desired).",
        MFCUtil::CHyperlink::Escape(title).c_str(), kPrintPreviewCommand, kProductsPageCommand);
}

#include "moc_ProductConnectionList.cpp"
