// The system diagram: empty, a controller with two sources and an amplifier,
// and a room full of loudspeakers around the listening position.

#include "Gallery.h"
#include "GalleryLinks.h"
#include "GalleryPages.h"

#include "catalogues/Catalogues.h"
#include "model/ModelTest.h"
#include "catalogues/Roles.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "ui/productspage/DiagramShell.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/WndCardContainer.h"
#include "ui/productspage/WndJumpers.h"
#include "ui/productspage/WndNovraSlots.h"
#include "ui/productspage/WndProduct.h"
#include "ui/productspage/WndSpeaker.h"
#include "model/system/CardInsertable.h"

namespace Gallery {

// Builds a product model and one diagram canvas, then takes turns between changing the system and
// saving a picture of what the canvas shows. The canvas is wrapped in a shell that is registered
// with the model before the first product exists; from then on product windows are looked up on
// the canvas, while loudspeaker windows are created by hand. DestroySystem separates the scenes,
// so each starts without the products of the one before. The catalogues, item types, data folder
// and root come first and are taken down last, after the canvas has gone.
void ShowDiagram(Pictures& pictures)
{
    BuildCatalogues();
    CItemType::RegisterBuiltInTypes();
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    CItem::CreateRoot("Products");
    {
        CProductCtrl canvas;
        canvas.resize(960, 600);
        CDiagramShell shell(canvas);
        // The model keeps the address of a local object from here on, so the registration has to
        // be withdrawn before this block ends.
        SetModelShell(&shell);
        canvas.show();
        pictures.Save(canvas, "diagram-empty");

        CProduct* controller = CProduct::Create(ProductRoles::KalvoV4(), false, false);
        CProduct* player = CProduct::Create(CProductType::Find("CDP10"), false, false);
        CProduct* tuner = CProduct::Create(ProductRoles::FmTuner(), false, false);
        CProduct* amplifier = CProduct::Create(ProductRoles::Velmar(), false, false);
        // A source or controller that was not created is left out of the links, and the picture is
        // still taken with the rest.
        for (CProduct* source : {player, tuner})
            if (source && controller)
                LinkFirstFree(source, controller);
        if (controller && amplifier)
            LinkFirstFree(controller, amplifier);
        canvas.AutoArrange();
        pictures.Save(canvas, "diagram-controller-sources-amplifier");
        SavePrintPreview(pictures, canvas, "diagram-print-preview");

        // Each position from 0 to 9 gets one loudspeaker, and a position where CreateAt gives none
        // is skipped. The windows are placed in one go after the subwoofer has its window too.
        const int positions[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        for (int position : positions)
            if (CSpeaker* speaker = CSpeaker::CreateAt(SpeakerRoles::GenericActive(), position))
                canvas.CreateProductWindow(*speaker)->show();
        if (CSpeaker* sub = CSpeaker::CreateAt(SpeakerRoles::GenericSubwoofer(), 0))
            canvas.CreateProductWindow(*sub)->show();
        canvas.PlaceSpeakerWindows();
        pictures.Save(canvas, "diagram-room-of-loudspeakers");
        // The cast gives null for a missing window as well as for one of another class; the
        // picture is then left out.
        if (auto* speaker = dynamic_cast<CWndSpeaker*>(canvas.GetProductWindow(SpeakerTable()[7][0])))
            pictures.SaveImage(speaker->grab().toImage(), "diagram-loudspeaker-window");

        DestroySystem();

        // The Hovan's window shows its cards section by section.
        if (CProduct* hovan = CProduct::Create(ProductRoles::Hovan(), false, false))
            if (auto* window = dynamic_cast<CWndHovan*>(canvas.GetProductWindow(hovan)))
                pictures.SaveImage(window->grab().toImage(), "diagram-hovan-window");
        DestroySystem();

        // A slotted controller with its cards, its slot picture and a card's jumpers.
        if (CProduct* tavin = CProduct::Create(ProductRoles::TavinV6(), false, false)) {
            if (CCardContainer* cards = tavin->GetCardContainer()) {
                cards->AddCard(CardRoles::SixDigitalOut(), 0);
                cards->AddCard(CardRoles::Jumper16(), 0);
                cards->AddCard(CardRoles::Jumper16(), 1);
                cards->AddCard(CardRoles::Analogue4(), 0);
                cards->AddCard(CardRoles::Digital51(), 0);
                // The window was there before the cards, so it is measured again now; AutoArrange
                // below then works with the new size.
                if (CWndProduct* window = canvas.GetProductWindow(tavin))
                    window->CalcSize();
            }
            canvas.AutoArrange();
            pictures.Save(canvas, "diagram-slotted-controller");
            if (auto* cards = dynamic_cast<CWndCardContainer*>(canvas.GetProductWindow(tavin)))
                pictures.SaveImage(cards->grab().toImage(), "diagram-card-container-window");
            if (auto* slotted = dynamic_cast<CCardInsertable*>(tavin->GetCardContainer())) {
                CWndNovraSlots picture(*slotted, CCardInsertable::kSlotCount);
                picture.resize(760, 240);
                picture.show();
                pictures.Save(picture, "card-slots");
            }
        }
        // These windows need only a card type, not a card in the system.
        for (const auto& [type, name] : {std::pair{CardRoles::Jumper16(), "card-jumpers-vertical"},
                                         std::pair{CardRoles::Analogue4(), "card-jumpers-horizontal"}}) {
            CWndJumpers jumpers(type, 5);
            jumpers.resize(240, 140);
            jumpers.show();
            pictures.Save(jumpers, name);
        }
        DestroySystem();
        // Withdrawn while the shell still exists: it is destroyed at the closing brace, before the
        // canvas, and a pointer kept longer would dangle.
        SetModelShell(nullptr);
    }
    // Runs after the block so that no canvas or shell outlives the root, then undoes the set-up in
    // reverse order.
    CItem::DeleteRoot();
    CItemType::ClearRegistry();
    DefinitionFiles::SetDataFolder({});
}

}  // namespace Gallery
