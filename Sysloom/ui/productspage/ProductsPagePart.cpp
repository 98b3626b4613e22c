/*
 * Creates the diagram canvas and the page view under one parent, and lets a press on a connector
 * reach the main window's drag service. The other methods hand requests on to the view or to a
 * registered dialog.
 */
#include "ui/productspage/ProductsPagePart.h"

#include "model/system/Connection.h"
#include "ui/pageinfo/MainWindowServices.h"
#include "ui/productspage/ProductView.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/ResourceBar.h"
#include "ui/productspage/WndProduct.h"

CProductsPagePart::CProductsPagePart(QWidget* parent)
    : canvas(new CProductCtrl(parent)), view(new CProductView(*canvas, parent)), diagram(*canvas)
{
    // A press on a connector starts the main window's drag onto the diagram.
    ProductWindowDialogs& dialogs = GetProductWindowDialogs();
    // A handler registered earlier stays in force. The lambda captures nothing from this part, so
    // it does not depend on the part's lifetime.
    if (!dialogs.beginConnectorDrag)
        dialogs.beginConnectorDrag = [](QWidget* source, CConnection& connection) {
            // Without services, or with a source of another class, the press starts nothing.
            auto* window = qobject_cast<CWndProduct*>(source);
            if (IMainWindowServices* services = GetMainWindowServices(); services && window)
                services->BeginDrag(source, &window->GetCanvas(), &connection);
        };
}

CProductsPagePart::~CProductsPagePart() = default;

CPropertyPageInfo& CProductsPagePart::GetPage()
{
    return *view;
}

void CProductsPagePart::UpdatePaletteTabs()
{
    view->GetResourceBar().UpdateTabs();
}

void CProductsPagePart::RunInsertSpeakerDialog(int position)
{
    if (const auto& insertSpeaker = GetProductWindowDialogs().insertSpeaker)
        insertSpeaker(canvas, position, nullptr);
}

