// The connection wizard's pages over small systems: a disc player beside a
// controller and a recorder (scenario, product and connectors pages), a
// Falvo beside a Hovan with video switching (the video-switching page), and
// the "Connect Laserdisc" question.

#include "Gallery.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/ModelTest.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "ui/productspage/wizard/ConnectPages.h"
#include "ui/productspage/wizard/ConnectSheet.h"
#include "ui/productspage/wizard/LaserdiscDialog.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"

#include <QRadioButton>

namespace Gallery {

namespace {

// The sheet's active page on its own, when it is of the kind.
template <class Page>
void SaveActivePage(Pictures& pictures, CConnectSheet& sheet, const char* name)
{
    // The cast gives null both for a page of another kind and for no active page at all, so either
    // case is noted as a missing picture.
    if (auto* page = dynamic_cast<Page*>(sheet.GetActivePage()))
        pictures.Save(*page, name);
    else
        pictures.NoteMissing(name);
}

// Walks the wizard as a user would: scenario, the answer "no", Next to the product page, Next to
// the connectors page, with pictures at each stop. It leaves early when the controller or the
// player cannot be made, and the caller clears whatever products were created.
void ShowSourcePages(Pictures& pictures)
{
    CProduct* controller = CProduct::Create(ProductRoles::TavinV4(), false, false);
    // The recorder's pointer is not kept; it only has to be in the system beside the controller
    // when the wizard opens for the player.
    CProduct::Create(CProductType::Find("DAT"), false, false);
    CProduct* player = CProduct::Create(CProductType::Find("CD"), false, false);
    if (!controller || !player)
        return;
    CConnectSheet sheet(player, player->GetProductType()->GetSourceSlot(), true, nullptr);
    Pictures::WhileModal([&] { return sheet.DoModal(); },
                         [&](QWidget&) {
                             // The sheet is captured directly and the shown window ignored,
                             // because the steps below need the sheet's own methods.
                             pictures.Save(sheet, "wizard-scenario");
                             SaveActivePage<CConnectWizardPage>(pictures, sheet, "wizard-page-scenario");
                             // The answer has to be given before Next is pressed, since it decides
                             // which page follows. If the button is not found, that is noted and
                             // the walk still goes on.
                             if (auto* no = qobject_cast<QAbstractButton*>(
                                     MFCUtil::GetDlgItem(&sheet, CConnectChooseScenarioPage::IDC_NO)))
                                 no->click();
                             else
                                 pictures.NoteMissing(QStringLiteral("wizard-product"));
                             sheet.PressButton(MFCUtil::PSBTN_NEXT);
                             pictures.Save(sheet, "wizard-product");
                             SaveActivePage<CConnectChooseProductPage>(pictures, sheet, "wizard-page-product");
                             sheet.PressButton(MFCUtil::PSBTN_NEXT);
                             pictures.Save(sheet, "wizard-connectors");
                             SaveActivePage<CConnectChooseConnectorsPage>(pictures, sheet, "wizard-page-connectors");
                         },
                         MFCUtil::IDCANCEL);
    // A separate dialog, opened after the wizard has been closed with Cancel.
    CConnectLaserdiscDialog laserdisc(*CardRoles::RfDemodulator(), nullptr);
    Pictures::WhileModal([&] { return laserdisc.DoModal(); },
                         [&](QWidget& shown) { pictures.Save(shown, "wizard-connect-laserdisc"); }, MFCUtil::IDCANCEL);
}

// Needs a Hovan with one particular set of video inputs, so it searches the product types by that
// property instead of asking for a fixed one.
void ShowVideoSwitchingPage(Pictures& pictures)
{
    const CProductType* hovanRow = nullptr;
    // The first match wins. Empty entries and types without flags are skipped, and the null test
    // must stay first because the other two use the pointer.
    for (const CProductType* type : ProductTypes())
        if (type && type->GetFlags() != 0 &&
            ProductRoles::HovanVideoInputsOf(type) == HovanVideoInputs::ComponentSVideoComposite) {
            hovanRow = type;
            break;
        }
    // With no matching type the Hovan stays null, and the test below treats that like a failed
    // creation.
    CProduct* hovan = hovanRow ? CProduct::Create(hovanRow, false, false) : nullptr;
    CProduct* falvo = CProduct::Create(ProductRoles::Falvo(), false, false);
    if (!hovan || !falvo) {
        pictures.NoteMissing(QStringLiteral("wizard-video-switching"));
        return;
    }
    CConnectSheet sheet(falvo, falvo->GetProductType()->GetSourceSlot(), false, nullptr);
    Pictures::WhileModal([&] { return sheet.DoModal(); },
                         [&](QWidget&) {
                             // The page is pictured only if it exists, applies to this pair and
                             // could be made active. The order matters: each test runs only when
                             // the one before it held.
                             CConnectChooseVideoSwitching* page = sheet.GetVideoSwitchingPage();
                             if (page && page->IsPageApplicable() && sheet.SetActivePage(page))
                                 pictures.Save(sheet, "wizard-video-switching");
                             else
                                 pictures.NoteMissing(QStringLiteral("wizard-video-switching"));
                         },
                         MFCUtil::IDCANCEL);
}

}  // namespace

// Runs the two rounds over one set of catalogues and one root item, building new products for
// each.
void ShowConnectionWizard(Pictures& pictures)
{
    BuildCatalogues();
    CItemType::RegisterBuiltInTypes();
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    CItem::CreateRoot("Products");
    ShowSourcePages(pictures);
    // Clears the first round's products, including those left by an early return, so the second
    // wizard sees only the Hovan and the Falvo.
    DestroySystem();
    ShowVideoSwitchingPage(pictures);
    DestroySystem();
    // The root item goes after the last products and before the registry of item types is cleared.
    CItem::DeleteRoot();
    CItemType::ClearRegistry();
    DefinitionFiles::SetDataFolder({});
}

}  // namespace Gallery
