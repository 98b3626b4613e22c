/*
 * Puts together a product's properties sheet, opens it on a wanted page and tidies up after it
 * closes. The constructor updates the document's products before AddPages, which picks pages by
 * the product's type, flags and items. OnInitDialog then looks for the named page among them. The
 * sheet holds only a reference to the product, so its watch ends the dialog when the product goes,
 * and DoModal asks the watch before touching the product again.
 */
#include "ui/properties/ProductPropertiesSheet.h"

#include "document/ConfigDoc.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/Typeable.h"
#include "model/system/CardContainer.h"
#include "ui/productspage/connections/ConnectionsPage.h"
#include "ui/operations/ProductOperations.h"
#include "ui/properties/CardPage.h"
#include "ui/properties/IdentificationPage.h"
#include "ui/properties/ListPropertiesPage.h"
#include "ui/properties/LogicalConnectionsPage.h"
#include "ui/properties/TypesPages.h"
#include "uiframework/core/Framework.h"
#include "uiframework/core/StandardIds.h"
#include "model/products/ModelApplication.h"
#include "uiframework/core/WindowUtil.h"

#include <QApplication>
#include <QPushButton>

using namespace MFCUtil;

CProductPropertiesSheet::CProductPropertiesSheet(CProduct& product, QWidget* parent, const Util::String& pageName)
    : CPropertySheetBase(Util::String::Format("%s Properties", product.GetDescription().c_str()), parent, -1),
      product(product), watch(&product, [this] { EndDialog(MFCUtil::IDCANCEL); })
{
    CWaitCursor wait;
    if (CConfigDoc* document = CConfigDoc::GetCurrent())
        document->UpdateProducts(true, true);
    AddPages();
    if (!pageName.empty())
        this->pageName = pageName;
}

void CProductPropertiesSheet::AddPages()
{
    // A typeable product gets its own kind of identification page here and its own kind of types
    // page further down, so the cast is kept for both.
    auto* typeable = dynamic_cast<CTypeable*>(&product);
    if (typeable)
        AddPage(new CTypeableIdentificationPage(this, *typeable));
    else if (!(product.GetProductType() && product.GetProductType()->IsCindro()) && !product.IsKemro() &&
             !product.IsJultz())
        AddPage(new CIdentificationPage(this, product, product.IsSubUnit() ? "Internal Source" : "Identification"));
    if (CProduct* tuner = product.GetTunerProduct())
        AddPage(new CIdentificationPage(this, *tuner, "Internal Tuner"));

    CItem* root = product.GetRootItem();
    if (root && product.HasTypeFlag(TypeFlags::Comms)) {
        for (CItem* folder = root->GetFirstChild(); folder; folder = folder->GetNextSibling()) {
            // One page for each shown category, in the order of the folders, with the folder's
            // name passed on to find and to title it.
            if (folder->IsCategoryShown())
                AddPage(new CListPropertiesPage(this, &product, folder->GetName(), folder->GetName().c_str()));
        }
    }
    if (product.HasTypeFlag(TypeFlags::CardSlots))
        if (CCardContainer* container = product.GetCardContainer())
            AddPage(new CCardPage(this, *container));
    if (product.GetSourcesItem())
        AddPage(new CLogicalConnectionsPage(this, &product));
    if (typeable)
        AddPage(new CTypesPage(this, *typeable));
    else if (HasTypesPage(product))
        AddPage(new CFactoryTypesPage(this, product));
    // A sub-unit gets no connections page.
    if (!product.IsSubUnit())
        AddPage(new CConnectionsPage(this, &product.GetConnections()));
}

bool CProductPropertiesSheet::OnInitDialog()
{
    const bool result = CPropertySheetBase::OnInitDialog();
    if (!pageName.empty()) {
        const int before = GetActiveIndex();
        bool found = false;
        for (int index = 0; index < GetPageCount() && !found; ++index) {
            // Each page is made active before its title is compared, so a match at index 2
            // activates 0, 1 and 2 in turn and stops there. If none matches, the page active
            // before the search comes back.
            SetActivePage(index);
            found = GetPage(index)->GetTitle() == pageName;
        }
        if (!found && before >= 0)
            SetActivePage(before);
    }
    ShowCloseOnly();
    return result;
}

int CProductPropertiesSheet::DoModal()
{
    const int result = CPropertySheetBase::DoModal();
    // The watch is asked first because the reference is no longer valid once the product has gone;
    // the short circuit then skips the call on it.
    if (!watch.IsGone() && product.IsFalvoFamily())
        if (CConfigDoc* document = CConfigDoc::GetCurrent())
            document->OnSystemChanged();
    // Focus goes to the main window only when no widget holds it after the dialog, so a focus
    // already given elsewhere stays.
    if (QWidget* main = GetMainWnd(); main && !QApplication::focusWidget())
        main->setFocus();
    return result;
}

bool ShowProductProperties(CProduct& product, const Util::String& pageName, QWidget* parent)
{
    CProductPropertiesSheet sheet(product, parent, pageName);
    // A sheet closed because its product went ends with Cancel and so gives false.
    return sheet.DoModal() == MFCUtil::IDOK;
}

#include "moc_ProductPropertiesSheet.cpp"
