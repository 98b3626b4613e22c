// The Products page: the resource bar with each of its palettes beside the
// diagram as the system grows, the Details columns, and the drag cursors.

#include "Gallery.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "document/ConfigDoc.h"
#include "model/ModelTest.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/system/Connection.h"
#include "ui/productspage/DiagramShell.h"
#include "ui/productspage/Palettes.h"
#include "ui/productspage/ProductView.h"
#include "ui/productspage/ProductsPagePart.h"
#include "ui/productspage/ResourceBar.h"
#include "uiframework/app/AppBase.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace Gallery {

namespace {

// The page's shell: the palettes follow the system.
class PageShell : public CDiagramShell {
public:
    // Both the base and the member take the same part, which is held by reference, so the part
    // must outlive the shell.
    explicit PageShell(CProductsPagePart& part) : CDiagramShell(part.GetCanvas()), part(part) {}
    void UpdatePaletteTabs() override { part.UpdatePaletteTabs(); }
    bool HasMainWindow() const override { return true; }

private:
    CProductsPagePart& part;
};

// A null type creates nothing and gives a null product, which Link accepts, so a type that was not
// found leaves a gap in the diagram instead of stopping the gallery. The wiring pass runs in
// either case.
CProduct* Insert(CConfigDoc& document, const CProductType* type)
{
    CProduct* product = type ? CProduct::Create(type, false, true) : nullptr;
    document.AutoWire();
    return product;
}

// Makes at most one connection. It tries each free output of the first product that is not a comms
// one against the free, compatible inputs of the second, in list order. Connections already taken,
// for instance by the wiring pass in Insert, are passed over.
void Link(CProduct* from, CProduct* to)
{
    if (!from || !to)
        return;
    for (CConnection* output : from->GetConnections()) {
        if (!output->IsOutput() || output->IsComms() || output->IsConnected())
            continue;
        // A connection that is both input and output is left out here, so a two-way port is not
        // used up as a plain input.
        for (CConnection* input : to->GetConnections())
            if (input->IsInput() && !input->IsOutput() && !input->IsConnected() && output->IsCompatibleWith(input)) {
                // The success of Connect is read back from the connection itself. If it did not
                // take, the search goes on with the next input.
                output->Connect(input, false);
                if (output->IsConnectedTo(input))
                    return;
            }
    }
}

// The four drag cursors side by side over the diagram's background.
void SaveCursors(Pictures& pictures)
{
    QWidget strip;
    auto* row = new QHBoxLayout(&strip);
    // The application object is dereferenced at once, so it must exist before this is called.
    const MFCUtil::CAppBase& app = *MFCUtil::CAppBase::GetApp();
    const struct {
        int index;
        const char* name;
    } cursors[] = {{MFCUtil::CAppBase::CURSOR_20006, "allowed"},
                   {MFCUtil::CAppBase::CURSOR_20008, "refused"},
                   {MFCUtil::CAppBase::CURSOR_20005, "disconnect"},
                   {MFCUtil::CAppBase::CURSOR_20007, "add card"}};
    for (const auto& cursor : cursors) {
        auto* cell = new QWidget(&strip);
        auto* column = new QVBoxLayout(cell);
        auto* picture = new QLabel(cell);
        picture->setPixmap(app.GetCursor(cursor.index).pixmap());
        // A cursor smaller than 40 by 40 still gets a cell of that size.
        picture->setMinimumSize(40, 40);
        column->addWidget(picture, 0, Qt::AlignHCenter);
        column->addWidget(new QLabel(QString::fromLatin1(cursor.name), cell), 0, Qt::AlignHCenter);
        row->addWidget(cell);
    }
    strip.setAutoFillBackground(true);
    strip.show();
    pictures.Save(strip, QStringLiteral("products-drag-cursors"));
}

}  // namespace

// The catalogues, item types, data folder and root item are set up before any product is made, and
// the root, types and folder are taken down after the inner block has destroyed the document,
// shell and page.
void ShowProductsPage(Pictures& pictures)
{
    BuildCatalogues();
    CItemType::RegisterBuiltInTypes();
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    CItem::CreateRoot("Products");
    {
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        CProductsPagePart part(&host);
        CProductView& page = part.GetView();
        layout->addWidget(&page);
        PageShell shell(part);
        // The model keeps using this local shell until it is replaced, so it is set to null again
        // before the block ends.
        SetModelShell(&shell);
        CConfigDoc document;
        document.OnNewDocument();
        CResourceBar& bar = page.GetResourceBar();
        bar.SetDetails(false);
        host.resize(1100, 640);
        host.show();
        bar.UpdateTabs();
        // The window has just been shown and its tabs changed, so the waiting layout and paint
        // events are run before the picture is taken.
        QApplication::processEvents();
        pictures.Save(host, QStringLiteral("products-controllers"));

        CProduct* controller = Insert(document, ProductRoles::KalvoV4());
        CProduct* player = Insert(document, CProductType::Find("CDP10"));
        CProduct* tuner = Insert(document, ProductRoles::FmTuner());
        CProduct* amplifier = Insert(document, ProductRoles::Velmar());
        Link(player, controller);
        Link(tuner, controller);
        Link(controller, amplifier);
        part.GetCanvas().AutoArrange();
        // The first entry spells out the pair type so that the list's type can be deduced; the two
        // braced entries after it are converted to that type.
        for (const auto& [palette, name] :
             {std::pair<CProductPalette*, const char*>{&bar.GetSpeakerPalette(), "products-speakers"},
              {&bar.GetAmplifierPalette(), "products-amplifiers"},
              {&bar.GetSourcePalette(), "products-sources"}}) {
            bar.SelectPalette(palette);
            QApplication::processEvents();
            pictures.Save(host, QString::fromLatin1(name));
        }
        Insert(document, ProductRoles::KalvoV3());
        part.GetCanvas().AutoArrange();
        // The tabs are brought up to date after the insertion and before a card palette is
        // selected.
        bar.UpdateTabs();
        bar.SelectPalette(&bar.GetKalvoCardPalette());
        QApplication::processEvents();
        pictures.Save(host, QStringLiteral("products-kalvo-cards"));
        bar.SetDetails(true);
        bar.SelectPalette(&bar.GetSourcePalette());
        part.GetCanvas().AutoArrange();
        QApplication::processEvents();
        pictures.Save(host, QStringLiteral("products-sources-details"));
        bar.SetDetails(false);

        // The old system is emptied and destroyed before the new document starts, so the Tavin
        // stands alone. The product pointers from above must not be used after this.
        document.DeleteContents();
        DestroySystem();
        document.OnNewDocument();
        Insert(document, ProductRoles::TavinV6());
        bar.UpdateTabs();
        bar.SelectPalette(&bar.GetTavinCardPalette());
        QApplication::processEvents();
        pictures.Save(host, QStringLiteral("products-tavin-cards"));
        document.DeleteContents();
        DestroySystem();
        SetModelShell(nullptr);
    }
    SaveCursors(pictures);
    CItem::DeleteRoot();
    CItemType::ClearRegistry();
    DefinitionFiles::SetDataFolder({});
}

}  // namespace Gallery
