#include "ui/properties/PropertyPagesRegistration.h"

#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/properties/CardPropertiesSheet.h"

void RegisterPropertyPages()
{
    GetProductWindowDialogs().cardProperties = [](QWidget* parent, CCard& card) {
        return RunCardProperties(parent, card);
    };
}
