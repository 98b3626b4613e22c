#include "ui/properties/PropertyPagesRegistration.h"

#include "ui/editors/SoftKeyWindows.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/properties/CardPropertiesSheet.h"
#include "ui/properties/ProductRenameDialog.h"

void RegisterPropertyPages()
{
    GetProductWindowDialogs().cardProperties = [](QWidget* parent, CCard& card) {
        return RunCardProperties(parent, card);
    };
    GetProductWindowDialogs().renameProduct = [](QWidget* parent, CProduct& product) {
        RenameProductSource(parent, product);
    };
    // The soft keys page renames a source's key with the same dialog.
    SetSourceRenamer(RenameSourceKey);
}
