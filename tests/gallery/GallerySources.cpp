// The Sources page of a Hovan with a zone card: the key list, and the grid of
// a physical source (a CD player on the DVD key) and of a phantom one; the
// same page as a page of the main window, and its printout of every source.

#include "Gallery.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/ModelTest.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "model/system/Connection.h"
#include "ui/properties/ItemEditorFactory.h"
#include "ui/properties/LogicalConnectionsPage.h"
#include "ui/properties/LogicalConnectionsView.h"
#include "ui/properties/PexilList.h"
#include "ui/properties/SourcePropertyList.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/printing/PrintView.h"

#include <QApplication>
#include <QPrinter>
#include <QVBoxLayout>

#include <memory>

namespace Gallery {

namespace {

// Walks the outputs of source in order and tries each free audio output against the free inputs of
// product that have exactly the same kind. The first pair that really links ends the search. The
// caller gets the input end, because that is what SetInput needs, or null when no pair links.
CConnection* LinkAudio(CProduct& source, CProduct& product)
{
    for (CConnection* output : source.GetConnections())
        for (CConnection* input : product.GetConnections())
            if (output->IsOutput() && !output->IsConnected() && output->HasAudioKind() && input->IsInput() &&
                !input->IsConnected() && input->GetKind() == output->GetKind()) {
                // Success is read back from the output, so a pair that does not link is passed
                // over and the next input is tried.
                output->Connect(input, false);
                if (output->IsConnected())
                    return input;
            }
    return nullptr;
}

// Fills one entry of the source table. A null product makes a phantom source, one with a legend
// but no device behind it. The source items are updated last, after all three fields are set.
void UseKey(int key, const char* legend, CProduct* product)
{
    SystemSource& source = SystemSources()[key];
    source.used = true;
    source.legend = legend;
    source.product = product;
    CProduct::UpdateSourceItems(key, true);
}

}  // namespace

void ShowSources(Pictures& pictures)
{
    // The built-in types, the editors and the data folder are in place before the root item and
    // the products are made. The end of the function takes this down again, products first.
    BuildCatalogues();
    CItemType::RegisterBuiltInTypes();
    RegisterItemEditors();
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    CItem::CreateRoot("Products");
    GetSystemState().Reset();
    CProduct* hovan = CProduct::Create(ProductRoles::FirstHovanVariant(), false, false);
    CProduct* player = CProduct::Create(ProductRoles::Mavet1(), false, false);
    if (hovan && player) {
        // Every key first gets its standard name as legend, so the keys left unused also have one.
        // The UseKey calls below then overwrite the legends of keys 8, 1 and 3.
        for (int key = 0; key < kSourceKeyCount; ++key)
            SystemSources()[key].legend = CPexilList::GetKeyName(key);
        UseKey(8, "DVD", player);
        UseKey(1, "Radio", nullptr);
        UseKey(3, "TV", nullptr);
        // The key number here must be the one the player was put on above, 8, so that its audio
        // arrives under its own source. Without a link the pages are still pictured, just with no
        // input set.
        if (CConnection* input = LinkAudio(*player, *hovan))
            hovan->SetInput(8, ConnectionKind::AudioMask, input);

        {
            // The inner block destroys this page before the view of the main window is made over
            // the same product. No sheet holds the page, so OnSetActive is called by hand.
            CLogicalConnectionsPage page(nullptr, hovan);
            page.resize(620, 440);
            page.show();
            page.OnSetActive();
            CPexilList& keys = *page.GetKeyList();
            // The list is selected by row, not by key, so FindRow translates first. Key 8 has the
            // player and gives the physical grid; key 3 has a null product and gives the phantom
            // one.
            keys.SelectRow(keys.FindRow(8));
            QApplication::processEvents();
            pictures.Save(page, "sources-page-physical");
            keys.SelectRow(keys.FindRow(3));
            QApplication::processEvents();
            pictures.Save(page, "sources-page-phantom");
        }

        // As a page of the main window, in a wide window.
        QWidget window;
        window.resize(900, 520);
        // The window owns both the layout and the view, so neither is deleted here. They go with
        // the window at the end of this block, before DestroySystem runs.
        auto* layout = new QVBoxLayout(&window);
        auto* view = new CLogicalConnectionsView(hovan);
        view->setParent(&window);
        layout->addWidget(view);
        window.show();
        view->OnEnter(1);
        QApplication::processEvents();
        pictures.Save(window, "main-window-sources-page");
        // The preview gets a printer that writes PDF, so the picture does not depend on a printer
        // being installed. The source is set before the print command and cleared after it, so
        // later printouts do not inherit it.
        MFCUtil::CPrintView::SetPrinterSource([] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            return printer;
        });
        ScriptPrintPreview(pictures, "sources-print-preview");
        view->OnPrintCommand(MFCUtil::ID_FILE_PRINT_PREVIEW, MFCUtil::CN_COMMAND, nullptr, nullptr);
        MFCUtil::CPrintView::SetPrinterSource(nullptr);
    }
    // Stands outside the condition, so the global state is cleared even when one of the two
    // products could not be made.
    DestroySystem();
    GetSystemState().Reset();
    CItem::DeleteRoot();
    CItemType::ClearRegistry();
    DefinitionFiles::SetDataFolder({});
}

}  // namespace Gallery
