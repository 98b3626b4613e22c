// The connection dialogs, the connection lists and the legend over a small
// system: a controller with cards, a disc player and an amplifier feeding a
// loudspeaker; the wiring guide page as the main window's print preview
// shows it.

#include "Gallery.h"
#include "GalleryLinks.h"

#include "app/MainFrame.h"
#include "app/PrintAllView.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/ModelTest.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/CardContainer.h"
#include "model/system/Connection.h"
#include "ui/productspage/connections/ConnectionPropertiesDialog.h"
#include "ui/productspage/connections/ConnectorDialog.h"
#include "ui/productspage/connections/ConnectionList.h"
#include "ui/productspage/connections/ConnectorRenameDialog.h"
#include "ui/productspage/connections/ConnectionsPage.h"
#include "ui/productspage/connections/LegendDialog.h"
#include "ui/properties/SourceConnectionsView.h"
#include "uiframework/app/AppBase.h"
#include "uiframework/dialogs/PropertySheet.h"
#include "uiframework/printing/PrintView.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"

#include <QPrinter>

namespace Gallery {

namespace {

// Builds a small product system, links its products and pictures the dialogs, lists, legend and
// print preview that show those links. ShowConnections owns the whole course: it sets up the
// catalogues, types and item root, creates the products, hands them to the helpers and takes
// everything down again. Products and links may come back null, so the helpers skip what they
// cannot show. Modal dialogs go through WhileModal, which grabs them while they are up and then
// ends them with the given answer.
void ShowDialogs(Pictures& pictures, CProduct* controller, CProduct* player, CConnection* playerOutput)
{
    // Null unless both the player and the controller were created and a link between them was
    // made.
    if (playerOutput) {
        CConnectionPropertiesDialog single(playerOutput, nullptr, nullptr);
        Pictures::WhileModal([&] { return single.DoModal(); },
                             [&](QWidget& shown) { pictures.Save(shown, "connection-properties"); }, MFCUtil::IDOK);
        // Shows the link from its other end: the connector the output is joined to comes first,
        // and the output itself second. The dialog above gets the output alone.
        CConnectionPropertiesDialog line(playerOutput->GetFirstPeer(), playerOutput, nullptr);
        Pictures::WhileModal([&] { return line.DoModal(); },
                             [&](QWidget& shown) { pictures.Save(shown, "connection-properties-line"); },
                             MFCUtil::IDOK);
    }
    // The list must hold something before back() is called, as back() on an empty list is
    // undefined.
    if (controller && !controller->GetConnections().empty()) {
        CConnectionPropertiesDialog onCard(controller->GetConnections().back(), nullptr, nullptr);
        Pictures::WhileModal([&] { return onCard.DoModal(); },
                             [&](QWidget& shown) { pictures.Save(shown, "connection-properties-card"); },
                             MFCUtil::IDOK);
    }
    if (player) {
        // With no connector given the dialog is pictured as it looks for adding one; the next
        // dialog gets the player's first connector to edit.
        CConnectorDialog add(player, ConnectorFlag::Directions, nullptr, nullptr);
        Pictures::WhileModal([&] { return add.DoModal(); },
                             [&](QWidget& shown) { pictures.Save(shown, "connector-add"); }, MFCUtil::IDCANCEL);
        CConnectorDialog edit(player, ConnectorFlag::Directions, player->GetConnections().front(), nullptr);
        Pictures::WhileModal([&] { return edit.DoModal(); },
                             [&](QWidget& shown) { pictures.Save(shown, "connector-edit"); }, MFCUtil::IDCANCEL);
        CConnectorRenameDialog rename(player->GetConnections().front(), nullptr);
        Pictures::WhileModal([&] { return rename.DoModal(); },
                             [&](QWidget& shown) { pictures.Save(shown, "connector-rename"); }, MFCUtil::IDCANCEL);
    }
}

void ShowLists(Pictures& pictures, CProduct* controller)
{
    if (!controller)
        return;
    MFCUtil::CPropertySheetBase sheet(controller->GetDefaultName() + " Properties");
    // The page works on the controller's own connection list through a pointer, so the controller
    // must outlive the sheet.
    auto* page = new CConnectionsPage(&sheet, &controller->GetConnections());
    sheet.AddPage(page);
    Pictures::WhileModal([&] { return sheet.DoModal(); },
                         [&](QWidget& shown) { pictures.Save(shown, "connections-page"); }, MFCUtil::IDCANCEL);

    // The inputs alone, as the list's filter menu leaves them.
    CConnectionList inputs(&controller->GetConnections(), CConnectionList::MatchAll());
    // Filtering comes before the window is shown, so the picture holds the filtered list only.
    inputs.OnFilterCommand(CConnectionList::ID_OUTPUT);
    inputs.resize(560, 220);
    inputs.show();
    pictures.Save(inputs, "connection-list-inputs");

    CSourceConnectionsView guide(controller, nullptr);
    guide.resize(640, 260);
    // The page is entered before it is shown and grabbed, as it would be when a user turns to it.
    guide.OnEnter(1);
    guide.show();
    pictures.Save(guide, "wiring-guide-page");
}

// File > Print Preview of a main window whose pages include the controller's
// wiring guide.
void ShowPrintPreview(Pictures& pictures, CProduct* controller)
{
    if (!controller)
        return;
    // Each call makes a new printer that writes PDF, so the preview does not depend on a printer
    // being installed on the machine.
    MFCUtil::CPrintView::SetPrinterSource([] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        return printer;
    });
    {
        // The frame lives in a block of its own so that it is gone, with its pages, before the
        // printer source is taken away below.
        CMainFrame frame(*MFCUtil::CAppBase::GetApp(), [] { return nullptr; });
        frame.resize(1000, 700);
        frame.show();
        CProductConnectionList* guide = new CSourceConnectionsView(controller, &frame);
        frame.AddPage(guide);
        frame.SortPages();
        // Scripted before PreviewAll, because the preview is modal and would otherwise wait for a
        // user.
        ScriptPrintPreview(pictures, QStringLiteral("print-all-preview"));
        // Two cases are noted as missing: the frame's print view is of another class, or
        // PreviewAll answers false. The second test runs only when the cast gave a pointer.
        if (auto* printAll = dynamic_cast<CPrintAllView*>(&frame.GetPrintAll()); !printAll || !printAll->PreviewAll())
            pictures.NoteMissing(QStringLiteral("print-all-preview"));
        // If no preview came up, its script would still be waiting and would answer a later
        // dialog; this drops it.
        MFCUtil::CResponder::Instance().Reset();
    }
    // Takes the PDF source away again so that later galleries don't print through it.
    MFCUtil::CPrintView::SetPrinterSource(nullptr);
}

void ShowLegend(Pictures& pictures)
{
    QWidget page;
    auto* legend = new CLegendDialog(&page);
    // The dialog gets the address of the pointer, not just its value, so it can change it; hence
    // the null test before DestroyWindow.
    legend->CreateModeless(&legend);
    pictures.Save(*legend, "legend");
    if (legend)
        legend->DestroyWindow();
}

}  // namespace

void ShowConnections(Pictures& pictures)
{
    // Each picture answers its own dialog: nothing left over from elsewhere.
    MFCUtil::CResponder::Instance().Reset();
    // Catalogues, item types, data folder and root are set up before the first product is created,
    // since the products below are looked up and made from them.
    BuildCatalogues();
    CItemType::RegisterBuiltInTypes();
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    CItem::CreateRoot("Products");
    {
        CProduct* controller = CProduct::Create(ProductRoles::TavinV6(), false, false);
        // Without a controller, or with one that takes no cards, the cards are left out and the
        // rest goes on.
        if (CCardContainer* cards = controller ? controller->GetCardContainer() : nullptr) {
            cards->AddCard(CardRoles::SixDigitalOut(), 0);
            cards->AddCard(CardRoles::Analogue4(), 0);
            cards->AddCard(CardRoles::Digital51(), 0);
        }
        CProduct* player = CProduct::Create(CProductType::Find("CDP10"), false, false);
        CProduct* amplifier = CProduct::Create(ProductRoles::Velmar(), false, false);
        // The result is kept because the connection dialogs need this very link; the other links
        // only fill the lists and the guide.
        CConnection* playerOutput = player && controller ? LinkFirstFree(player, controller) : nullptr;
        if (controller && amplifier)
            LinkFirstFree(controller, amplifier);
        if (CProduct* tuner = CProduct::Create(ProductRoles::FmTuner(), false, false); tuner && controller)
            LinkFirstFree(tuner, controller);
        ShowDialogs(pictures, controller, player, playerOutput);
        ShowLists(pictures, controller);
        ShowLegend(pictures);
        ShowPrintPreview(pictures, controller);
        // Comes after the last picture, as the helpers use the products, and before the root and
        // the type registry go.
        DestroySystem();
    }
    CItem::DeleteRoot();
    CItemType::ClearRegistry();
    // Clears the folder so that later galleries don't read definitions from this one.
    DefinitionFiles::SetDataFolder({});
}

}  // namespace Gallery
