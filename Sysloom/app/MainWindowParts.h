#pragma once

// Where the main window's parts come from. Each function is the one place
// that names the class of its part.

#include "model/products/MainWindowPages.h"
#include "ui/pageinfo/MainWindowParts.h"

#include <memory>

class QWidget;

std::unique_ptr<IProductsPagePart> MakeProductsPagePart(QWidget* parent);
std::unique_ptr<IExplorerPart> MakeExplorerPart(QWidget* parent);
std::unique_ptr<IPrintAllPart> MakePrintAllPart(QWidget* parent);
// The page of the kind that the model adds for a product; the main window
// takes it. Null when the product has no such page (soft keys of a product
// without soft buttons).
CPropertyPageInfo* MakeProductPage(PageKind kind, CProduct* product, const Util::String& category,
                                   QWidget* mainWindow);
// The same page's stand-in (a CPageStandIn), which makes the page when the
// main window first needs it; null when the product has no such page.
CPropertyPageInfo* MakeProductPageStandIn(PageKind kind, CProduct* product, const Util::String& category,
                                          QWidget* mainWindow);
