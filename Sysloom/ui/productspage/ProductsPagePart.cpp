#include "ui/productspage/ProductsPagePart.h"

#include "ui/productspage/ProductView.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/ResourceBar.h"

CProductsPagePart::CProductsPagePart(QWidget* parent)
    : canvas(new CProductCtrl(parent)), view(new CProductView(*canvas, parent)), diagram(*canvas)
{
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

void CProductsPagePart::SaveWindowLayout()
{
    layout.clear();
    canvas->SaveWindowLayout(layout);
}

void CProductsPagePart::RestoreWindowLayout()
{
    canvas->RestoreWindowLayout(layout);
    layout.clear();
}
