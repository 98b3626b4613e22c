/*
 * Adapts the category page to the main window by reducing it to its list. Title and information
 * text come from static functions that need just a product and a category, so they also work
 * before a page is built. OnInitDialog takes the list out of the layout, and from then on
 * PlaceList alone sets its geometry, at once and after each resize.
 */
#include "ui/properties/ListPropertiesView.h"

#include "model/products/Product.h"
#include "ui/properties/ProductPropertyList.h"
#include "uiframework/controls/Hyperlink.h"
#include "uiframework/core/Text.h"
#include "model/products/ProgramSettings.h"

#include <QLabel>
#include <QLayout>

#include <algorithm>

// The category serves as folder name and as title. GetList can be called for the second base
// because the first, which creates the list, is already constructed.
CListPropertiesView::CListPropertiesView(CProduct* product, const Util::String& category)
    : CAnyView<CListPropertiesPage>(product, category, category.c_str()), CPrintingDelegatedToList(GetList())
{
}

Util::String CListPropertiesView::GetInfoText() const
{
    return InfoTextFor(GetProduct(), CListPropertiesPage::GetTitle());
}

bool CListPropertiesView::IsAvailable() const
{
    return IsAvailableFor();
}

Util::String CListPropertiesView::GetTitle() const
{
    // The qualified call reads the plain title held by the page; an unqualified one would come
    // back to this override without end.
    return TitleFor(GetProduct(), CListPropertiesPage::GetTitle());
}

Util::String CListPropertiesView::InfoTextFor(const CProduct* product, const Util::String& category)
{
    // The information bar reads mark-up: the product's name is shown as it is.
    return Util::String::Format(
        "This page shows %s properties of the %s. Click a property's value to modify it.",
        MFCUtil::CHyperlink::Escape(CategoryWordOf(category)).c_str(),
        product ? MFCUtil::CHyperlink::Escape(product->GetDefaultName()).c_str() : "");
}

bool CListPropertiesView::IsAvailableFor()
{
    return ProgramSettings::PropertyPages();
}

Util::String CListPropertiesView::TitleFor(const CProduct* product, const Util::String& category)
{
    return Util::String::Format("%s %s properties", product ? product->GetDefaultName().c_str() : "",
                                CategoryWordOf(category).c_str());
}

bool CListPropertiesView::OnInitDialog()
{
    // The base runs first: it fills the list and sets up the controls that are hidden below.
    CListPropertiesPage::OnInitDialog();
    list->setWindowTitle(MFCUtil::ToQString(GetTitle()));
    infoText->hide();
    if (QWidget* icon = GetInfoIcon())
        icon->hide();
    // A wide main window leaves the list at the size of a sheet's page; the
    // list is placed by hand, so that it never holds the page to its size.
    layout()->removeWidget(list);
    PlaceList();
    return true;
}

void CListPropertiesView::resizeEvent(QResizeEvent* event)
{
    CAnyView<CListPropertiesPage>::resizeEvent(event);
    PlaceList();
}

void CListPropertiesView::PlaceList()
{
    // A page of 1000 by 300 gives a list of 600 by 300.
    if (list)
        list->setGeometry(0, 0, std::min<int>(width(), MAX_LIST_WIDTH), std::min<int>(height(), MAX_LIST_HEIGHT));
}

#include "moc_ListPropertiesView.cpp"
