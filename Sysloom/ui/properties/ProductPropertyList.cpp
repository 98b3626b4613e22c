/*
 * Carries out the system-wide effects of a changed value of one product. ValidateCellText compares
 * the cell's item name and the new text with fixed English strings, adjusts other products or
 * menus, and lets the base list check whatever is not a "Controller" item. StepValue runs this
 * check before it stores the value, so the code here works from the text and not from the item.
 */
#include "ui/properties/ProductPropertyList.h"

#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/SourceTable.h"
#include "model/products/SystemState.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/dialogs/MessageBox.h"

CProductPropertyList::CProductPropertyList(CProduct* product, QWidget* parent)
    : CPropertyList(false, false, parent), product(product)
{
}

bool CProductPropertyList::ValidateCellText(int row, int column, const Util::String& text)
{
    // Without an item or a product there is no rule to apply, so the change is accepted.
    CItem* item = GetCellItem(row, column);
    if (!item || !product)
        return true;
    if (item->GetName() == "Controller") {
        if (text == "Controller") {
            // Every other product that is no speaker and has a "Controller" item is set to 3,
            // NOT_CONTROLLER. SetValue writes it directly, so this validation does not run again
            // for them.
            const Util::Vector<CProduct*> products = SystemProducts();
            for (auto at = products.rbegin(); at != products.rend(); ++at) {
                CProduct* other = *at;
                if (other == product || other->IsSpeaker())
                    continue;
                if (CItem* controller = other->GetItem("Controller"))
                    controller->SetValue(NOT_CONTROLLER);
            }
        } else if (text == "Not controller") {
            // The warning needs both counts to be zero: a single "Automatic" product is enough to
            // keep it away. It only informs, and the change is accepted either way.
            int ones = 0;
            int twos = 0;
            CountControllerItemValues(product, ones, twos);
            if (ones == 0 && twos == 0)
                MFCUtil::MessageBoxNoRemind(
                    "It appears there is now no IR controller in the system.\n"
                    "Please ensure that another product is set to be \"Controller\" or \"Automatic\".\n"
                    "This may be set outside of the Configuration Program (e.g., by manually configuring a "
                    "loudspeaker as \"Controller\").",
                    "No Controller", MFCUtil::MB_OK, 0);
        }
        return true;
    }
    if (item->GetName() == "Analogue output" && product->IsController()) {
        // The choice is read from the new text because the item may still hold the old value.
        const bool variable = text == "Variable";
        if (product->IsMirta() || product->IsSorvek())
            product->UpdateSetupMenus(variable);
        else if (product->IsVexa())
            product->UpdateToneMenus(variable);
    }
    return CPropertyList::ValidateCellText(row, column, text);
}

#include "moc_ProductPropertyList.cpp"
