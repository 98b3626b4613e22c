// The resource bar: which palettes it offers as the system grows, what each
// lists, the Details columns, and the rows' drag and double click.

#include "ProductsPageFixture.h"

#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/CardContainer.h"
#include "model/system/Speaker.h"
#include "ui/productspage/Palettes.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "uiframework/core/Responder.h"
#include "foundation/Settings.h"

#include <QApplication>
#include <QHeaderView>
#include <QLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QContextMenuEvent>
#include <QTest>

#include <algorithm>

namespace {

// Puts a live resource bar through insertions, tab choices, mouse and menu events, and compares
// what it then shows as plain strings. Insert() changes the system and lets the palettes follow;
// Tabs(), Rows() and Headings() read the outcome, the headings coming from the palette's model, so
// a palette that is not on show can be read too. Requests that leave the page end in the fixture's
// recorders: drags in services, commands in pageShell. Questions to the user go through the
// CResponder singleton, whose answer is scripted before the event that needs it.
std::vector<std::string> Headings(CProductPalette& palette)
{
    std::vector<std::string> headings;
    for (int column = 0; column < palette.GetColumnCount(); ++column)
        headings.push_back(palette.model()->headerData(column, Qt::Horizontal).toString().toStdString());
    return headings;
}

}  // namespace

class ResourceBarTest : public ProductsPageTest {};

TEST_F(ResourceBarTest, TheTabsFollowTheSystem)
{
    struct Case {
        const char* name;
        // The builders get the test as a parameter and reach only Insert(), which the fixture
        // keeps public: protected members could not be called through a ResourceBarTest reference
        // from the class TEST_F derives.
        std::function<void(ResourceBarTest&)> build;
        std::vector<std::string> tabs;
    };
    // The tabs are compared in order: the Tavin cards stand before Sources, the Kalvo cards after
    // it.
    const std::vector<Case> cases = {
        {"empty", [](ResourceBarTest&) {}, {"Controllers"}},
        {"a Kalvo controller", [](ResourceBarTest& t) { t.Insert(ProductRoles::KalvoV4()); },
         {"Speakers", "Amplifiers", "Sources"}},
        {"a Tavin controller", [](ResourceBarTest& t) { t.Insert(ProductRoles::TavinV6()); },
         {"Speakers", "Amplifiers", "Tavin Cards", "Sources"}},
        {"a controller with a slotted Kalvo",
         [](ResourceBarTest& t) {
             // The first Kalvo becomes the controller and alone brings three tabs, as in the
             // second case; the slotted one after it adds the fourth.
             t.Insert(ProductRoles::KalvoV4());
             t.Insert(ProductRoles::KalvoV3());
         },
         {"Speakers", "Amplifiers", "Sources", "Kalvo Cards"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DestroySystem();
        // The empty case builds nothing, so its "Controllers" tab rests on this call; for the
        // later cases it clears away the tabs of the case before.
        Bar().UpdateTabs();
        c.build(*this);
        EXPECT_EQ(Tabs(), c.tabs);
    }
}

TEST_F(ResourceBarTest, EachPaletteListsWhatMayBeInsertedNow)
{
    // Empty: the controllers the document offers, nothing else.
    CProductPalette& controllers = Bar().GetControllerPalette();
    const std::vector<std::string> offered = Rows(controllers);
    EXPECT_FALSE(offered.empty());
    // Names and counts come from different places, the palette and the document, so a row too many
    // or too few shows here.
    EXPECT_EQ(offered.size(), doc->GetControllerTypes().size());
    EXPECT_EQ(Bar().GetCurrentPalette(), &controllers);

    Insert(ProductRoles::TavinV6());
    // The generic source row comes last, whatever the sort.
    const std::vector<std::string> sources = Rows(Bar().GetSourcePalette());
    // back() on an empty vector is undefined, so the test must stop here if there are no rows.
    ASSERT_FALSE(sources.empty());
    EXPECT_EQ(sources.back(), CProductType::GetName(CProductType::GetDefault()).c_str());
    // One more than the document's types: the generic row is no entry of that list.
    EXPECT_EQ(sources.size(), doc->GetSourceTypes().size() + 1);
    EXPECT_EQ(Rows(Bar().GetAmplifierPalette()).size(), doc->GetAmplifierTypes().size());
    EXPECT_EQ(Rows(Bar().GetSpeakerPalette()).size(), CSpeaker::GetSpeakerTypes().size());
    // The Tavin's cards: only those it can still take.
    CProduct* tavin = SystemProducts().front();
    for (int row = 0; row < Bar().GetTavinCardPalette().GetRowCount(); ++row)
        EXPECT_TRUE(tavin->GetCardContainer()->CanAddCard(Bar().GetTavinCardPalette().GetRowCard(row), nullptr));
    // With no rows the loop above would check nothing and still pass; this makes sure it had cards
    // to ask about.
    EXPECT_GT(Bar().GetTavinCardPalette().GetRowCount(), 0);
}

TEST_F(ResourceBarTest, AHiddenPaletteIsRefilledWhenItsTabIsChosenNotAtEverySystemChange)
{
    Insert(ProductRoles::TavinV6());
    // Finds a palette by its tab's text and gives null when there is no such tab. The return type
    // is spelled out because a pointer and nullptr would not deduce to one type.
    auto tabPalette = [this](const char* text) -> CProductPalette* {
        for (int index = 0; index < Bar().count(); ++index)
            if (Bar().tabText(index) == QLatin1String(text))
                return Bar().GetTabPalette(index);
        return nullptr;
    };
    CProductPalette* sources = tabPalette("Sources");
    ASSERT_NE(sources, nullptr);
    CProductPalette* shown = Bar().GetCurrentPalette();
    // Were both the same palette, the two spies below would watch one model and the comparison
    // would mean nothing.
    ASSERT_NE(shown, sources);
    // Every refill sorts its rows again.
    QSignalSpy hiddenFills(sources->model(), &QAbstractItemModel::layoutChanged);
    // Both spies start after the Tavin's insertion, so the fills it caused are not counted.
    QSignalSpy shownFills(shown->model(), &QAbstractItemModel::layoutChanged);

    // Two system changes: the shown palette must refill at least once, the hidden one not at all.
    Insert(ProductRoles::KalvoV3());
    Insert(ProductRoles::KalvoV3());
    EXPECT_GT(shownFills.count(), 0);
    EXPECT_EQ(hiddenFills.count(), 0);

    // Looked up only now, since the insertions above may have changed the tabs and with them the
    // index.
    const int index = Bar().FindTab(sources);
    ASSERT_GE(index, 0);
    QTest::mouseClick(&Bar(), Qt::LeftButton, {}, Bar().tabRect(index).center());
    ASSERT_EQ(Bar().GetCurrentPalette(), sources);
    // Exactly one fill: the changes missed while hidden are made good together, not one by one.
    EXPECT_EQ(hiddenFills.count(), 1);
    EXPECT_EQ(Rows(*sources).size(), doc->GetSourceTypes().size() + 1);
}

// A tab that comes back (a slotted Kalvo makes the Kalvo cards' tab appear)
// fills its palette once it is chosen, with the columns the Details setting
// asks for now, not when the tab appears.
TEST_F(ResourceBarTest, APaletteWhoseTabAppearsIsFilledWhenChosenWithTheColumnsOfNow)
{
    Insert(ProductRoles::KalvoV4());
    CKalvoCardPalette& kalvoCards = Bar().GetKalvoCardPalette();
    // The palette exists from the start, but FindTab() gives a negative index while no tab shows
    // it.
    ASSERT_LT(Bar().FindTab(&kalvoCards), 0);
    // Switched on while the palette has no tab and before the spy exists, so the single fill
    // counted later must pick up the new columns by itself.
    Bar().SetDetails(true);
    // Every refill sorts its rows again.
    QSignalSpy fills(kalvoCards.model(), &QAbstractItemModel::layoutChanged);

    Insert(ProductRoles::KalvoV3());
    const int index = Bar().FindTab(&kalvoCards);
    ASSERT_GE(index, 0);
    // A new tab must not push itself to the front; otherwise its palette would be filled at once
    // and the zero below could not hold.
    ASSERT_NE(Bar().GetCurrentPalette(), &kalvoCards);
    EXPECT_EQ(fills.count(), 0);

    QTest::mouseClick(&Bar(), Qt::LeftButton, {}, Bar().tabRect(index).center());
    ASSERT_EQ(Bar().GetCurrentPalette(), &kalvoCards);
    EXPECT_EQ(fills.count(), 1);
    EXPECT_EQ(Headings(kalvoCards), (std::vector<std::string>{"Type", "Description"}));
    EXPECT_GT(kalvoCards.GetRowCount(), 0);
    Bar().SetDetails(false);
}

TEST_F(ResourceBarTest, DetailsAddTheDescriptionColumnsToEveryPaletteAndWidenTheBar)
{
    Insert(ProductRoles::KalvoV4());
    // The bar's width is taken with the amplifiers on show, and the same palette stays chosen for
    // the comparison.
    Bar().SelectPalette(&Bar().GetAmplifierPalette());
    const int narrow = Bar().width();
    Bar().SetDetails(true);
    EXPECT_EQ(Headings(Bar().GetAmplifierPalette()), (std::vector<std::string>{"Type", "Description"}));
    // The speakers are not the chosen palette, yet their headings must change too; they gain two
    // columns where the amplifiers gain one.
    EXPECT_EQ(Headings(Bar().GetSpeakerPalette()), (std::vector<std::string>{"Name", "Type", "Kind"}));
    EXPECT_GT(Bar().width(), narrow);
    Bar().SetDetails(false);
    EXPECT_EQ(Headings(Bar().GetAmplifierPalette()), (std::vector<std::string>{"Type"}));
    EXPECT_EQ(Headings(Bar().GetSpeakerPalette()), (std::vector<std::string>{"Name"}));
}

TEST_F(ResourceBarTest, APressOnARowStartsTheMainWindowsDragOfItsEntry)
{
    CProductPalette& controllers = Bar().GetControllerPalette();
    ASSERT_GT(controllers.GetRowCount(), 0);
    // Cell rectangles are in viewport coordinates, and an item view gets its mouse events through
    // the viewport, so the press goes there and not to the palette itself.
    const QRect cell = controllers.GetCellRect(0, 0);
    QTest::mousePress(controllers.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(services.dragSource, &controllers);
    EXPECT_EQ(services.dragTarget, &Canvas());
    // Compared by address: the drag carries the very object the row holds.
    EXPECT_EQ(services.dragObject, controllers.GetRowObject(0));
    QTest::mouseRelease(controllers.viewport(), Qt::LeftButton, {}, cell.center());
    // The recorder keeps a drag open after the button is up; IsDragging() stays true until this
    // call clears the source.
    services.EndDrag();
}

TEST_F(ResourceBarTest, DoubleClickInsertsTheRowsEntry)
{
    CProductPalette& controllers = Bar().GetControllerPalette();
    const CProductType* wanted = ProductRoles::KalvoV4();
    int row = 0;
    // Stops at the row count when the type is not listed, and the assertion below then ends the
    // test before a cell that does not exist is clicked.
    while (row < controllers.GetRowCount() && controllers.GetRowType(row) != wanted)
        ++row;
    ASSERT_LT(row, controllers.GetRowCount());
    QTest::mouseDClick(controllers.viewport(), Qt::LeftButton, {}, controllers.GetCellRect(row, 0).center());
    ASSERT_EQ(SystemProducts().size(), 1u);
    EXPECT_EQ(SystemProducts().front()->GetProductType(), wanted);
    EXPECT_NE(WindowOf(SystemProducts().front()), nullptr);
    // The controller is in: its tab goes.
    const std::vector<std::string> tabs = Tabs();
    EXPECT_EQ(std::count(tabs.begin(), tabs.end(), "Controllers"), 0);

    // The generic source row opens Insert > Other Source instead.
    CProductPalette& sources = Bar().GetSourcePalette();
    // The generic row is always last, so its index is the row count less one.
    const int generic = sources.GetRowCount() - 1;
    QTest::mouseDClick(sources.viewport(), Qt::LeftButton, {}, sources.GetCellRect(generic, 0).center());
    // One command and no new product: this row only passes the request to the main window, and the
    // system keeps its single controller.
    EXPECT_EQ(pageShell->commands, std::vector<int>{458});
    EXPECT_EQ(SystemProducts().size(), 1u);
}

TEST_F(ResourceBarTest, KalvoCardsWithTwoKalvosAskForADropInstead)
{
    Insert(ProductRoles::KalvoV4());
    CProduct* first = Insert(ProductRoles::KalvoV3());
    CProduct* second = Insert(ProductRoles::KalvoV3());
    CCardPalette& cards = Bar().GetKalvoCardPalette();
    ASSERT_GT(cards.GetRowCount(), 0);
    // The two card counts are added up, so a card that landed in either Kalvo would show.
    const int before = first->GetCardContainer()->GetCardCount() + second->GetCardContainer()->GetCardCount();
    // The row is activated by a direct call, so the palette's tab need not be the chosen one and
    // no click position matters.
    cards.OnDoubleClickRow(0);
    EXPECT_EQ(first->GetCardContainer()->GetCardCount() + second->GetCardContainer()->GetCardCount(), before);
    const auto& asked = MFCUtil::CResponder::Instance().Asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().text.toStdString(), "Please drag and drop to the Kalvo to which you wish to add the card");
}

TEST_F(ResourceBarTest, ASpeakerRowOpensTheInsertDialogWithItsType)
{
    Insert(ProductRoles::KalvoV4());
    std::vector<std::pair<int, const CProductType*>> opened;
    // Takes the place of the insert dialog: nothing opens, and the position and type the palette
    // passes are kept for the checks below.
    GetProductWindowDialogs().insertSpeaker = [&opened](QWidget*, int position, const CProductType* type) {
        opened.emplace_back(position, type);
        return false;
    };
    CProductPalette& speakers = Bar().GetSpeakerPalette();
    ASSERT_GT(speakers.GetRowCount(), 0);
    speakers.OnDoubleClickRow(0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, 10);
    EXPECT_EQ(opened[0].second, speakers.GetRowType(0));
}

TEST_F(ResourceBarTest, ThePaletteMenuInsertsTogglesDetailsAndHidesTheBar)
{
    CProductPalette& controllers = Bar().GetControllerPalette();
    // The search runs at once as a lambda, so row can be const; -1 stands for a type that is not
    // listed and fails the assertion below.
    const int row = [&controllers] {
        for (int index = 0; index < controllers.GetRowCount(); ++index)
            if (controllers.GetRowType(index) == ProductRoles::KalvoV4())
                return index;
        return -1;
    }();
    ASSERT_GE(row, 0);
    const QPoint point = controllers.GetCellRect(row, 0).center();
    // The choice is scripted first because sendEvent() returns only after the menu has been opened
    // and answered. The viewport gets the local point, the event also carries the global one.
    const auto openMenu = [&controllers, point](int choice) {
        MFCUtil::CResponder::Instance().ScriptResult(choice);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, controllers.viewport()->mapToGlobal(point));
        QCoreApplication::sendEvent(controllers.viewport(), &event);
    };
    openMenu(CProductPalette::ID_DETAILS);
    EXPECT_TRUE(Bar().GetDetails());
    EXPECT_EQ(Headings(controllers), (std::vector<std::string>{"Type", "Description"}));
    // Uses the point worked out before Details was chosen, so the Kalvo must still lie under it
    // once the palette has two columns.
    openMenu(CProductPalette::ID_INSERT);
    ASSERT_EQ(SystemProducts().size(), 1u);
    EXPECT_EQ(SystemProducts().front()->GetProductType(), ProductRoles::KalvoV4());

    CProductPalette& sources = Bar().GetSourcePalette();
    // With the controller inserted its own tab is gone, so the last entry is tried on another
    // palette. openMenu() is bound to the controllers' viewport, hence the event made by hand.
    Bar().SelectPalette(&sources);
    MFCUtil::CResponder::Instance().ScriptResult(CProductPalette::ID_HIDE);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), sources.viewport()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(sources.viewport(), &event);
    EXPECT_FALSE(View().IsLeftShown());
    const auto& asked = MFCUtil::CResponder::Instance().Asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().caption.toStdString(), "Hide Resource Bar");
    // Hiding changed the page itself, so the pane is shown again before the test ends.
    View().ShowLeftPane(true);
}

TEST_F(ResourceBarTest, TheBarOpensWideEnoughForItsPaletteAndItsDividerIsDraggedWithThePointer)
{
    // A page made afresh, as at start-up, with the divider where a first run
    // keeps it.
    part.reset();
    // Get() gives a reference, so this overwrites the stored split. It happens while no page
    // exists, and 100 is also the default passed in, which makes a stored value look like a first
    // run.
    WinUtil::_CStatic<int>::Get("View", "ProductSplit", 100) = 100;
    part = std::make_unique<CProductsPagePart>(host.get());
    host->layout()->addWidget(&part->GetView());
    // A PageShell holds a reference to its part and canvas, so a new page needs a new shell, and
    // the model must be given it before it turns to its shell again.
    pageShell = std::make_unique<PageShell>(*part);
    SetModelShell(pageShell.get());
    // Lets the pending layout and show events run; the widths measured below mean nothing before
    // that.
    QApplication::processEvents();
    CProductPalette& palette = Bar().GetControllerPalette();
    ASSERT_EQ(Bar().GetCurrentPalette(), &palette);
    ASSERT_GT(palette.GetRowCount(), 0);
    int widest = 0;
    for (int row = 0; row < palette.GetRowCount(); ++row)
        widest = std::max(widest, palette.GetCellTextWidth(row, 0));
    EXPECT_GE(palette.viewport()->width(), widest) << "the names are cut";
    EXPECT_FALSE(palette.horizontalScrollBar()->isVisible());

    // The divider is a handle as wide as the style's; dragging it widens the
    // bar and the diagram gives way.
    const QRect bar = View().GetBarRect();
    EXPECT_EQ(bar.width(), View().style()->pixelMetric(QStyle::PM_SplitterWidth, nullptr, &View()));
    const int barWidth = Bar().width();
    // The canvas is placed inside other widgets, so its left edge is mapped into the view's
    // coordinates; being a lambda, it measures afresh at each call.
    const auto canvasLeft = [this] { return Canvas().mapTo(&View(), QPoint()).x(); };
    const int leftBefore = canvasLeft();
    const QPoint grip = bar.center();
    QTest::mouseMove(&View(), grip);
    QTest::mousePress(&View(), Qt::LeftButton, {}, grip);
    QTest::mouseMove(&View(), grip + QPoint(30, 0));
    // Both moves are offsets from the grip, not from each other: 30, then 60, so the bar must end
    // 60 wider and not 90.
    QTest::mouseMove(&View(), grip + QPoint(60, 0));
    QTest::mouseRelease(&View(), Qt::LeftButton, {}, grip + QPoint(60, 0));
    EXPECT_FALSE(View().IsDragging());
    EXPECT_EQ(Bar().width(), barWidth + 60) << "the bar keeps its place under the pointer";
    // The canvas moves by the same 60, so the divider neither covers the diagram nor leaves a gap.
    EXPECT_EQ(canvasLeft(), leftBefore + 60);
}
