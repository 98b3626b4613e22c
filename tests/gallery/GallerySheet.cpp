// A product's properties sheet, page by page, for a slotted controller with
// cards and user types, and each kind of page on its own; the sheet of a disc
// player without user types; a card's own sheet and the instance question;
// the legend of a source key; the settings of a source; and a settings
// category as a page of the main window.

#include "Gallery.h"
#include "GalleryPages.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/FakeLink.h"
#include "model/ModelTest.h"
#include "model/items/DefinitionFiles.h"
#include "model/items/Item.h"
#include "model/items/ItemType.h"
#include "model/products/Product.h"
#include "model/products/ProductLink.h"
#include "model/products/Typeable.h"
#include "model/system/Card.h"
#include "model/products/SystemState.h"
#include "model/system/CardContainer.h"
#include "model/system/Connection.h"
#include "ui/properties/CardPage.h"
#include "ui/properties/CardPropertiesSheet.h"
#include "ui/properties/IdentificationPage.h"
#include "ui/properties/ListPropertiesPage.h"
#include "ui/properties/ListPropertiesView.h"
#include "ui/properties/ProductPropertiesSheet.h"
#include "ui/properties/ProductPropertyList.h"
#include "ui/properties/ProductRenameDialog.h"
#include "ui/properties/SourcePropertyList.h"
#include "ui/properties/TypesPages.h"
#include "uiframework/core/StandardIds.h"

#include <QApplication>
#include <QVBoxLayout>

#include <cstring>
#include <set>

namespace Gallery {

namespace {

// The product's memory as the in-memory link answers it: a type directory
// with the user types named.
void StoreUserTypes(FakeLink& link, const CProductType* type, std::initializer_list<const char*> names, int inUse)
{
    link.identity = Util::ProductID(type->GetCode());
    link.areas[0] = Util::Buffer(0x100000);
    std::memset(link.areas[0].data(), 0xFF, link.areas[0].size());
    CTypeable layout(nullptr);
    int index = 0;
    for (const char* name : names)
        layout.SetTypeName(index++, name);
    layout.SetDealer("Hi-Fi Corner");
    layout.SetCustomer("J. Ambrose");
    layout.SetDescription("Lounge system, cinema and music in the main room");
    std::memcpy(link.areas[0].data() + CTypeable::GetDirectoryAddress(), layout.GetDirectory().data(),
                CTypeable::directorySize);
    link.areas[0][CTypeable::GetDirectoryAddress() + 8] = static_cast<unsigned char>(index);
    link.areas[2] = Util::Buffer(0x10000);
    link.areas[2][CTypeable::typeInUseOffset] = static_cast<unsigned char>(inUse);
}

QString PictureName(const Util::String& title)
{
    QString name = QString::fromStdString(title).toLower();
    name.replace(QLatin1Char(' '), QLatin1Char('-'));
    return QStringLiteral("sheet-") + name;
}

// The first shown window of each kind inside the shown page, on its own.
class PartPictures {
public:
    explicit PartPictures(Pictures& pictures) : pictures(pictures) {}

    template <class Part>
    void Save(QWidget& page, const char* name)
    {
        Part* part = dynamic_cast<Part*>(&page);
        if (!part)
            part = page.findChild<Part*>();
        if (part && part->isVisible() && saved.insert(name).second)
            pictures.Save(*part, name);
    }
    // Notes the kinds that no page showed.
    void NoteMissing(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            if (!saved.count(name))
                pictures.NoteMissing(name);
    }

private:
    Pictures& pictures;
    std::set<std::string> saved;
};

// Each kind of page and list of the sheet on its own, and with a prefix each
// page in the sheet; the expected kinds that no page showed are noted.
void SavePages(Pictures& pictures, CProductPropertiesSheet& sheet, QWidget& shown, const char* prefix,
               std::initializer_list<const char*> expected)
{
    PartPictures parts(pictures);
    for (int index = 0; index < sheet.GetPageCount(); ++index) {
        sheet.SetActivePage(index);
        QApplication::processEvents();
        QWidget& page = *sheet.GetPage(index);
        if (prefix)
            pictures.Save(shown, prefix + PictureName(sheet.GetPage(index)->GetTitle()));
        parts.Save<CTypeableIdentificationPage>(page, "identification-page-user-types");
        if (!dynamic_cast<CTypeableIdentificationPage*>(&page))
            parts.Save<CIdentificationPage>(page, "identification-page");
        parts.Save<CListPropertiesPage>(page, "list-properties-page");
        parts.Save<CProductPropertyList>(page, "product-property-list");
        parts.Save<CTypesPage>(page, "types-page");
        parts.Save<CTypesList>(page, "types-list");
        parts.Save<CFactoryTypesPage>(page, "factory-types-page");
        if (auto* cardPage = dynamic_cast<CCardPage*>(&page)) {
            cardPage->ShowGraphic(false);
            QApplication::processEvents();
            pictures.Save(shown, "sheet-cards-list");
            parts.Save<CCardList>(page, "card-list");
            cardPage->ShowGraphic(true);
        }
    }
    parts.NoteMissing(expected);
}

}  // namespace

void ShowProductSheet(Pictures& pictures)
{
    BuildCatalogues();
    CItemType::RegisterBuiltInTypes();
    DefinitionFiles::SetDataFolder(ORVANE_OVL_FOLDER);
    CItem::CreateRoot("Products");
    FakeLink link;
    StoreUserTypes(link, ProductRoles::TavinV6(), {"Cinema", "Music", "Party"}, 7);
    SetProductLink(&link);
    if (CProduct* tavin = CProduct::Create(ProductRoles::TavinV6(), false, false)) {
        CCardContainer* cards = tavin->GetCardContainer();
        CCard* jumperCard = nullptr;
        if (cards) {
            cards->AddCard(CardRoles::SixDigitalOut(), 0);
            cards->AddCard(CardRoles::Jumper16(), 0, &jumperCard);
            cards->AddCard(CardRoles::Analogue4(), 0);
        }
        if (auto* typeable = dynamic_cast<CTypeable*>(tavin))
            typeable->ReadTypeDirectory(nullptr, nullptr);
        if (CItem* serial = tavin->GetItem("Serial number"))
            serial->SetText("04711852");

        CProductPropertiesSheet sheet(*tavin, nullptr);
        Pictures::WhileModal([&] { return sheet.DoModal(); },
                             [&](QWidget& shown) {
                                 shown.resize(620, 520);
                                 SavePages(pictures, sheet, shown, "",
                                           {"identification-page-user-types", "list-properties-page",
                                            "product-property-list", "types-page", "types-list", "card-list"});
                             },
                             MFCUtil::IDOK);

        // The pages of a product without user types: a disc player on the
        // first key of the system remote and a Falvo with its factory types;
        // the key's legend and the source's settings in the controller.
        CProduct* player = CProduct::Create(ProductRoles::Mavet1(), false, false);
        if (CProduct* falvo = CProduct::Create(ProductRoles::Falvo(), false, false)) {
            CProductPropertiesSheet falvoSheet(*falvo, nullptr);
            Pictures::WhileModal([&] { return falvoSheet.DoModal(); },
                                 [&](QWidget& shown) {
                                     shown.resize(620, 520);
                                     SavePages(pictures, falvoSheet, shown, nullptr, {"factory-types-page"});
                                 },
                                 MFCUtil::IDOK);
        }
        if (player) {
            SystemSources()[0] = {true, "CD", player};
            CProduct::UpdateSourceItems(0, true);
            CProductPropertiesSheet playerSheet(*player, nullptr);
            Pictures::WhileModal([&] { return playerSheet.DoModal(); },
                                 [&](QWidget& shown) {
                                     shown.resize(620, 520);
                                     SavePages(pictures, playerSheet, shown, nullptr, {"identification-page"});
                                 },
                                 MFCUtil::IDOK);
            CProductRenameDialog legend(0, nullptr);
            Pictures::WhileModal([&] { return legend.DoModal(); },
                                 [&](QWidget& shown) { pictures.Save(shown, "rename-source"); }, MFCUtil::IDCANCEL);
            CSourcePropertyList settings(*tavin);
            settings.setWindowTitle(QStringLiteral("Sources"));
            settings.resize(480, 420);
            settings.show();
            settings.BuildInputChoices();
            settings.SetKey(0);
            QApplication::processEvents();
            pictures.Save(settings, "source-property-list");
            SystemSources()[0] = {};
        }

        if (jumperCard) {
            CCardPropertiesSheet cardSheet(*jumperCard, nullptr);
            Pictures::WhileModal([&] { return cardSheet.DoModal(); },
                                 [&](QWidget& shown) {
                                     pictures.Save(shown, "card-sheet");
                                     if (auto* general = dynamic_cast<CCardPropertiesPage*>(cardSheet.GetPage(0)))
                                         pictures.Save(*general, "card-properties-page");
                                     else
                                         pictures.NoteMissing("card-properties-page");
                                     cardSheet.SetActivePage(1);
                                     QApplication::processEvents();
                                     pictures.Save(shown, "card-sheet-connections");
                                 },
                                 MFCUtil::IDCANCEL);
            CChooseCardInstance choose(*cards, *CardRoles::Jumper16(), nullptr);
            Pictures::WhileModal([&] { return choose.DoModal(); },
                                 [&](QWidget& shown) { pictures.Save(shown, "choose-card-instance"); },
                                 MFCUtil::IDCANCEL);
        }

        // A category as a page of the main window: the list alone, no wider
        // than a sheet's page however wide the window is.
        if (CItem* root = tavin->GetRootItem(); root && root->GetFirstChild()) {
            QWidget window;
            window.resize(820, 420);
            auto* layout = new QVBoxLayout(&window);
            auto* view = new CListPropertiesView(tavin, root->GetFirstChild()->GetName());
            view->setParent(&window);
            layout->addWidget(view);
            window.show();
            view->OnEnter(1);
            QApplication::processEvents();
            pictures.Save(window, "main-window-category-page");
            // The page as a window of the main window holds it, without a sheet.
            CAnyView<CListPropertiesPage>& page = *view;
            pictures.Save(page, "any-view-category-page");
            // Its printout: the category's list under the page header.
            SavePrintPreview(pictures, *view, "category-page-preview");
        }
    }
    DestroySystem();
    SetProductLink(nullptr);
    CItem::DeleteRoot();
    CItemType::ClearRegistry();
    DefinitionFiles::SetDataFolder({});
}

}  // namespace Gallery
