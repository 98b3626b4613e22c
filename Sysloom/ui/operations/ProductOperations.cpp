/*
 * Ties each product operation to the window that carries it out. A static table holds, for an
 * operation, its name, a test on a product and a function that makes the dialog from an operation
 * target. Opening a window looks up the entry and calls that function; it does not run the test,
 * so a caller who needs the answer asks it beforehand.
 */
#include "ui/operations/ProductOperations.h"

#include "model/products/Product.h"
#include "model/products/Typeable.h"
#include "ui/operations/FetchDialog.h"
#include "ui/operations/ResetTypeDialog.h"
#include "ui/operations/StoreDialog.h"
#include "ui/operations/TypeOperationDialogs.h"

#include <algorithm>
#include <stdexcept>

namespace {

bool TalksToTheLink(const CProduct& product)
{
    return product.HasTypeFlag(TypeFlags::Comms);
}

// Decided by the object's class, not by its type flags: a product passes when it is also a
// CTypeable.
bool KeepsUserTypes(const CProduct& product)
{
    return dynamic_cast<const CTypeable*>(&product) != nullptr;
}

// The target's own directory goes before the product's. With neither, the result is null and goes
// to the dialog's constructor as it is.
CTypeable* TypesOf(const OperationTarget& target)
{
    return target.types ? target.types : dynamic_cast<CTypeable*>(target.product);
}

}  // namespace

// Wider than KeepsUserTypes: a product that is no CTypeable still passes when its type has family
// 1 or higher, while family 0 or a null type fails.
bool HasTypesPage(const CProduct& product)
{
    return KeepsUserTypes(product) || (product.GetProductType() && product.GetProductType()->GetFamily() >= 1);
}

const std::vector<ProductOperationWindow>& ProductOperationWindows()
{
    using Window = std::unique_ptr<COrletDialog>;
    // Built at the first call and constant from then on, so references to its entries stay valid
    // between calls.
    static const std::vector<ProductOperationWindow> windows = {
        {ProductOperation::Fetch, "Fetch", TalksToTheLink,
         [](const OperationTarget& target, QWidget* parent) -> Window {
             // For a fetch the target's text is the port name, which may be empty.
             return std::make_unique<CFetchDialog>(target.product, parent, target.text);
         }},
        {ProductOperation::Store, "Store", TalksToTheLink,
         [](const OperationTarget& target, QWidget* parent) -> Window {
             return std::make_unique<CStoreDialog>(target.product, parent);
         }},
        {ProductOperation::StorePage, "StorePage", TalksToTheLink,
         [](const OperationTarget& target, QWidget* parent) -> Window {
             return std::make_unique<CStoreCtrl>(target.product, parent);
         }},
        {ProductOperation::ResetToType, "ResetToType", HasTypesPage,
         [](const OperationTarget& target, QWidget* parent) -> Window {
             return std::make_unique<CResetTypeDialog>(target.product, target.type, parent);
         }},
        {ProductOperation::DeleteType, "DeleteType", KeepsUserTypes,
         [](const OperationTarget& target, QWidget* parent) -> Window {
             return std::make_unique<CDeleteTypeDialog>(TypesOf(target), target.type, parent);
         }},
        {ProductOperation::DeleteAllTypes, "DeleteAllTypes", KeepsUserTypes,
         [](const OperationTarget& target, QWidget* parent) -> Window {
             // The same dialog as for DeleteType, with the constant in place of a type number;
             // target.type is not read.
             return std::make_unique<CDeleteTypeDialog>(TypesOf(target), CTypeable::allUserTypes, parent);
         }},
        {ProductOperation::RenameType, "RenameType", KeepsUserTypes,
         [](const OperationTarget& target, QWidget* parent) -> Window {
             return std::make_unique<CRenameTypeDialog>(TypesOf(target), target.type, target.text, parent);
         }},
        {ProductOperation::RefreshTypes, "RefreshTypes", KeepsUserTypes,
         [](const OperationTarget& target, QWidget* parent) -> Window {
             return std::make_unique<CRefreshTypeInfoDialog>(TypesOf(target), parent);
         }},
    };
    return windows;
}

const ProductOperationWindow& FindOperationWindow(ProductOperation operation)
{
    const auto& windows = ProductOperationWindows();
    const auto found = std::find_if(windows.begin(), windows.end(),
                                    [operation](const ProductOperationWindow& w) { return w.operation == operation; });
    // A new operation needs its entry in the table above, or looking it up ends in this exception.
    if (found == windows.end())
        throw std::logic_error("An operation without a window.");
    return *found;
}

// The caller owns the window returned, whether or not a parent is given.
std::unique_ptr<COrletDialog> OpenOperationWindow(ProductOperation operation, const OperationTarget& target,
                                                  QWidget* parent)
{
    return FindOperationWindow(operation).open(target, parent);
}
