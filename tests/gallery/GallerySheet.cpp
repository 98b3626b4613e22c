// A product's properties sheet, page by page, for a slotted controller with
// cards and user types; a card's own sheet and the instance question; and a
// settings category as a page of the main window.

#include "Gallery.h"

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
#include "model/system/CardContainer.h"
#include "ui/properties/CardPage.h"
#include "ui/properties/CardPropertiesSheet.h"
#include "ui/properties/ListPropertiesView.h"
#include "ui/properties/ProductPropertiesSheet.h"
#include "uiframework/core/StandardIds.h"

#include <QApplication>
#include <QVBoxLayout>

#include <cstring>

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
                                 for (int index = 0; index < sheet.GetPageCount(); ++index) {
                                     sheet.SetActivePage(index);
                                     QApplication::processEvents();
                                     pictures.Save(shown, PictureName(sheet.GetPage(index)->GetTitle()));
                                     if (auto* cardPage = dynamic_cast<CCardPage*>(sheet.GetPage(index))) {
                                         cardPage->ShowGraphic(false);
                                         QApplication::processEvents();
                                         pictures.Save(shown, "sheet-cards-list");
                                         cardPage->ShowGraphic(true);
                                     }
                                 }
                             },
                             MFCUtil::IDOK);

        if (jumperCard) {
            CCardPropertiesSheet cardSheet(*jumperCard, nullptr);
            Pictures::WhileModal([&] { return cardSheet.DoModal(); },
                                 [&](QWidget& shown) {
                                     pictures.Save(shown, "card-sheet");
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
        }
    }
    DestroySystem();
    SetProductLink(nullptr);
    CItem::DeleteRoot();
    CItemType::ClearRegistry();
    DefinitionFiles::SetDataFolder({});
}

}  // namespace Gallery
