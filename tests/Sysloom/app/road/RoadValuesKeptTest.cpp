// Values the user set on the pages stay as they were set: every value of a
// product's category lists and of its sources grid is stepped as a user steps
// it (the row selected, Space); then a product is inserted, a link drawn by
// hand and a product deleted. Each value set holds what it was given, or its
// page shows it as one the program works out: its cell greyed, its tip saying
// what the program sets it from.

#include "RoadEarlierDocuments.h"
#include "RoadSteps.h"

#include "app/AppCommands.h"
#include "app/AppDocument.h"
#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "catalogues/Roles.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "ui/productspage/Palettes.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/ProductsPagePart.h"
#include "ui/productspage/ResourceBar.h"
#include "ui/productspage/WndProduct.h"
#include "ui/editors/SpeakerPropertiesSheet.h"
#include "ui/editors/SpeakerPropertyList.h"
#include "ui/productspage/insert/InsertSpeakerDialog.h"
#include "ui/productspage/wizard/ConnectSheet.h"
#include "ui/properties/ItemEditors.h"
#include "ui/properties/ListPropertiesPage.h"
#include "ui/properties/ProductPropertiesSheet.h"
#include "ui/properties/ListPropertiesView.h"
#include "ui/properties/LogicalConnectionsPage.h"
#include "ui/properties/LogicalConnectionsView.h"
#include "ui/properties/PexilList.h"
#include "ui/properties/ProductPropertyList.h"
#include "ui/properties/SourcePropertyList.h"
#include "uiframework/app/Commands.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/lists/CellEdit.h"

#include "support/TestFiles.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <functional>
#include <optional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace Road {
namespace {

// Every item of the system by its path.
std::map<std::string, CItem*> ItemsByPath()
{
    std::map<std::string, CItem*> items;
    for (CItem* item = CItem::GetRoot(); item; item = item->Next())
        items[item->GetPath().c_str()] = item;
    return items;
}

class RoadValuesKept : public RoadSteps {
protected:
    void SetUp() override
    {
        RoadSteps::SetUp();
        AcceptInsertionDialogs();
        OnDialog<CInsertDSPStyleChoiceDialog>([](QWidget& shown) { ClickId(shown, MFCUtil::IDOK); });
        FinishWizardsEarly();
        OnMessage("Fetch from Product", MFCUtil::IDNO);
    }

    // Drags the row of the product with the code from the palette that holds
    // it beside the system.
    void Drop(const char* code, int x, int y)
    {
        if (Frame().GetCurrentPage() != &ProductsPart().GetPage())
            GoToPage([this](CPropertyPageInfo& page) { return &page == &ProductsPart().GetPage(); });
        const CProductType* type = CProductType::Find(code);
        for (CProductPalette* palette :
             {static_cast<CProductPalette*>(&Bar().GetControllerPalette()), static_cast<CProductPalette*>(&Bar().GetSourcePalette()),
              static_cast<CProductPalette*>(&Bar().GetAmplifierPalette()), static_cast<CProductPalette*>(&Bar().GetOtherPalette())}) {
            palette->Refresh();
            if (const int row = FindRow(*palette, type); row >= 0) {
                const Diagram::Box equipment = Canvas().GetEquipmentRect();
                DragRow(*palette, row, QPoint(equipment.left + x, equipment.top + y));
                return;
            }
        }
        ADD_FAILURE() << code << " is on no palette";
    }

    void Select(CPropertyList& list, int row)
    {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.GetCellRect(row, 0).center());
        QApplication::processEvents();
    }

    // Each editable value of the list stepped once with Space.
    void StepEachValue(CPropertyList& list)
    {
        for (int row = 0; row < list.GetRowCount(); ++row) {
            CItem* item = list.GetCellItem(row, list.GetValueColumn());
            if (!item || !list.CanEditCell(row, list.GetValueColumn()))
                continue;
            const std::string path = item->GetPath().c_str();
            Select(list, row);
            QTest::keyClick(list.viewport(), Qt::Key_Space);
            QApplication::processEvents();
            if (CItem* now = ItemsByPath()[path])
                set[path] = now->GetText().c_str();
        }
    }

    // Every value of the product's category pages and sources grid set.
    void SetEveryValue(CProduct& product)
    {
        if (!MFCUtil::CCommands::Instance().Action(AppCommand::PropertyPages)->isChecked())
            ClickMenu("ViewMenu", "Propert&y Pages");
        for (CPropertyPageInfo* page : std::vector<CPropertyPageInfo*>(Frame().GetPages())) {
            auto* view = dynamic_cast<CListPropertiesView*>(page);
            if (!view || view->GetOwner() != &product || !view->IsAvailable())
                continue;
            GoTo<CListPropertiesView>([view](CListPropertiesView& each) { return &each == view; });
            if (auto* list = view->findChild<CPropertyList*>())
                StepEachValue(*list);
            Idle();
        }
        const auto sources = [&product](CLogicalConnectionsView& view) { return view.GetOwner() == &product; };
        const std::vector<CPropertyPageInfo*>& pages = Frame().GetPages();
        if (std::none_of(pages.begin(), pages.end(), [&](CPropertyPageInfo* page) {
                auto* view = dynamic_cast<CLogicalConnectionsView*>(page);
                return view && sources(*view) && view->IsAvailable();
            }))
            return;
        auto& view = GoTo<CLogicalConnectionsView>(sources);
        CPexilList& keys = *view.GetKeyList();
        CSourcePropertyList& grid = *view.GetGrid();
        for (int key = 0; key < keys.GetRowCount(); ++key) {
            QTest::mouseClick(keys.viewport(), Qt::LeftButton, {}, keys.GetCellRect(key, 0).center());
            QApplication::processEvents();
            StepEachValue(grid);
        }
        Idle();
    }

    // The values set that moved while their cells stay editable.
    std::vector<std::string> MovedValues()
    {
        Idle();
        std::map<std::string, CItem*> items = ItemsByPath();
        std::vector<std::string> moved;
        for (const auto& [path, text] : set) {
            CItem* item = items[path];
            if (!item || item->GetText().c_str() == text || !item->IsVisible() || !item->IsWritable())
                continue;
            moved.push_back(path + ": " + text + " -> " + item->GetText().c_str());
        }
        return moved;
    }

    CProduct* Find(const char* code)
    {
        for (CProduct* product : SystemProducts())
            if (std::string(product->GetProductType()->GetCode()) == code)
                return product;
        return nullptr;
    }

    // Deletes the product from its window's menu, as a user does.
    void Delete(CProduct& product)
    {
        GoToPage([this](CPropertyPageInfo& page) { return &page == &ProductsPart().GetPage(); });
        QWidget* window = Canvas().GetProductWindow(&product);
        ASSERT_NE(window, nullptr);
        Road::ChooseFromMenu(*window, window->rect().center(), QStringLiteral("&Delete"));
        Idle();
    }

    // A product's connectors, those of its cards too.
    static std::vector<CConnection*> Connectors(CProduct& product)
    {
        std::vector<CConnection*> all(product.GetConnections().begin(), product.GetConnections().end());
        if (CCardContainer* cards = product.GetCardContainer())
            for (const CCardContainer::CardInfo& info : cards->GetCards())
                all.insert(all.end(), info.card->GetConnections().begin(), info.card->GetConnections().end());
        return all;
    }

    // Whether a drop on the connector reaches it: a window dropped beside
    // another may cover part of it, by how much depends on the fonts.
    bool Uncovered(const CConnection* connector)
    {
        CWndProduct* window = Canvas().GetProductWindow(connector->GetProduct());
        if (!window || !window->isVisible())
            return false;
        const QPoint centre = window->GetConnectorRect(connector).center();
        return Canvas().ProductWindowFromPoint(window->mapTo(&Canvas(), centre)) == window &&
               window->ConnectorFromPoint(centre.x(), centre.y()) == connector;
    }

    // A link drawn by hand from a free output of a source to the first free
    // connector of another product, not an amplifier, that takes it; failing
    // that, from a free output of the controller to a free input anywhere.
    // Only connectors no other window covers are dragged from and onto.
    void LinkByHand()
    {
        GoToPage([this](CPropertyPageInfo& page) { return &page == &ProductsPart().GetPage(); });
        const std::vector<CProduct*> products(SystemProducts().begin(), SystemProducts().end());
        CProduct* controller = products.front();
        const auto link = [&](const std::function<bool(CProduct&)>& from, const std::function<bool(CProduct&)>& to) {
            for (CProduct* product : products) {
                if (product->IsSpeaker() || !from(*product))
                    continue;
                for (CConnection* own : Connectors(*product)) {
                    if (own->IsConnected() || own->IsComms() || !own->IsOutput() || !Uncovered(own))
                        continue;
                    for (CProduct* other : products) {
                        if (other == product || other->IsSpeaker() || !to(*other))
                            continue;
                        for (CConnection* peer : Connectors(*other))
                            if (!peer->IsConnected() && !peer->IsComms() && own->IsCompatibleWith(peer) &&
                                Uncovered(peer)) {
                                DragConnector(own, peer);
                                Idle();
                                EXPECT_TRUE(own->IsConnectedTo(peer)) << ::testing::PrintToString(TakeAsked());
                                return true;
                            }
                    }
                }
            }
            return false;
        };
        const auto notAmplifier = [](CProduct& product) { return !product.IsAmplifier(); };
        if (!link(notAmplifier, notAmplifier) &&
            !link([controller](CProduct& product) { return &product == controller; }, [](CProduct&) { return true; }))
            ADD_FAILURE() << "no two free connectors take a link";
    }

    // The row of the list that shows the item of the path (below the
    // product's root); nullopt when the list does not hold it.
    static std::optional<int> RowOf(CPropertyList& list, CProduct& product, const std::string& path)
    {
        const std::string wanted = std::string(product.GetRootItem()->GetPath().c_str()) + "\\" + path;
        for (int row = 0; row < list.GetRowCount(); ++row)
            if (CItem* item = list.GetCellItem(row, list.GetValueColumn()); item && item->GetPath().c_str() == wanted)
                return row;
        return std::nullopt;
    }

    // How the list shows the item of the path: empty when its cell is greyed
    // and its tip says what the program sets it from; nullopt when the list
    // does not hold it.
    static std::optional<std::string> NotShownDerived(CPropertyList& list, CProduct& product, const std::string& path)
    {
        const std::optional<int> row = RowOf(list, product, path);
        if (!row)
            return std::nullopt;
        const int column = list.GetValueColumn();
        if (list.CanEditCell(*row, column) || !list.IsCellDisabled(*row, column))
            return path + " can be edited";
        Util::String tip;
        list.GetHelpText(list.viewport()->mapTo(&list, list.GetCellRect(*row, column).center()), tip);
        const CItem* item = list.GetCellItem(*row, column);
        if (item->GetDerivedFrom().empty() || tip.find(item->GetDerivedFrom()) == Util::String::npos)
            return path + " tip: " + tip.c_str();
        return std::string();
    }

    // How the product's category page shows the item of the path.
    std::string NotShownDerived(CProduct& product, const std::string& path)
    {
        for (CPropertyPageInfo* page : std::vector<CPropertyPageInfo*>(Frame().GetPages())) {
            auto* view = dynamic_cast<CListPropertiesView*>(page);
            if (!view || view->GetOwner() != &product || !view->IsAvailable())
                continue;
            GoTo<CListPropertiesView>([view](CListPropertiesView& each) { return &each == view; });
            if (auto* list = view->findChild<CPropertyList*>())
                if (std::optional<std::string> how = NotShownDerived(*list, product, path))
                    return *how;
        }
        return path + " is on no page";
    }

    // What the product's properties sheet, opened from its window's menu as
    // a user opens it, shows of the items of the paths: the value text of
    // each, and each that is not shown as one the program works out
    // (NotShownDerived) or is on none of its pages.
    struct SheetShows {
        std::map<std::string, std::string> values;
        std::vector<std::string> notDerived;
    };
    SheetShows ShownInTheSheet(CProduct& product, const std::vector<std::string>& paths)
    {
        SheetShows shows;
        OpenThePropertiesSheet(product, [&](CProductPropertyList& list) {
            for (const std::string& path : paths)
                if (const std::optional<int> row = RowOf(list, product, path)) {
                    shows.values[path] = list.GetCellText(*row, list.GetValueColumn()).c_str();
                    if (const std::string how = NotShownDerived(list, product, path).value_or(""); !how.empty())
                        shows.notDerived.push_back(how);
                }
        });
        for (const std::string& path : paths)
            if (!shows.values.count(path))
                shows.notDerived.push_back(path + " is on no page of the sheet");
        return shows;
    }

    // The product's properties sheet opened from its window's menu, as a
    // user opens it: each of its list pages shown in turn, then closed.
    void OpenThePropertiesSheet(CProduct& product, const std::function<void(CProductPropertyList&)>& onEachList)
    {
        OnDialog<CProductPropertiesSheet>([&](CProductPropertiesSheet& sheet) {
            for (int index = 0; index < sheet.GetPageCount(); ++index) {
                auto* page = dynamic_cast<CListPropertiesPage*>(sheet.GetPage(index));
                if (!page)
                    continue;
                sheet.SetActivePage(index);
                QApplication::processEvents();
                onEachList(*page->GetList());
            }
            ClickId(sheet, MFCUtil::IDOK);
        }, true);
        GoToPage([this](CPropertyPageInfo& page) { return &page == &ProductsPart().GetPage(); });
        QWidget* window = Canvas().GetProductWindow(&product);
        ASSERT_NE(window, nullptr);
        Road::ChooseFromMenu(*window, window->rect().center(), QStringLiteral("P&roperties"));
        Idle();
    }

    // Space on each row of the product's properties sheet that shows an item
    // of the paths, as a user steps a value; the sheet then closed with OK.
    void StepInTheSheet(CProduct& product, const std::vector<std::string>& paths)
    {
        OpenThePropertiesSheet(product, [&](CProductPropertyList& list) {
            for (const std::string& path : paths)
                if (const std::optional<int> row = RowOf(list, product, path)) {
                    Select(list, *row);
                    QTest::keyClick(list.viewport(), Qt::Key_Space);
                    QApplication::processEvents();
                }
        });
    }

    std::vector<std::string> NotShownDerived(CProduct& product, const std::vector<std::string>& paths)
    {
        std::vector<std::string> wrong;
        for (const std::string& path : paths)
            if (std::string how = NotShownDerived(product, path); !how.empty())
                wrong.push_back(how);
        return wrong;
    }

    // The system made, every value of its products set, then an insertion,
    // a link by hand and a deletion.
    void Walk(const std::function<void()>& build, const char* inserted, const char* deleted,
              const std::vector<std::string>& derived)
    {
        Start();
        build();
        ASSERT_FALSE(HasFatalFailure());
        Idle();
        for (CProduct* product : std::vector<CProduct*>(SystemProducts()))
            if (!product->IsSpeaker())
                SetEveryValue(*product);
        EXPECT_EQ(MovedValues(), std::vector<std::string>{}) << "after the pages";
        Drop(inserted, 40, 300);
        ASSERT_NE(Find(inserted), nullptr) << ::testing::PrintToString(TakeAsked());
        EXPECT_EQ(MovedValues(), std::vector<std::string>{}) << "after an insertion";
        LinkByHand();
        // A link from a Falvo-class source says what it is wired for: its
        // application follows the link, as linking it sets it.
        std::vector<std::string> moved = MovedValues();
        std::erase_if(moved, [](const std::string& line) { return line.find("\\Audio\\Application:") != std::string::npos; });
        EXPECT_EQ(moved, std::vector<std::string>{}) << "after a link by hand";
        Delete(*Find(deleted));
        ASSERT_EQ(Find(deleted), nullptr) << ::testing::PrintToString(TakeAsked());
        EXPECT_EQ(MovedValues(), std::vector<std::string>{}) << "after a deletion";
        EXPECT_EQ(NotShownDerived(*SystemProducts().front(), derived), std::vector<std::string>{});
    }

    // The loudspeakers placed, main ones and subwoofers by position.
    static std::vector<std::string> Placed()
    {
        std::vector<std::string> where;
        ForEachSpeaker([&where](CSpeaker& speaker) {
            where.push_back((speaker.IsSubwoofer() ? "sub " : "main ") + std::to_string(speaker.GetPosition()));
        });
        std::sort(where.begin(), where.end());
        return where;
    }

    // File > Save As into the sandbox; the bytes saved.
    std::string SaveAs(const char* name)
    {
        const std::filesystem::path file = sandbox / name;
        AnswerFileName(file);
        ClickMenu("FileMenu", "Save &As...");
        Idle();
        return TestSupport::ReadFile(file);
    }
    static long SavedSpeakers(const std::string& bytes)
    {
        const std::regex speaker("<speaker ");
        return std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), speaker), std::sregex_iterator());
    }
    // The value a save wrote for the item of the path (its own name).
    static std::string SavedValue(const std::string& bytes, const std::string& path)
    {
        const std::string name = path.substr(path.rfind('\\') + 1);
        std::smatch found;
        return std::regex_search(bytes, found, std::regex("<item name=\"" + name + "\">\\s*(-?\\d+)")) ? found[1].str()
                                                                                                  : std::string();
    }

    // The loudspeaker's Properties window, opened from its menu on the
    // diagram; the fill acts on its page, then Close.
    void InSpeakerProperties(CSpeaker& speaker, const std::function<void(CSpeakerPropertiesPage&)>& fill)
    {
        bool opened = false;
        OnDialog<CSpeakerPropertiesSheet>([&](CSpeakerPropertiesSheet& sheet) {
            opened = true;
            fill(*sheet.GetSpeakerPage());
            ClickId(sheet, MFCUtil::IDOK);
        }, true);
        GoToPage([this](CPropertyPageInfo& page) { return &page == &ProductsPart().GetPage(); });
        QWidget* window = Canvas().GetProductWindow(&speaker);
        ASSERT_NE(window, nullptr);
        Road::ChooseFromMenu(*window, window->rect().center(), QStringLiteral("P&roperties"));
        Idle();
        EXPECT_TRUE(opened);
    }

    std::map<std::string, std::string> set;  // item path -> text given
};


TEST_F(RoadValuesKept, AMirtaWithADiscPlayerAndAFrontPair)
{
    Walk([&] {
        Drop("9MR30", 300, 40);
        Drop("CDP10", 40, 420);
        InsertFrontPair();
    }, "CRN5", "CDP10", {"Setup\\Metric measurement", "Setup\\Analogue output", "Setup\\Tessaro"});
}

TEST_F(RoadValuesKept, AJultzWithAnIstrel)
{
    Walk([&] {
        Drop("JLT11", 300, 40);
        Drop("IST40", 40, 420);
    }, "CRN5", "IST40", {});
}

TEST_F(RoadValuesKept, AKalvoWithADiscPlayerAndAFrontPair)
{
    Walk([&] {
        Drop("9KL40", 300, 40);
        Drop("CDP10", 40, 420);
        InsertSpeakers(kFrontPair, QStringLiteral("Brenna"));
    }, "CRN5", "CRN5", {"Setup\\Metric measurement"});
}

TEST_F(RoadValuesKept, ATavinWithADiscPlayerAndAFrontPair)
{
    // The digital theatre's cards give the amplifier its outputs.
    Walk([&] {
        PlaceControllerAndPlayer();
        InsertFrontPair();
    }, "CRN5", "CDP10", {"Setup\\Metric measurement", "Outputs\\Aspect", "Outputs\\Rears small"});
}

TEST_F(RoadValuesKept, AHovanWithADiscPlayerAndAFrontPair)
{
    Walk([&] {
        Drop("H2VN22", 300, 40);
        Drop("CDP10", 40, 420);
        InsertFrontPair();
    }, "CRN5", "CDP10", {"Setup\\Metric measurement", "Outputs\\Aspect", "Outputs\\Sides small"});
}

// A Falvo's loudspeakers are placed by hand, as any controller's: the
// Loudspeakers palette offers them, and Insert > Speaker places the front
// pair, the centre and the rear pair. Its Outputs rows are then the
// program's: the properties sheet shows each greyed, its tip saying so, and
// Space there changes neither the rows nor the loudspeakers; a save writes the
// rows as shown with the loudspeakers, and the file opened again shows both
// unmarked.
TEST_F(RoadValuesKept, AFalvosOutputsFollowTheLoudspeakersPlacedByHand)
{
    const std::vector<std::string> groups = {"Outputs\\Left/Right", "Outputs\\Centre", "Outputs\\Subwoofer",
                                             "Outputs\\Surround"};
    const auto falvo = [this]() -> CProduct& { return *Find("FLS30"); };
    Start();
    Drop("FLS30", 300, 40);
    Idle();
    ASSERT_EQ(CountSpeakers(), 0);
    CSpeakerPalette& palette = Bar().GetSpeakerPalette();
    palette.Refresh();
    EXPECT_GT(palette.GetRowCount(), 0) << palette.GetEmptyText().c_str();
    constexpr int centre = 2192, rearPair = 2199;
    for (const int place : {kFrontPair, centre, rearPair})
        InsertSpeakers(place, QStringLiteral("Analogue [active]"));
    Idle();
    const std::vector<std::string> all = {"main 0", "main 1", "main 3", "main 5", "main 7"};
    ASSERT_EQ(Placed(), all) << ::testing::PrintToString(TakeAsked());

    const SheetShows shown = ShownInTheSheet(falvo(), groups);
    EXPECT_EQ(shown.notDerived, std::vector<std::string>{});
    // Analogue and small: 3; no subwoofer: 0.
    const std::map<std::string, std::string> written = {{"Outputs\\Left/Right", "3"}, {"Outputs\\Centre", "3"},
                                                        {"Outputs\\Subwoofer", "0"}, {"Outputs\\Surround", "3"}};
    EXPECT_EQ(shown.values, written);
    StepInTheSheet(falvo(), groups);
    Idle();
    EXPECT_EQ(ShownInTheSheet(falvo(), groups).values, written);
    EXPECT_EQ(Placed(), all);

    const std::string bytes = SaveAs("falvo.ovl");
    EXPECT_EQ(SavedSpeakers(bytes), 5);
    for (const std::string& group : groups)
        EXPECT_EQ(SavedValue(bytes, group), written.at(group)) << group;
    AnswerFileName(sandbox / "falvo.ovl");
    ClickMenu("FileMenu", "&Open...");
    Idle();
    EXPECT_EQ(Placed(), all) << "opened again";
    EXPECT_EQ(ShownInTheSheet(falvo(), groups).values, written) << "opened again";
    EXPECT_FALSE(App().GetDocument()->IsModified()) << "opened again";
}

// The treatment set on a Falvo loudspeaker in its Properties window (the
// front right one, whose partner the update visits after it) is what the
// window shows when it is opened again, and what a save writes for the pair
// and for their output group.
TEST_F(RoadValuesKept, AFalvoLoudspeakersTreatmentIsKeptThroughItsPropertiesAndASave)
{
    Start();
    Drop("FLS30", 300, 40);
    InsertSpeakers(kFrontPair, QStringLiteral("Analogue [active]"));
    Idle();
    CSpeaker* right = CSpeaker::GetSpeakerAt(CSpeakerType::FrontRight);
    ASSERT_NE(right, nullptr) << ::testing::PrintToString(TakeAsked());
    const auto treatmentShown = [&](bool step) {
        std::string shown;
        InSpeakerProperties(*right, [&](CSpeakerPropertiesPage& page) {
            CPropertyList& list = *page.GetList();
            for (int row = 0; row < list.GetRowCount(); ++row) {
                const CItem* item = list.GetCellItem(row, list.GetValueColumn());
                if (!item || item->GetName() != "Treatment")
                    continue;
                if (step) {
                    Select(list, row);
                    QTest::keyClick(list.viewport(), Qt::Key_Space);
                    QApplication::processEvents();
                }
                shown = list.GetCellText(row, list.GetValueColumn()).c_str();
            }
        });
        return shown;
    };
    ASSERT_EQ(treatmentShown(false), "No");
    ASSERT_EQ(treatmentShown(true), "Yes");
    EXPECT_EQ(treatmentShown(false), "Yes") << "opened again";
    const std::string bytes = SaveAs("treated.ovl");
    // Analogue and treated: 4.
    EXPECT_EQ(SavedValue(bytes, "Outputs\\Left/Right"), "4");
    std::smatch found;
    for (const char* folder : {"Left", "Right"})
        EXPECT_TRUE(std::regex_search(bytes, found,
                                      std::regex(std::string("<node name=\"") + folder +
                                                 "\">(?:(?!</node>)[\\s\\S])*<item name=\"Treatment\">\\s*1")))
            << folder;
    EXPECT_EQ(treatmentShown(false), "Yes") << "after the save";
}

// The application a Falvo-class unit's insertion dialog offers to change on
// its Properties window's "Audio" tab is there on every model, with the
// FLV20's analogue outputs, which the program sets from the loudspeakers.
TEST_F(RoadValuesKept, EachFalvoClassModelsAudioSettingsAreOnTheAudioTabOfItsSheet)
{
    Start();
    for (const char* code : {"FLV10", "FLV20", "FLS30", "IST40"}) {
        SCOPED_TRACE(code);
        // The system before is not the test's: nothing asks to save it.
        App().GetDocument()->SetModifiedFlag(false);
        ClickMenu("FileMenu", "&New");
        Drop(code, 300, 40);
        ASSERT_NE(Find(code), nullptr) << ::testing::PrintToString(TakeAsked());
        std::vector<std::string> onTheAudioTab;
        OpenThePropertiesSheet(*Find(code), [&](CProductPropertyList& list) {
            if (list.windowTitle() != "Audio")
                return;
            for (int row = 0; row < list.GetRowCount(); ++row)
                onTheAudioTab.push_back(list.GetCellItem(row, list.GetValueColumn())->GetName().c_str());
        });
        EXPECT_NE(std::find(onTheAudioTab.begin(), onTheAudioTab.end(), "Application"), onTheAudioTab.end());
        if (std::string(code) == "FLV20") {
            EXPECT_NE(std::find(onTheAudioTab.begin(), onTheAudioTab.end(), "Analogue Out"), onTheAudioTab.end());
            EXPECT_EQ(ShownInTheSheet(*Find(code), {"Audio\\Analogue Out"}).notDerived, std::vector<std::string>{});
        }
    }
}

// Documents with a Falvo-class controller, as earlier versions wrote them
// (loudspeakers at the sides only; at every place it drives, no settings) and
// one whose Outputs rows name none of its loudspeakers, in a surround
// controller set to another application (its "Audio" kept in "Setup", as the
// earlier definition had it): File > Open keeps every loudspeaker, unmarked,
// and a save writes them all; "-auto" on the file ends with status 0 and
// writes them all too.
TEST_F(RoadValuesKept, AFalvoDocumentsLoudspeakersAreKeptByAnOpenASaveAndAuto)
{
    const std::string disagreeing = R"(    <Settings>
        <node id="0x1" name="Falvo2">
            <node name="Setup"><node name="Audio"><item name="Application">3</item></node></node>
            <node name="Outputs">
                <item name="Left/Right">0</item>
                <item name="Centre">0</item>
                <item name="Subwoofer">0</item>
                <item name="Surround">0</item>
            </node>
        </node>
    </Settings>
)";
    struct Document {
        std::string name;
        std::string text;
        std::vector<std::string> placed;
    };
    const std::vector<std::string> sides = {"main 2", "main 6"};
    const std::vector<std::string> every = {"main 0", "main 1", "main 3", "main 5", "main 7", "sub 0"};
    std::vector<Document> documents;
    for (const char* code : {"FLV10", "FLV20", "FLS30", "IST40"}) {
        documents.push_back({std::string(code) + " sides", WithSideLoudspeakersOnly(code), sides});
        documents.push_back({std::string(code) + " every place", WithEveryFalvoPlaceTaken(code), every});
    }
    documents.push_back({"FLS30 rows naming none", WithEveryFalvoPlaceTaken("FLS30", disagreeing), every});

    Start();
    for (const Document& document : documents) {
        SCOPED_TRACE(document.name);
        const std::filesystem::path file = sandbox / (document.name + ".ovl");
        TestSupport::WriteFile(file, document.text);
        AnswerFileName(file);
        ClickMenu("FileMenu", "&Open...");
        Idle();
        EXPECT_EQ(Placed(), document.placed) << ::testing::PrintToString(TakeAsked());
        EXPECT_FALSE(App().GetDocument()->IsModified());
        EXPECT_EQ(SavedSpeakers(SaveAs((document.name + " saved.ovl").c_str())), long(document.placed.size()));
        if (document.text.find("<Settings>") != std::string::npos) {
            EXPECT_EQ(SavedChoice(TestSupport::ReadFile(sandbox / (document.name + " saved.ovl")), "Application"),
                      "Multi-channel digital");
        }
    }
    Quit();
    for (const Document& document : documents) {
        SCOPED_TRACE(document.name);
        const std::filesystem::path file = sandbox / (document.name + ".ovl");
        Start({"-auto", file.string()});
        Idle();
        EXPECT_EQ(App().GetExitStatus(), 0) << ::testing::PrintToString(TakeAsked());
        program->app->ExitInstance();
        program.reset();
        EXPECT_EQ(SavedSpeakers(TestSupport::ReadFile(file)), long(document.placed.size()));
    }
}

// A controller's maximum audio rates are the program's while its loudspeakers
// are not all fed at high resolution (WithSideLoudspeakersOnly): the
// properties sheet shows each at 48kHz, greyed, its tip saying why; Space on
// it changes nothing, and a real save writes what the sheet shows. With the
// loudspeakers deleted the limit goes and each is the user's again: Space
// steps it and a save writes that.
TEST_F(RoadValuesKept, MaximumRatesAreTheProgramsWhileTheLoudspeakersAreNotFedAtHighResolution)
{
    struct Controller {
        const CProductType* (*role)();
        std::vector<std::string> rates;
    };
    const std::filesystem::path opened = sandbox / "sides.ovl";
    // The bytes of a real save into a new file, what they give the rate.
    int saves = 0;
    const auto save = [&] {
        const std::filesystem::path file = sandbox / ("saved" + std::to_string(++saves) + ".ovl");
        AnswerFileName(file);
        ClickMenu("FileMenu", "Save &As...");
        return TestSupport::ReadFile(file);
    };
    const auto savedRate = [](const std::string& bytes, const std::string& rate) {
        return SavedChoice(bytes, rate.substr(rate.rfind('\\') + 1));
    };
    const auto shown = [](const SheetShows& shows, const std::string& rate) {
        return shows.values.count(rate) ? shows.values.at(rate) : std::string();
    };
    Start();
    for (const Controller& controller : {Controller{&ProductRoles::Mirta, {"Setup\\Max audio rate (main)"}},
                                         Controller{&ProductRoles::Sorvek, {"Setup\\Max audio rate"}}}) {
        const std::string code = controller.role()->GetCode();
        SCOPED_TRACE(code);
        const std::vector<std::string>& rates = controller.rates;
        TestSupport::WriteFile(opened, WithSideLoudspeakersOnly(code));
        AnswerFileName(opened);
        ClickMenu("FileMenu", "&Open...");
        Idle();
        CProduct* product = Find(code.c_str());
        ASSERT_NE(product, nullptr) << ::testing::PrintToString(TakeAsked());

        StepInTheSheet(*product, rates);
        const SheetShows limited = ShownInTheSheet(*product, rates);
        EXPECT_EQ(limited.notDerived, std::vector<std::string>{}) << "limited";
        const std::string limitedBytes = save();
        for (const std::string& rate : rates) {
            EXPECT_EQ(shown(limited, rate), "48kHz") << rate;
            EXPECT_EQ(savedRate(limitedBytes, rate), "48kHz") << rate;
        }

        // Each loudspeaker deleted from its window's menu (a pair goes together).
        for (int left = 2; left > 0 && CountSpeakers() > 0; --left) {
            CSpeaker* speaker = nullptr;
            ForEachSpeaker([&speaker](CSpeaker& each) { speaker = speaker ? speaker : &each; });
            Delete(*speaker);
        }
        ASSERT_EQ(CountSpeakers(), 0) << ::testing::PrintToString(TakeAsked());
        const SheetShows free = ShownInTheSheet(*product, rates);
        StepInTheSheet(*product, rates);
        const SheetShows stepped = ShownInTheSheet(*product, rates);
        const std::string freeBytes = save();
        for (const std::string& rate : rates) {
            EXPECT_EQ(std::count(free.notDerived.begin(), free.notDerived.end(), rate + " can be edited"), 1)
                << rate << " without the limit: " << ::testing::PrintToString(free.notDerived);
            EXPECT_NE(shown(stepped, rate), shown(free, rate)) << rate << " stepped without the limit";
            EXPECT_EQ(savedRate(freeBytes, rate), shown(stepped, rate)) << rate;
        }
    }
}

TEST_F(RoadValuesKept, AVexaWithADiscPlayerAndAFrontPair)
{
    Walk([&] {
        Drop("Vexa", 300, 40);
        Drop("CDP10", 40, 420);
        InsertFrontPair();
    }, "CRN5", "CDP10", {"Setup\\Metric measurement", "Setup\\Analogue output"});
}

// The product's properties sheet, opened from its window's menu, shows the
// units and the layout's aspect as values the program works out; Space on
// them changes nothing, and the sheet opened again shows what it showed.
TEST_F(RoadValuesKept, ThePropertiesSheetShowsTheUnitsAndTheAspectAsWorkedOut)
{
    Start();
    PlaceControllerAndPlayer();
    InsertFrontPair();
    Idle();
    CProduct& tavin = *SystemProducts().front();
    const std::vector<std::string> derived = {"Setup\\Metric measurement", "Outputs\\Aspect"};
    const auto values = [&tavin, &derived] {
        std::vector<std::string> texts;
        for (const std::string& path : derived)
            texts.push_back(tavin.GetRootItem()->Find(path.c_str())->GetText().c_str());
        return texts;
    };
    const std::vector<std::string> before = values();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first opening" : "opened again");
        std::map<std::string, std::string> shown;
        OpenThePropertiesSheet(tavin, [&](CProductPropertyList& list) {
            for (const std::string& path : derived) {
                const std::optional<std::string> how = NotShownDerived(list, tavin, path);
                if (!how)
                    continue;
                shown[path] = *how;
                for (int row = 0; row < list.GetRowCount(); ++row)
                    if (CItem* item = list.GetCellItem(row, 1); item && path.ends_with(item->GetName().c_str())) {
                        Select(list, row);
                        QTest::keyClick(list.viewport(), Qt::Key_Space);
                        QApplication::processEvents();
                    }
            }
        });
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(shown, (std::map<std::string, std::string>{{derived[0], ""}, {derived[1], ""}}));
        EXPECT_EQ(values(), before);
    }
}

}  // namespace
}  // namespace Road
