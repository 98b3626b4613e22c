// A product's properties sheet: the pages each kind of product gets, the
// category lists, the cards page with its card sheet and instance question,
// the types page over a product with user types, and the identification
// page's change of the key that selects a source.

#include "OperationFixture.h"

#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/SourceTable.h"
#include "model/products/SystemState.h"
#include "model/products/Typeable.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/WndNovraSlots.h"
#include "ui/productspage/connections/ConnectionList.h"
#include "ui/productspage/connections/ConnectionsPage.h"
#include "ui/properties/CardPage.h"
#include "ui/properties/CardPropertiesSheet.h"
#include "ui/properties/IdentificationPage.h"
#include "ui/properties/LabelEdit.h"
#include "ui/properties/ListPropertiesPage.h"
#include "ui/properties/LogicalConnectionsPage.h"
#include "ui/properties/ProductPropertiesSheet.h"
#include "ui/properties/ProductPropertyList.h"
#include "ui/properties/PropertyPagesRegistration.h"
#include "ui/properties/TypesPages.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/core/WindowUtil.h"
#include "uicheck/AccessibleWalk.h"
#include "uicheck/ActiveReader.h"
#include "uicheck/CellStates.h"
#include "uicheck/ListKeys.h"
#include "uicheck/WindowCheck.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace MFCUtil;

class ProductSheetTest : public OperationTest {
protected:
    void SetUp() override
    {
        OperationTest::SetUp();
        RegisterPropertyPages();
    }

    static std::vector<std::string> Titles(CPropertySheetBase& sheet)
    {
        std::vector<std::string> titles;
        for (int index = 0; index < sheet.GetPageCount(); ++index)
            titles.push_back(sheet.GetPage(index)->GetTitle());
        return titles;
    }
    // The categories a product's sheet shows: the visible top folders with a
    // visible item that is not a folder (the lists show no folders).
    static std::vector<std::string> Categories(CProduct& product)
    {
        std::vector<std::string> names;
        if (!product.GetRootItem() || !product.HasTypeFlag(0x1000))
            return names;
        for (CItem* folder = product.GetRootItem()->GetFirstChild(); folder; folder = folder->GetNextSibling()) {
            bool listed = false;
            for (CItem* child = folder->GetFirstChild(); child; child = child->GetNextSibling())
                listed = listed || (child->IsVisible() && !child->IsFolder());
            if (folder->IsFolder() && folder->IsVisible() && listed)
                names.push_back(folder->GetName());
        }
        return names;
    }
    // A right click on the list's row (-1: below the rows), as the user makes it.
    static void RightClick(CListCtrlBase& list, int row)
    {
        const QRect cell = row >= 0 ? list.GetCellRect(row, 0) : QRect(QPoint(4, list.viewport()->height() - 4), QSize());
        const QPoint local = row >= 0 ? cell.center() : cell.topLeft();
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, list.viewport()->mapToGlobal(local));
        QApplication::sendEvent(list.viewport(), &event);
    }
};

// --- the pages of the sheet ---

TEST_F(ProductSheetTest, EachKindOfProductGetsItsPages)
{
    struct Case {
        const CProductType* type;
        bool tunerPart;     // the sheet of the product's internal tuner, a sub-unit
        const char* first;  // the identification page's title, empty for none
        bool tuner;         // an internal tuner's page follows it
        bool cards;
        const char* types;  // "user", "factory" or ""
        bool connections;
    };
    // One product per type: the Falvo's tuner part is that of the Falvo made
    // for the row before.
    std::map<const CProductType*, CProduct*> made;
    made[ProductRoles::TavinV6()] = Make(ProductRoles::TavinV6());
    ASSERT_NE(made[ProductRoles::TavinV6()], nullptr);
    const Case cases[] = {
        {ProductRoles::TavinV6(), false, "Identification", false, true, "user", true},
        {ProductRoles::Falvo(), false, "Identification", true, false, "factory", true},
        {ProductRoles::Falvo(), true, "Internal Source", false, false, "", false},
        {ProductRoles::Mavet1(), false, "Identification", false, false, "", true},
        {ProductRoles::Cindro(), false, "", false, false, "", true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.type->GetCode()) + (each.tunerPart ? " tuner" : ""));
        CProduct*& product = made[each.type];
        if (!product)
            product = Make(each.type);
        ASSERT_NE(product, nullptr) << (operationPrompt.asked.empty() ? "" : operationPrompt.asked.back().text);
        CProduct* shown = each.tunerPart ? product->GetTunerProduct() : product;
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->IsSubUnit(), each.tunerPart);
        CProductPropertiesSheet sheet(*shown, nullptr);
        std::vector<std::string> expected;
        if (*each.first)
            expected.push_back(each.first);
        if (each.tuner)
            expected.push_back("Internal Tuner");
        for (const std::string& category : Categories(*shown))
            expected.push_back(category);
        if (each.cards)
            expected.push_back("Cards");
        if (shown->GetSourcesItem())
            expected.push_back("Sources");
        if (*each.types)
            expected.push_back("Types");
        if (each.connections)
            expected.push_back("Connections");
        EXPECT_EQ(Titles(sheet), expected);
        if (*each.types) {
            auto* typesPage = sheet.GetPage(static_cast<int>(expected.size()) - (each.connections ? 2 : 1));
            EXPECT_EQ(dynamic_cast<CTypesPage*>(typesPage) != nullptr, std::string(each.types) == "user");
            EXPECT_EQ(dynamic_cast<CFactoryTypesPage*>(typesPage) != nullptr, std::string(each.types) == "factory");
        }
        if (each.connections) {
            auto* connections = dynamic_cast<CConnectionsPage*>(sheet.GetPage(sheet.GetPageCount() - 1));
            ASSERT_NE(connections, nullptr);
            CResponder::Instance().ScriptDialog(IDOK, [&](QWidget*) {
                sheet.SetActivePage(connections);
                EXPECT_EQ(connections->GetList()->GetRowCount(), shown->GetConnections().GetCount());
            });
            sheet.DoModal();
        }
    }
}

TEST_F(ProductSheetTest, TheSheetOpensOnTheNamedPageAndHasOneCloseButton)
{
    CProduct* controller = Make(ProductRoles::TavinV6());
    ASSERT_NE(controller, nullptr);
    // Opened on "Cards", then on names that match no title: the page shown
    // last stays (a name differing in case matches nothing).
    const std::vector<std::string> categories = Categories(*controller);
    ASSERT_FALSE(categories.empty());
    struct Case {
        std::string name;
        std::string active;
    };
    const Case cases[] = {{"Cards", "Cards"}, {categories.back(), categories.back()}, {"cards", categories.back()},
                          {"No such page", categories.back()}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        CProductPropertiesSheet sheet(*controller, nullptr, each.name);
        std::string active;
        CResponder::Instance().ScriptDialog(IDOK, [&](QWidget*) {
            active = sheet.GetActivePage()->GetTitle();
            EXPECT_FALSE(GetDlgItem(&sheet, IDCANCEL)->isVisible());
            EXPECT_EQ(qobject_cast<QPushButton*>(GetDlgItem(&sheet, IDOK))->text(), "&Close");
        });
        EXPECT_EQ(sheet.DoModal(), IDOK);
        EXPECT_EQ(sheet.windowTitle().toStdString(), controller->GetDescription() + " Properties");
        EXPECT_EQ(active, each.active);
    }
}

// Products whose definitions make folders of folders visible (sources,
// presets): no tab is empty, no two tabs share a name, and the sheet opened
// "on Sources" (as the connection and the Products page ask) shows the
// sources themselves.
TEST_F(ProductSheetTest, EveryTabShowsSomethingAndSourcesIsTheSourcesPage)
{
    // Each system: its controller first.
    const std::vector<std::vector<const CProductType*>> systems{
        {ProductRoles::TavinV6()}, {ProductRoles::Hovan()}, {ProductRoles::Jultz(), ProductRoles::Cindro()}};
    for (const std::vector<const CProductType*>& system : systems) {
        DestroySystem();
        for (const CProductType* type : system) {
            CProduct* product = Make(type);
            ASSERT_NE(product, nullptr) << type->GetCode();
            SCOPED_TRACE(product->GetDefaultName().c_str());
            CProductPropertiesSheet sheet(*product, nullptr, "Sources");
            CResponder::Instance().ScriptDialog(IDOK, [&](QWidget*) {
                if (product->GetSourcesItem()) {
                    EXPECT_NE(dynamic_cast<CLogicalConnectionsPage*>(sheet.GetActivePage()), nullptr)
                        << sheet.GetActivePage()->GetTitle();
                }
                std::vector<std::string> titles;
                for (int index = 0; index < sheet.GetPageCount(); ++index) {
                    const std::string title = sheet.GetPage(index)->GetTitle();
                    EXPECT_EQ(std::count(titles.begin(), titles.end(), title), 0) << "two tabs " << title;
                    titles.push_back(title);
                    if (auto* category = dynamic_cast<CListPropertiesPage*>(sheet.GetPage(index))) {
                        sheet.SetActivePage(category);
                        EXPECT_GT(category->GetList()->GetRowCount(), 0) << "empty tab " << title;
                    }
                }
            });
            sheet.DoModal();
        }
    }
}

// However many pages a product has, every tab shows its whole label inside
// the sheet: no scroll arrows, no label cut short.
TEST_F(ProductSheetTest, EveryTabShowsItsWholeLabel)
{
    for (const CProductType* type : {ProductRoles::TavinV4(), ProductRoles::TavinV6(), ProductRoles::Hovan()}) {
        DestroySystem();
        CProduct* product = Make(type);
        ASSERT_NE(product, nullptr) << type->GetCode();
        SCOPED_TRACE(product->GetDefaultName().c_str());
        CProductPropertiesSheet sheet(*product, nullptr, {});
        CResponder::Instance().ScriptDialog(IDOK, [&](QWidget*) {
            const QTabBar* bar = sheet.findChild<QTabBar*>();
            ASSERT_NE(bar, nullptr);
            ASSERT_GT(bar->count(), 6);
            for (int tab = 0; tab < bar->count(); ++tab) {
                const QRect place = bar->tabRect(tab);
                EXPECT_TRUE(bar->rect().contains(place)) << bar->tabText(tab).toStdString();
                EXPECT_TRUE(sheet.rect().contains(QRect(bar->mapTo(&sheet, place.topLeft()), place.size())))
                    << bar->tabText(tab).toStdString();
                EXPECT_GE(place.width(), bar->fontMetrics().horizontalAdvance(bar->tabText(tab)))
                    << bar->tabText(tab).toStdString();
            }
            EXPECT_TRUE(UiCheck::LooksRight(sheet));
        });
        sheet.DoModal();
    }
}

// What a screen reader finds on every page of a controller's sheet: every
// visible control under a name, the lists' trees too, ticked rows as check
// boxes, and the cards in their slots described as the picture shows them;
// the keys come back to a list from each of its cells' editors.
TEST_F(ProductSheetTest, AScreenReaderFindsANameOnEveryControlOfEveryPage)
{
    CProduct* product = Make(ProductRoles::TavinV4());
    ASSERT_NE(product, nullptr);
    ASSERT_TRUE(product->GetCardContainer()->AddCard(CardRoles::MultiDigital40(), -1));
    CProductPropertiesSheet sheet(*product, nullptr, {});
    int walked = 0;
    int pages = -1;
    bool pictureSeen = false;
    CResponder::Instance().ScriptDialog(IDOK, [&](QWidget*) {
        pages = sheet.GetPageCount();
        for (int index = 0; index < sheet.GetPageCount(); ++index) {
            sheet.SetActivePage(index);
            QApplication::processEvents();
            SCOPED_TRACE(sheet.GetActivePage()->GetTitle());
            // The cards page as a picture, where the product has one.
            if (auto* cards = dynamic_cast<CCardPage*>(sheet.GetActivePage()))
                cards->ShowGraphic(true);
            UiCheck::AccessibleWalk walk(sheet);
            EXPECT_EQ(walk.unnamed, std::vector<std::string>{});
            EXPECT_EQ(walk.mouseOnly, std::vector<std::string>{});
            EXPECT_EQ(UiCheck::ListKeysFaults(*sheet.GetActivePage()), std::vector<std::string>{});
            ++walked;
            if (auto* picture = sheet.GetActivePage()->findChild<CWndNovraSlots*>(); picture && picture->isVisible()) {
                pictureSeen = true;
                QAccessibleInterface* described = QAccessible::queryAccessibleInterface(picture);
                ASSERT_NE(described, nullptr);
                EXPECT_FALSE(described->text(QAccessible::Name).isEmpty());
                EXPECT_NE(described->text(QAccessible::Description).indexOf(
                              MFCUtil::ToQString(CCard::GetCodeOf(product->GetCardContainer()->FindCard(
                                  CardRoles::MultiDigital40())))),
                          -1)
                    << described->text(QAccessible::Description).toStdString();
            }
        }
    });
    sheet.DoModal();
    EXPECT_EQ(walked, pages);
    EXPECT_TRUE(pictureSeen) << "the cards page's picture";
}

// A reader hears a cell as focused only in the list that holds the keys, and
// the cells of the pages not shown as invisible: page by page, each shown list
// takes the keys in turn while every list of the sheet, shown or hidden, is read.
TEST_F(ProductSheetTest, OnlyTheCurrentCellOfTheListWithTheKeysReadsFocused)
{
    CProduct* product = Make(ProductRoles::TavinV4());
    ASSERT_NE(product, nullptr);
    CProductPropertiesSheet sheet(*product, nullptr, {});
    int listsWithKeys = 0;
    CResponder::Instance().ScriptDialog(IDOK, [&](QWidget*) {
        sheet.activateWindow();
        for (int index = 0; index < sheet.GetPageCount(); ++index) {
            sheet.SetActivePage(index);
            QApplication::processEvents();
            SCOPED_TRACE(sheet.GetActivePage()->GetTitle());
            EXPECT_EQ(UiCheck::CellStateFaults(sheet), std::vector<std::string>{});
            for (QAbstractItemView* view : sheet.GetActivePage()->findChildren<QAbstractItemView*>()) {
                if (!view->isVisible() || view->model()->rowCount() == 0)
                    continue;
                if (!view->currentIndex().isValid())
                    view->selectionModel()->setCurrentIndex(view->model()->index(0, 0), QItemSelectionModel::NoUpdate);
                view->setFocus();
                QApplication::processEvents();
                if (QApplication::focusWidget() != view)
                    continue;
                ++listsWithKeys;
                EXPECT_EQ(UiCheck::CellStateFaults(sheet), std::vector<std::string>{});
            }
        }
    });
    sheet.DoModal();
    EXPECT_GT(listsWithKeys, 3);
}

// Ctrl+Tab goes round every page and the keys land in the page shown: on the
// way a reader hears no control outside it (the first button once was heard
// as the page going was hidden), nothing of the page coming before it shows,
// and where the keys are once.
TEST_F(ProductSheetTest, CtrlTabGoesRoundThePagesAndAReaderHearsOnlyThePageComing)
{
    UiCheck::ActiveReader reader;
    if (!reader.active)
        GTEST_SKIP() << "this platform has no accessibility";
    CProduct* product = Make(ProductRoles::TavinV4());
    ASSERT_NE(product, nullptr);
    CProductPropertiesSheet sheet(*product, nullptr, {});
    std::vector<std::string> heardElsewhere;
    int steps = 0;
    CResponder::Instance().ScriptDialog(IDOK, [&](QWidget*) {
        QApplication::setActiveWindow(&sheet);
        const int count = sheet.GetPageCount();
        ASSERT_GT(count, 2);
        for (int step = 0; step <= count; ++step, ++steps) {
            const int from = sheet.GetActiveIndex();
            FocusInside(sheet.GetActivePage());
            QWidget* keys = QApplication::focusWidget();
            ASSERT_NE(keys, nullptr);
            reader.focus.clear();
            reader.heard.clear();
            QTest::keyClick(keys, Qt::Key_Tab, Qt::ControlModifier);
            QApplication::processEvents();
            CPropertyPageBase* coming = sheet.GetActivePage();
            ASSERT_EQ(sheet.GetActiveIndex(), (from + 1) % count);
            for (const std::string& fault : reader.ArrivalFaults(0, reader.heard.size()))
                heardElsewhere.push_back(coming->GetTitle() + ": " + fault);
            for (const UiCheck::ActiveReader::Focus& heard : reader.focus) {
                auto* widget = qobject_cast<QWidget*>(heard.object.data());
                if (widget && (widget == coming || coming->isAncestorOf(widget)))
                    continue;
                QAccessibleInterface* node = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
                heardElsewhere.push_back(coming->GetTitle() + ": " + heard.what + " " +
                                         (node ? node->text(QAccessible::Name).toStdString() : std::string()));
            }
            QWidget* now = QApplication::focusWidget();
            EXPECT_TRUE(now && coming->isAncestorOf(now)) << coming->GetTitle() << " holds the keys";
        }
    });
    sheet.DoModal();
    EXPECT_GT(steps, 2);
    EXPECT_EQ(heardElsewhere, std::vector<std::string>{});
}

// --- category pages ---

TEST_F(ProductSheetTest, ACategoryPageListsItsFolderUnderItsSentence)
{
    CProduct* controller = Make(ProductRoles::TavinV6());
    ASSERT_NE(controller, nullptr);
    struct Case {
        const char* title;
        const char* word;
    };
    for (const Case& each : {Case{"Setup", "general"}, Case{"Orvane", "advanced"}, Case{"System", "system"}}) {
        CListPropertiesPage page(nullptr, controller, each.title, each.title);
        EXPECT_EQ(page.GetCategoryWord(), each.word);
        EXPECT_EQ(page.GetInfoSentence(), Util::String::Format("This page shows %s properties of the %s. Click a "
                                                               "property's value to modify it.",
                                                               each.word, controller->GetDefaultName().c_str()));
    }
    const std::vector<std::string> categories = Categories(*controller);
    ASSERT_FALSE(categories.empty());
    CListPropertiesPage page(nullptr, controller, categories.front(), categories.front().c_str());
    page.EnsureInitialised();
    CItem* folder = controller->GetRootItem()->Find(categories.front().c_str());
    EXPECT_EQ(page.GetList()->GetFolder(), folder);
    EXPECT_EQ(page.GetList()->GetSelectedRow(), 0);
}

TEST_F(ProductSheetTest, OneControllerAtATimeAndAWarningWhenNoneIsLeft)
{
    // Products whose "Controller" item makes them the IR controller.
    std::vector<CProduct*> holders;
    for (const CProductType* type : {ProductRoles::TavinV6(), ProductRoles::Falvo(), ProductRoles::Mavet1()}) {
        CProduct* product = Make(type);
        if (product && product->GetItem("Controller"))
            holders.push_back(product);
    }
    if (holders.size() < 2)
        GTEST_SKIP() << "the reference definitions give fewer than two products a Controller item";
    CProductPropertyList list(holders[0]);
    list.SetFolder(holders[0]->GetItem("Controller")->GetParent());
    int row = -1;
    for (int at = 0; at < list.GetRowCount(); ++at)
        if (list.GetItemObject(at)->GetName() == "Controller")
            row = at;
    ASSERT_GE(row, 0);
    holders[1]->GetItem("Controller")->SetValue(CProductPropertyList::CONTROLLER);
    EXPECT_TRUE(list.ValidateCellText(row, 1, "Controller"));
    for (std::size_t at = 1; at < holders.size(); ++at)
        EXPECT_EQ(holders[at]->GetItem("Controller")->GetValue(), CProductPropertyList::NOT_CONTROLLER);

    CResponder::Instance().Reset();
    CResponder::Instance().SetUnattended(true);
    EXPECT_TRUE(list.ValidateCellText(row, 1, "Not controller"));
    ASSERT_EQ(CResponder::Instance().Asked().size(), 1u);
    EXPECT_EQ(CResponder::Instance().Asked()[0].caption, "No Controller");
    holders[1]->GetItem("Controller")->SetValue(CProductPropertyList::AUTOMATIC);
    EXPECT_TRUE(list.ValidateCellText(row, 1, "Not controller"));
    EXPECT_EQ(CResponder::Instance().Asked().size(), 1u);  // another product still is one
}

}  // namespace
