#include "app/MainWindowParts.h"

#include "app/MainFrame.h"
#include "app/PageStandIn.h"
#include "app/PrintAllView.h"
#include "ui/productspage/ProductsPagePart.h"
#include "model/products/PresetProduct.h"
#include "model/products/Product.h"
#include "model/products/SoftButtons.h"
#include "ui/editors/BassManagementCtrl.h"
#include "ui/editors/ButtonSplitter.h"
#include "ui/editors/PresetView.h"
#include "ui/editors/SpeakerCalibrationStoreCtrl.h"
#include "ui/editors/SpeakerConnectionsView.h"
#include "ui/editors/SpeakerDistanceSplitter.h"
#include "ui/editors/TunerPresetView.h"
#include "ui/operations/ProductOperations.h"
#include "ui/operations/StoreDialog.h"
#include "ui/options/OptionsDialog.h"
#include "ui/properties/ExplorerView.h"
#include "ui/properties/ListPropertiesView.h"
#include "ui/properties/LogicalConnectionsPage.h"
#include "ui/properties/LogicalConnectionsView.h"
#include "ui/properties/SourceConnectionsView.h"
#include "ui/roomcorrection/MeasurementsView.h"

#include <map>

std::unique_ptr<IProductsPagePart> MakeProductsPagePart(QWidget* parent)
{
    return std::make_unique<CProductsPagePart>(parent);
}

std::unique_ptr<IExplorerPart> MakeExplorerPart(QWidget* parent)
{
    return std::make_unique<CExplorerView>(parent);
}

std::unique_ptr<IPrintAllPart> MakePrintAllPart(QWidget* parent)
{
    // The view is given functions rather than the pages themselves, so each call asks the main
    // window of that moment. Without a main window they answer with an empty list, a null page and
    // a default QSize, which Qt counts as invalid (-1 by -1).
    CPrintAllView::Pages pages{
        [] { return CMainFrame::Get() ? CMainFrame::Get()->GetPages() : std::vector<CPropertyPageInfo*>(); },
        [] { return CMainFrame::Get() ? CMainFrame::Get()->GetCurrentPage() : nullptr; },
        [] { return CMainFrame::Get() ? CMainFrame::Get()->GetPageAreaSize() : QSize(); },
    };
    return std::make_unique<CPrintAllView>(parent, std::move(pages));
}

namespace {

// Each page kind: whether a product has such a page, how it is made, and what
// it answers before it is made (each rule is the page class's own).
struct ProductPageKind {
    // Must accept a null product, since it is asked before anything else has looked at the
    // pointer.
    bool (*applies)(CProduct* product);
    // Runs only after applies has passed, so a maker may rely on what that test proved. It returns
    // a new page that the caller takes, or null, as Store can.
    CPropertyPageInfo* (*make)(CProduct* product, const Util::String& category, QWidget* mainWindow);
    // The functions in it take the product by reference, so they serve only pages that have one.
    // CPageStandIn keeps a reference to this member, not a copy. The last value, the sort order,
    // is 0 for every kind but Store.
    CPageStandIn::Rules rules;
};

// For kinds that can also have a page without a product: their makers pass the pointer on as it
// is, null included, and must not dereference it.
bool Always(CProduct*)
{
    return true;
}

// Guards the makers that dereference the product, such as those of BassManagement and
// TunerPresets; with a null product these kinds give no page.
bool AnyProduct(CProduct* product)
{
    return product != nullptr;
}

bool AlwaysAvailable(const CProduct&)
{
    return true;
}

const ProductPageKind& KindOf(PageKind kind)
{
    using String = Util::String;
    // Built on the first call and const from then on; a std::map does not move its entries, so
    // references to them stay good. A new PageKind needs an entry here, or kinds.at below throws
    // std::out_of_range.
    static const std::map<PageKind, ProductPageKind> kinds{
        {PageKind::Store,
         {Always, [](CProduct* product, const String&, QWidget* main) -> CPropertyPageInfo* {
              std::unique_ptr<COrletDialog> window = OpenOperationWindow(ProductOperation::StorePage, {product}, main);
              auto* page = dynamic_cast<CStoreCtrl*>(window.get());
              // Ownership moves to the caller only when the window really is a CStoreCtrl. Any
              // other window stays with the unique_ptr and is destroyed on return, and the maker
              // answers null.
              if (page)
                  window.release();
              return page;
          },
          {[](const CProduct& product, const String&) { return CStoreCtrl::TitleFor(&product); },
           [](const CProduct& product, const String&) { return CStoreCtrl::InfoTextFor(&product); },
           AlwaysAvailable, CStoreCtrl::kSortOrder}}},
        {PageKind::SourceConnections,
         {Always, [](CProduct* product, const String&, QWidget* main) -> CPropertyPageInfo* {
              return new CSourceConnectionsView(product, main);
          },
          {[](const CProduct& product, const String&) { return CSourceConnectionsView::TitleFor(product); },
           [](const CProduct& product, const String&) {
               return CProductConnectionList::InfoTextFor(CSourceConnectionsView::TitleFor(product));
           },
           CSourceConnectionsView::IsAvailableFor, 0}}},
        {PageKind::LogicalConnections,
         {AnyProduct, [](CProduct* product, const String&, QWidget*) -> CPropertyPageInfo* {
              return new CLogicalConnectionsView(product);
          },
          {[](const CProduct& product, const String&) { return CLogicalConnectionsView::TitleFor(&product); },
           [](const CProduct& product, const String&) { return CLogicalConnectionsPage::InfoSentenceFor(product); },
           [](const CProduct&) { return CLogicalConnectionsView::IsAvailableFor(); }, 0}}},
        {PageKind::ListProperties,
         {AnyProduct, [](CProduct* product, const String& category, QWidget*) -> CPropertyPageInfo* {
              // The one kind that uses category: its title and information text depend on it too,
              // so two pages of one product can differ by category alone.
              return new CListPropertiesView(product, category);
          },
          {[](const CProduct& product, const String& category) {
               return CListPropertiesView::TitleFor(&product, category);
           },
           [](const CProduct& product, const String& category) {
               return CListPropertiesView::InfoTextFor(&product, category);
           },
           [](const CProduct&) { return CListPropertiesView::IsAvailableFor(); }, 0}}},
        {PageKind::SoftKeys,
         {[](CProduct* product) { return dynamic_cast<CSoftButtons*>(product) != nullptr; },
          [](CProduct* product, const String&, QWidget* main) -> CPropertyPageInfo* {
              // The reference cast would throw std::bad_cast on a product without soft buttons;
              // the applies test above, which is also false for null, rules that out.
              return new CButtonSplitter(*product, dynamic_cast<CSoftButtons&>(*product), main);
          },
          {[](const CProduct& product, const String&) { return CButtonSplitter::TitleFor(product); },
           [](const CProduct&, const String&) { return CButtonSplitter::InfoText(); }, AlwaysAvailable, 0}}},
        {PageKind::BassManagement,
         {AnyProduct, [](CProduct* product, const String&, QWidget* main) -> CPropertyPageInfo* {
              return new CBassManagementCtrl(*product, main);
          },
          {[](const CProduct&, const String&) { return CBassManagementCtrl::Title(); },
           [](const CProduct&, const String&) { return CBassManagementCtrl::InfoText(); }, AlwaysAvailable, 0}}},
        {PageKind::Presets,
         {[](CProduct* product) { return dynamic_cast<CPresetProduct*>(product) != nullptr; },
          [](CProduct* product, const String&, QWidget* main) -> CPropertyPageInfo* {
              return new CPresetView(*product, dynamic_cast<CPresetProduct&>(*product), main);
          },
          {[](const CProduct&, const String&) { return CPresetView::Title(); },
           [](const CProduct& product, const String&) { return CPresetView::InfoTextFor(product); }, AlwaysAvailable,
           0}}},
        {PageKind::SpeakerConnections,
         {Always, [](CProduct* product, const String&, QWidget* main) -> CPropertyPageInfo* {
              return new CSpeakerConnectionsView(product, main);
          },
          {[](const CProduct&, const String&) { return CSpeakerConnectionsView::Title(); },
           [](const CProduct&, const String&) { return CSpeakerConnectionsView::InfoText(); },
           [](const CProduct& product) { return CSpeakerConnectionsView::IsAvailableFor(&product); }, 0}}},
        {PageKind::SpeakerDistance,
         {Always, [](CProduct* product, const String&, QWidget* main) -> CPropertyPageInfo* {
              return new CSpeakerDistanceSplitter(product, main);
          },
          {[](const CProduct&, const String&) { return CSpeakerDistanceSplitter::Title(); },
           [](const CProduct&, const String&) { return CSpeakerDistanceSplitter::InfoText(); },
           [](const CProduct& product) { return CSpeakerDistanceSplitter::IsAvailableFor(&product); }, 0}}},
        {PageKind::SpeakerCalibrationStore,
         {Always, [](CProduct* product, const String&, QWidget* main) -> CPropertyPageInfo* {
              return new CSpeakerCalibrationStoreCtrl(product, main);
          },
          {[](const CProduct&, const String&) { return CSpeakerCalibrationStoreCtrl::Title(); },
           [](const CProduct& product, const String&) { return CSpeakerCalibrationStoreCtrl::InfoTextFor(&product); },
           [](const CProduct& product) { return CSpeakerCalibrationStoreCtrl::IsAvailableFor(&product); }, 0}}},
        {PageKind::TunerPresets,
         {AnyProduct, [](CProduct* product, const String&, QWidget* main) -> CPropertyPageInfo* {
              return new CTunerPresetView(*product, main);
          },
          {[](const CProduct& product, const String&) { return CTunerPresetView::TitleFor(product); },
           [](const CProduct& product, const String&) { return CTunerPresetView::InfoTextFor(product); },
           AlwaysAvailable, 0}}},
        {PageKind::RoomCorrection,
         {AnyProduct, [](CProduct* product, const String&, QWidget* main) -> CPropertyPageInfo* {
              // Set before the page is made, and only while empty, so a handler already in place
              // is kept.
              if (auto& showOptions = Tulme::CMeasurementsView::Steps().showOptions; !showOptions)
                  showOptions = [](QWidget* parent) {
                      COptionsDialog(COptionsDialog::RoomCorrection, parent).DoModal();
                  };
              return new Tulme::CMeasurementsView(product, main);
          },
          {[](const CProduct&, const String&) { return Tulme::CMeasurementsView::Title(); },
           [](const CProduct&, const String&) { return Tulme::CMeasurementsView::InfoText(); },
           [](const CProduct&) { return Tulme::CMeasurementsView::IsAvailableNow(); }, 0}}},
    };
    return kinds.at(kind);
}

}  // namespace

CPropertyPageInfo* MakeProductPage(PageKind kind, CProduct* product, const Util::String& category,
                                   QWidget* mainWindow)
{
    const ProductPageKind& made = KindOf(kind);
    return made.applies(product) ? made.make(product, category, mainWindow) : nullptr;
}

CPropertyPageInfo* MakeProductPageStandIn(PageKind kind, CProduct* product, const Util::String& category,
                                          QWidget* mainWindow)
{
    const ProductPageKind& made = KindOf(kind);
    if (!made.applies(product))
        return nullptr;
    // The rules need a product to answer from, so a page without one is built right away: Store
    // with a null product gives the real page, while BassManagement with null has already returned
    // null above.
    if (!product)
        return made.make(product, category, mainWindow);
    // The maker runs after this function has returned, so its arguments are captured by value,
    // category as a copy. The pointers are not owned: product and mainWindow must still exist when
    // the page is built. Holding made by reference works because the table is static.
    return new CPageStandIn(*product, category, made.rules,
                            [&made, product, category, mainWindow] { return made.make(product, category, mainWindow); });
}
