// The General page of the program's options sheet, with the update check on
// and the windows left where they are.

#include "Gallery.h"

#include "ui/options/GeneralOptionsPage.h"
#include "uiframework/core/StandardIds.h"

namespace Gallery {

void ShowOptionsPages(Pictures& pictures)
{
    CGeneralOptions::AutoCheck() = 1;
    CGeneralOptions::AutoAutoPosition() = 0;
    MFCUtil::CPropertySheetBase sheet("Options", nullptr, 0);
    sheet.AddPage(new CGeneralOptionsPage(&sheet));
    Pictures::WhileModal([&] { return sheet.DoModal(); },
                         [&](QWidget& shown) { pictures.Save(shown, "options-general"); }, MFCUtil::IDCANCEL);
}

}  // namespace Gallery
