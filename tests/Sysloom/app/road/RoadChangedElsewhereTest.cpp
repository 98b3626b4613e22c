// A page that was visited holds none of what it showed against a later
// change: for every page that exchanges data, of every product type the
// palettes offer, each value the page shows, changed afterwards through
// another route (a row of another of the product's pages), is what File >
// Save writes once the idle passes have run. And a document saved on the
// Bass management page with THX Ultra II and boundary gain compensation on,
// opened again (the pages up to it count as visited), keeps both through a
// save and as the page is reached first, and is not marked.

#include "RoadMarkWalk.h"
#include "RoadSavedSettings.h"

#include "app/MainFrame.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/SystemState.h"
#include "ui/editors/BassManagementCtrl.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "ui/properties/PropertyList.h"
#include "uiframework/core/WindowUtil.h"
#include "uiframework/dialogs/DialogBase.h"

#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Road::ChangedElsewhere {
namespace {

class RoadChangedElsewhere : public RoadMarkWalk {
protected:
    // A route to an item: a row of a property list on the page of the title.
    using Routes = std::vector<std::pair<CItem*, std::string>>;

    void WalkSystem(const std::string& name, const std::function<void()>& beside,
                    const std::function<void()>& build) override
    {
        SCOPED_TRACE(name);
        std::vector<std::string> exchanging;
        std::vector<std::string> listPages;
        for (CPropertyPageInfo* page : MakeSystem(beside, build)) {
            QWidget* window = page->GetWnd();
            if (!window)
                continue;
            // A page exchanges data when it is a dialog or holds one.
            if (dynamic_cast<MFCUtil::CDialogBase*>(window) || !window->findChildren<MFCUtil::CDialogBase*>().empty())
                exchanging.push_back(page->GetTitle().c_str());
            if (!window->findChildren<CPropertyList*>().empty() || dynamic_cast<CPropertyList*>(window))
                listPages.push_back(page->GetTitle().c_str());
        }
        if (HasFatalFailure() || exchanging.empty())
            return;
        SaveAs(name + ".ovl");
        if (HasFatalFailure())
            return;
        const Routes routes = RoutesOn(listPages);
        // Every page visited first: a page exchanges once it was.
        std::vector<std::string> visited;
        for (const std::string& title : exchanging)
            if (Reach(title))
                visited.push_back(title);
        Save();
        // Then each value changed on a page that shows it, one at a time.
        for (const auto& [item, route] : routes) {
            CheckChangedOn(name, route, *item, visited);
            if (HasFatalFailure())
                return;
        }
    }

    // Where each item can be changed: the first row that edits it of the
    // property lists of the pages, each page reached once, in their order.
    Routes RoutesOn(const std::vector<std::string>& titles)
    {
        Routes routes;
        std::set<const CItem*> found;
        for (const std::string& title : titles) {
            CPropertyPageInfo* page = Reach(title);
            if (!page)
                continue;
            for (CPropertyList* list : PropertyListsOf(*page))
                for (int row = 0; row < list->GetRowCount(); ++row)
                    if (CItem* item = list->GetCellItem(row, list->GetValueColumn());
                        item && list->CanEditCell(row, list->GetValueColumn()) && found.insert(item).second)
                        routes.emplace_back(item, title);
        }
        return routes;
    }


    // The item's row on the route's page stepped, the idle passes run and
    // File > Save: the file holds the new value.
    void CheckChangedOn(const std::string& system, const std::string& route, CItem& item,
                        const std::vector<std::string>& visited)
    {
        CPropertyPageInfo* page = Frame().GetCurrentPage();
        if (page->GetTitle().c_str() != route && !(page = Reach(route)))
            return;
        const std::string path = item.GetPath().c_str();
        const std::optional<std::string> changed = StepOnce(*page, item);
        if (!changed)
            return;
        ++checked;
        for (int pass = 0; pass < 3; ++pass)
            Idle();
        Save();
        const std::optional<std::string> inFile = SavedSettings(saved).ElementOf(item);
        if (inFile != changed) {
            lost.push_back(system + ": " + path + " (on " + route + ")");
            ADD_FAILURE() << path << " changed on " << route << " once the pages were visited ("
                          << ::testing::PrintToString(visited) << "): the file holds " << inFile.value_or("nothing")
                          << ", not " << *changed;
        }
    }

    // The item's row stepped with Ctrl+Up (Ctrl+Down at the top of its
    // range); the element a save would write of the new value, taken before
    // the program has had an idle pass; nullopt when the row did not step.
    static std::optional<std::string> StepOnce(CPropertyPageInfo& page, CItem& item)
    {
        for (CPropertyList* list : PropertyListsOf(page))
            for (int row = 0; row < list->GetRowCount(); ++row) {
                if (list->GetCellItem(row, list->GetValueColumn()) != &item)
                    continue;
                const std::string before = ElementOf(item);
                for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down}) {
                    list->SelectRow(row);
                    list->setFocus();
                    QTest::keyClick(list, key, Qt::ControlModifier);
                    if (const std::string after = ElementOf(item); after != before)
                        return after;
                }
                return std::nullopt;
            }
        return std::nullopt;
    }

    void Report(const std::string& what) override
    {
        std::cout << "[   NOTE   ] " << what << ": " << checked << " values changed elsewhere after their page\n";
        EXPECT_EQ(lost, std::vector<std::string>{}) << "values a visited page put back";
    }

    std::size_t checked = 0;
    std::vector<std::string> lost;
};

// The README's 9TV40 with THX Ultra II and boundary gain compensation set on
// its property pages after the Bass management page showed both off: the
// idle passes and a save keep them on. Saved with the page reached again and
// opened again, the pages up to it count as visited, and neither the idle
// passes nor reaching the page first nor a save turn the two off.
TEST_F(RoadChangedElsewhere, ThxSavedOnComesBackOnWithBassManagementReachedFirst)
{
    Start();
    PlaceControllerAndPlayer();
    InsertFrontPair();
    ShowPropertyPages();
    SaveAs("thx.ovl");
    CItem* settings = SystemProducts().front()->GetItem();
    ASSERT_NE(settings, nullptr);
    const char* const names[] = {"THX Ultra II", "Boundary gain compensation"};
    // The page visited with both off: it holds what it showed.
    ASSERT_NE(Reach(CBassManagementCtrl::Title().c_str()), nullptr);
    for (const char* name : names) {
        ASSERT_NE(settings->Find(name), nullptr) << name;
        ASSERT_EQ(settings->Find(name)->GetValue(), 0) << name;
    }
    // The two set on the pages before Bass management.
    std::vector<std::string> titles;
    for (CPropertyPageInfo* page : Frame().GetPages()) {
        if (page->GetTitle() == CBassManagementCtrl::Title())
            break;
        if (page->GetOwner() == SystemProducts().front())
            titles.push_back(page->GetTitle().c_str());
    }
    const Routes routes = RoutesOn(titles);
    std::vector<std::optional<std::string>> setOn;
    for (const char* name : names) {
        CItem* item = settings->Find(name);
        const auto route =
            std::find_if(routes.begin(), routes.end(), [item](const auto& each) { return each.first == item; });
        ASSERT_NE(route, routes.end()) << name << " is on none of the pages";
        CPropertyPageInfo* page = Reach(route->second);
        ASSERT_NE(page, nullptr) << route->second;
        for (int step = 0; step < 4 && item->GetValue() == 0; ++step)
            StepOnce(*page, *item);
        ASSERT_EQ(item->GetValue(), 1) << name;
        setOn.push_back(ElementOf(*item));
    }
    const auto savedOn = [&](const char* when) {
        for (std::size_t at = 0; at < std::size(names); ++at) {
            EXPECT_EQ(settings->Find(names[at])->GetValue(), 1) << names[at] << ", " << when;
            EXPECT_EQ(SavedSettings(saved).ElementOf(*settings->Find(names[at])), setOn[at]) << names[at] << ", " << when;
        }
    };
    for (int pass = 0; pass < 3; ++pass)
        Idle();
    Save();
    savedOn("set after the page showed them off");
    if (HasFailure())
        return;
    ASSERT_NE(Reach(CBassManagementCtrl::Title().c_str()), nullptr);
    Save();
    savedOn("saved on the page");
    if (HasFailure())
        return;
    const std::string before = saved;

    OpenAgain();
    EXPECT_TRUE(TitleShows(false)) << "opened again: " << Frame().windowTitle().toStdString();
    settings = SystemProducts().front()->GetItem();
    // The pages made, as printing them or reaching any of them makes them:
    // the pages up to Bass management count as visited, and a save takes
    // what they hold.
    Frame().GetPages();
    Save();
    EXPECT_EQ(saved == before, true) << "opened again, Save wrote other bytes";
    auto& bass = GoTo<CBassManagementCtrl>();
    Idle();
    for (const auto& [id, name] : {std::pair{CBassManagementCtrl::IDC_THX_ULTRA, names[0]},
                                   std::pair{CBassManagementCtrl::IDC_BOUNDARY_GAIN, names[1]}}) {
        EXPECT_EQ(settings->Find(name)->GetValue(), 1) << name;
        auto* box = qobject_cast<QCheckBox*>(MFCUtil::GetDlgItem(&bass, id));
        ASSERT_NE(box, nullptr) << name;
        EXPECT_TRUE(box->isChecked()) << name;
    }
    EXPECT_TRUE(TitleShows(false)) << "the page reached: " << Frame().windowTitle().toStdString();
    Save();
    EXPECT_EQ(saved == before, true) << "opened again, Save wrote other bytes";
}

// The controllers the palette offers in thirteen shares, every page that
// exchanges data; the products beside the first controller in six shares,
// and those only later controllers bring.
class RoadChangedElsewhereWalk : public RoadChangedElsewhere, public ::testing::WithParamInterface<WalkEntry> {};

TEST_P(RoadChangedElsewhereWalk, EveryPage)
{
    Walk(GetParam());
}

INSTANTIATE_TEST_SUITE_P(RoadEach, RoadChangedElsewhereWalk, ::testing::ValuesIn(WalkEntries(13, 1, 6)), WalkEntryName);

}  // namespace
}  // namespace Road::ChangedElsewhere
