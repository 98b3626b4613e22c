#pragma once

// Every operation window the program opens on a product, in one list: the
// menus, pages and buttons that offer an operation take its window from here,
// so that a new operation is made one way wherever it is offered, and
// whatever walks the list (its tests) finds it.

#include "foundation/String.h"

#include <memory>
#include <utility>
#include <vector>

class COrletDialog;
class CProduct;
class CTypeable;
class QWidget;

enum class ProductOperation {
    Fetch,
    Store,
    // The Store page of the main window: the store embedded.
    StorePage,
    ResetToType,
    DeleteType,
    DeleteAllTypes,
    RenameType,
    RefreshTypes,
};

// What an operation works on.
struct OperationTarget {
    OperationTarget() = default;
    OperationTarget(CProduct* product, CTypeable* types = nullptr, int type = 0, Util::String text = {})
        : product(product), types(types), type(type), text(std::move(text))
    {
    }

    // Null for Fetch and Store: the window lets the user choose.
    CProduct* product = nullptr;
    // The user types the type operations read and change; the product's own
    // when none is given.
    CTypeable* types = nullptr;
    // The type to reset to, delete or rename.
    int type = 0;
    // Rename: the type's name now. Fetch: the port, when not the document's.
    Util::String text;
};

struct ProductOperationWindow {
    ProductOperation operation;
    // What the operation is called in a list of them ("StorePage").
    const char* name;
    // Whether the program offers the operation for a product.
    bool (*offered)(const CProduct& product);
    std::unique_ptr<COrletDialog> (*open)(const OperationTarget& target, QWidget* parent);
};

const std::vector<ProductOperationWindow>& ProductOperationWindows();
const ProductOperationWindow& FindOperationWindow(ProductOperation operation);
// The operation's window for the target; the caller runs and owns it.
std::unique_ptr<COrletDialog> OpenOperationWindow(ProductOperation operation, const OperationTarget& target,
                                                  QWidget* parent);

// Whether the product's sheet has a Types page: its user types, or the
// factory types of its family.
bool HasTypesPage(const CProduct& product);
