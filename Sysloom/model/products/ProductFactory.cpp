// The factory: every product of the system is made here.

#include "catalogues/Roles.h"
#include "model/items/EnumItemType.h"
#include "model/items/Item.h"
#include "model/items/ThreadErrorCount.h"
#include "model/products/DiagramWindows.h"
#include "model/products/DynamicTypes.h"
#include "model/products/ModelPrompt.h"
#include "model/products/MainWindowPages.h"
#include "model/products/ModelApplication.h"
#include "model/products/Product.h"
#include "model/products/ProductWatch.h"

#include <utility>

namespace {

// The making-many and linking-many scopes open on this thread, whether a
// product made in them added pages, and whether products were made in them.
thread_local int makingMany = 0;
thread_local bool pagesAddedWhileMakingMany = false;
thread_local bool productsMadeMany = false;

void BeginMany()
{
    if (makingMany++ == 0)
        GetDiagramWindows().HoldWindowPlaces(true);
}

void EndMany()
{
    if (--makingMany > 0)
        return;
    IMainWindowPages& shell = GetMainWindowPages();
    if (std::exchange(pagesAddedWhileMakingMany, false)) {
        shell.SortPages();
        shell.ShowProductsPage();
    }
    // The windows show once the page that holds them is shown: a page shown
    // asks each window it then shows for a repaint of its own, which Qt
    // weighs against every window above it.
    GetDiagramWindows().HoldWindowPlaces(false);
    if (std::exchange(productsMadeMany, false))
        shell.UpdatePaletteTabs();
}

bool LimitsAudioRate(ProductClass productClass, const CProductType* type)
{
    if (productClass == ProductClass::Sorvek)
        return true;
    return productClass == ProductClass::Mirta &&
           (type == ProductRoles::MirtaV3() || type == ProductRoles::MirtaV5() || type == ProductRoles::MirtaV6());
}

}  // namespace

class ProductFactory {
public:
    // These models cannot take 192 kHz audio although their definition files
    // share the choice with the models that can. The product gets its own copy
    // of the item's type without it; the registered type stays whole.
    static void RemoveAudioRate192(CProduct& product, ProductClass productClass)
    {
        if (!product.rootItem)
            return;
        CItem* item = product.GetItem(productClass == ProductClass::Mirta ? "Max audio rate (main)" : "Max audio rate");
        const auto* shared = item ? dynamic_cast<const CEnumItemType*>(item->GetType()) : nullptr;
        if (!shared)
            return;
        CEnumItemType::Choices choices = shared->GetChoices();
        for (auto it = choices.begin(); it != choices.end(); ++it) {
            if (it->first == "192kHz") {
                choices.erase(it);
                break;
            }
        }
        // Named after the type it trims, so that dumps of one system agree.
        auto* own = new CEnumItemType(choices, (shared->GetName() + " without 192kHz").c_str());
        product.AdoptItemType(own);
        item->SetType(own);
    }
};

CProduct::CMakingMany::CMakingMany()
{
    BeginMany();
    productsMadeMany = true;
}

CProduct::CMakingMany::~CMakingMany()
{
    EndMany();
}

CProduct::CLinkingMany::CLinkingMany()
{
    BeginMany();
}

CProduct::CLinkingMany::~CLinkingMany()
{
    EndMany();
}

CProduct* CProduct::Create(const CProductType* type, bool interactive, bool addTasks)
{
    if (!Util::Check(type != nullptr))
        return nullptr;
    IMainWindowPages& shell = GetMainWindowPages();
    GetModelApplication().StopPortScan();
    CItem::CPushForceValid forceValid;

    const ProductClass productClass = ClassifyProductType(type);
    if (productClass == ProductClass::Hovan && interactive && !type->IsHovanModel2() && !type->IsHovanModel3()) {
        type = GetModelPrompt().ChooseHovanType(type);
        if (!type)
            return nullptr;
    }

    CProduct* product = nullptr;
    bool refused = false;
    {
        // Only errors reported on this thread while the product is made
        // refuse it; a worker's reports do not.
        ThreadErrorCount errors;
        product = MakeProductOfClass(productClass, type);
        if (LimitsAudioRate(productClass, type))
            ProductFactory::RemoveAudioRate192(*product, productClass);
        refused = errors.GetErrors() > 0 || !product->OnInsert();
    }
    if (refused) {
        Destroy(product);
        return nullptr;
    }

    // A new product with soft keys shows the sources the system has, under the
    // names of their products.
    if (!product->IsController() && product->HasSoftKeys()) {
        for (int key = 0; key < kSourceKeyCount; ++key) {
            const SystemSource& source = SystemSources()[static_cast<std::size_t>(key)];
            if (source.used && source.product) {
                product->SetSoftKeyLabel(key, source.product->GetDisplayName());
                product->SetSoftKeySourceEnabled(key, true);
            }
        }
    }
    product->SaveItemDefaults();
    product->SaveItemRevertValues();

    if (product->HasFixedConnectors() && addTasks) {
        const int pages = shell.GetPageCount();
        product->AddTasks();
        if (shell.GetPageCount() > pages && makingMany > 0) {
            pagesAddedWhileMakingMany = true;
        } else if (shell.GetPageCount() > pages) {
            shell.SortPages();
            shell.ShowProductsPage();
        }
    }

    if (interactive) {
        // The fetch it offers, or a run from the wizard, may put the system
        // back as it was, this product with it as a new one: its making ends
        // there, with nothing of it touched.
        const CProductWatch watch(product);
        const bool inserted = product->OnInserted(kNoSourceKey, Util::String());
        if (watch.IsGone())
            return nullptr;
        const bool wired =
            inserted && (product->fetched || GetModelPrompt().RunConnectionWizard(*product, product->type->GetSourceSlot()));
        if (watch.IsGone())
            return nullptr;
        // Given up, the product takes back what its insertion gave the
        // others, as a delete does.
        if (!wired) {
            Remove(product);
            return nullptr;
        }
    }

    if (makingMany == 0)
        shell.UpdatePaletteTabs();
    product->OnCreated();
    // Its values, and those of the products beside it whose choices it
    // changed, settled as an open settles them. A file read settles them
    // once, after its own values.
    if (makingMany == 0)
        ValidateAllItems();
    return product;
}
