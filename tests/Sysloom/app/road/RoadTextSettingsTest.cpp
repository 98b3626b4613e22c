// A text setting keeps what the user left in it: every text the pages of a
// product let the user type, for every product type the palettes offer, is
// emptied in its row's editor, saved and opened again with File > Open, then
// set to blanks and the same again. The save writes each as it was left (no
// text, or each blank as a character reference), the file opened again gives
// each the same text back without a word about it, and saves to the same
// bytes. And a controller stores a text left empty or with blanks before it
// as the user left it and gives it back so from a Fetch, also through a save
// and an open; every controller does so with every text of its own.

#include "RoadMarkWalk.h"
#include "RoadSavedSettings.h"

#include "app/AppCommands.h"
#include "model/items/Item.h"
#include "model/items/StringItem.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SourceTable.h"
#include "model/products/SystemState.h"
#include "ui/operations/FetchDialog.h"
#include "ui/operations/StoreDialog.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "ui/productspage/Palettes.h"
#include "ui/productspage/ProductCtrl.h"
#include "ui/productspage/ResourceBar.h"
#include "ui/properties/PropertyList.h"

#include <QPoint>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <memory>
#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Road::TextSettings {
namespace {

// What a save writes of an empty text or one of blanks (without white
// space): nothing, or a character data section that holds the blanks, so
// that no reader takes them for the layout around it.
std::string WrittenAs(const std::string& blanks)
{
    return blanks.empty() ? std::string() : "<![CDATA[]]>";
}

CItem* ItemAt(const std::string& path)
{
    for (CProduct* product : SystemProducts())
        for (CItem* item = product->GetRootItem(); item; item = item->Next())
            if (path == item->GetPath().c_str())
                return item;
    return nullptr;
}

// What the open told of the settings it read: the lines that say a value
// was read as another.
std::vector<std::string> ReadAsAnother(const std::vector<std::string>& asked)
{
    std::vector<std::string> lines;
    std::copy_if(asked.begin(), asked.end(), std::back_inserter(lines),
                 [](const std::string& line) { return line.find(" is read as ") != std::string::npos; });
    return lines;
}

// The first line where two saves differ, as each has it.
std::string FirstDifference(const std::string& before, const std::string& after)
{
    const auto differs = std::mismatch(before.begin(), before.end(), after.begin(), after.end());
    const auto line = [](const std::string& text, std::size_t at) {
        const std::size_t start = text.rfind('\n', at);
        const std::size_t begin = start == std::string::npos ? 0 : start + 1;
        return text.substr(begin, text.find('\n', at) - begin);
    };
    const std::size_t at = std::size_t(differs.first - before.begin());
    return line(before, at) + " -> " + line(after, at);
}

class RoadTextSettings : public RoadMarkWalk {
protected:
    // Texts by their items' paths, which outlive the items.
    using Held = std::vector<std::pair<std::string, std::string>>;
    static Held HeldBy(const std::vector<std::pair<CItem*, std::string>>& set)
    {
        Held held;
        for (const auto& [item, text] : set)
            held.emplace_back(item->GetPath().c_str(), text);
        return held;
    }
    static void ExpectHeld(const Held& held, const char* when)
    {
        for (const auto& [path, text] : held) {
            const CItem* item = ItemAt(path);
            EXPECT_EQ(item ? std::string(item->GetText().c_str()) : "no such item", text) << when << ": " << path;
        }
    }

    // Each text row of the pages, in the pages' order, typed over; the
    // items set, each by its path with the text it took.
    std::vector<std::pair<CItem*, std::string>> TypeEveryText(const std::vector<std::string>& titles,
                                                             const QString& typed)
    {
        std::vector<std::pair<CItem*, std::string>> set;
        std::set<const CItem*> seen;
        for (const std::string& title : titles) {
            CPropertyPageInfo* page = Reach(title);
            if (!page)
                continue;
            pagesEditingAValue += EditsAValue(*page) ? 1 : 0;
            for (CPropertyList* list : PropertyListsOf(*page))
                for (int row = 0; row < list->GetRowCount(); ++row) {
                    CItem* item = list->GetCellItem(row, list->GetValueColumn());
                    CStringItem* text = item ? item->AsStringItem() : nullptr;
                    if (!text || !list->CanEditCell(row, list->GetValueColumn()) || !seen.insert(item).second)
                        continue;
                    TakeAsked();
                    TypeIntoRow(*list, row, typed);
                    // A text the page refuses it refuses with a word (a
                    // source's legend is never empty), and it stays.
                    const std::string wanted = typed.toStdString().substr(0, std::size_t(text->GetMaxLength()));
                    if (item->GetText().c_str() != wanted && !TakeAsked().empty())
                        continue;
                    EXPECT_EQ(item->GetText().c_str(), wanted) << item->GetPath().c_str() << " on " << title;
                    set.emplace_back(item, item->GetText().c_str());
                }
        }
        return set;
    }

    // The titles of the pages that show property lists.
    static std::vector<std::string> ListPageTitles(const std::vector<CPropertyPageInfo*>& pages)
    {
        std::vector<std::string> titles;
        for (CPropertyPageInfo* page : pages)
            if (page->GetWnd() && !PropertyListsOf(*page).empty())
                titles.push_back(page->GetTitle().c_str());
        return titles;
    }

    void WalkSystem(const std::string& name, const std::function<void()>& beside,
                    const std::function<void()>& build) override
    {
        SCOPED_TRACE(name);
        const std::vector<std::string> titles = ListPageTitles(MakeSystem(beside, build));
        if (HasFatalFailure() || titles.empty())
            return;
        SaveAs(name + ".ovl");
        if (HasFatalFailure())
            return;
        for (const QString& typed : {QString(), QString(5, QLatin1Char(' '))}) {
            SCOPED_TRACE(typed.isEmpty() ? "emptied" : "set to five blanks");
            const std::vector<std::pair<CItem*, std::string>> set = TypeEveryText(titles, typed);
            Save();
            for (const auto& [item, text] : set)
                EXPECT_EQ(SavedSettings(saved).ElementOf(*item), WrittenAs(text)) << "saved: " << item->GetPath().c_str();
            texts += set.size();
            const Held held = HeldBy(set);
            TakeAsked();
            OpenAgain();
            EXPECT_EQ(ReadAsAnother(TakeAsked()), std::vector<std::string>{}) << "opened again";
            ExpectHeld(held, "opened again");
            const std::string before = saved;
            Save();
            EXPECT_EQ(saved == before, true) << "opened again, Save wrote other bytes: " << FirstDifference(before, saved);
        }
    }

    void Report(const std::string& what) override
    {
        std::cout << "[   NOTE   ] " << what << ": " << texts << " text settings emptied and set to blanks\n";
        if (pagesEditingAValue > 0) {
            EXPECT_GT(texts, 0u) << what << ": no text setting on any page that edits values";
        }
    }

    std::size_t texts = 0;
    std::size_t pagesEditingAValue = 0;
};

// The controllers the palette offers in thirteen shares, every text their
// pages show; the products beside the first controller in six shares, and
// those only later controllers bring.
class RoadTextSettingsWalk : public RoadTextSettings, public ::testing::WithParamInterface<WalkEntry> {};

TEST_P(RoadTextSettingsWalk, EveryText)
{
    Walk(GetParam());
}

INSTANTIATE_TEST_SUITE_P(RoadEach, RoadTextSettingsWalk, ::testing::ValuesIn(WalkEntries(13, 1, 6)), WalkEntryName);

class RoadTextsStored : public RoadTextSettings {
protected:
    void BeforeStart(COrletDialog&) override {}
    // The toolbar's Store or Fetch, its window run to the end.
    template <class Dialog>
    void Run(int command)
    {
        const Operation run = RunFromTheToolbar<Dialog>(command);
        ASSERT_EQ(run.completedRuns, 1) << ::testing::PrintToString(run.status);
    }
};

// Every text of a 9KL40's pages emptied, then given blanks before a letter:
// stored, the controller takes each as its field holds it (its settings
// image's bytes); fetched back, each is the text typed; saved and opened
// again, still, and stored again the controller takes the same.
TEST_F(RoadTextsStored, TextsLeftEmptyOrWithBlanksBeforeThemComeBackFromTheController)
{
    controller = std::make_unique<ControllerOnLine>("9KL40");
    Start();
    ClickTool(AppCommand::NextPage);
    ShowPropertyPages();
    std::vector<std::string> titles;
    for (CPropertyPageInfo* page : MakeSystem({}, [this] {
             const Diagram::Box equipment = Canvas().GetEquipmentRect();
             CControllerPalette& palette = Bar().GetControllerPalette();
             DragRow(palette, FindRow(palette, CProductType::Find("9KL40")),
                     QPoint((equipment.left + equipment.right) / 2, equipment.top + 60));
             InsertSpeakers(kFrontPair, QStringLiteral("Brenna"));
             TellControllerItsCards();
         }))
        if (page->GetWnd() && !PropertyListsOf(*page).empty())
            titles.push_back(page->GetTitle().c_str());
    ASSERT_FALSE(titles.empty());
    SaveAs("stored.ovl");
    OnMessage("Store to Product", MFCUtil::IDNO);
    for (const QString& typed : {QString(), QStringLiteral("  A")}) {
        SCOPED_TRACE(typed.isEmpty() ? "emptied" : "blanks before a letter");
        const Held held = HeldBy(TypeEveryText(titles, typed));
        ASSERT_FALSE(held.empty());
        std::cout << "[   NOTE   ] " << held.size() << " texts stored and fetched back\n";
        Run<CStoreDialog>(AppCommand::Store);
        CompareMemory(*SystemProducts().front(), *controller);
        controller->TakeUpSettings();
        Run<CFetchDialog>(AppCommand::Fetch);
        ExpectHeld(held, "fetched");
        Save();
        OpenAgain();
        ExpectHeld(held, "fetched, saved and opened again");
        Run<CStoreDialog>(AppCommand::Store);
        CompareMemory(*SystemProducts().front(), *controller);
        if (HasFatalFailure())
            return;
    }
}

// Every controller the palette offers of a product line (each table row), on
// a line of its own: every text its pages let the user type, and every other
// text setting of its (its soft keys' labels among them), given blanks
// before a letter, stored, and fetched back: each is the text given.
class RoadEveryControllersTextsStored : public RoadTextsStored, public ::testing::WithParamInterface<WalkEntry> {
protected:
    void SetUp() override
    {
        RoadTextsStored::SetUp();
        // The port the program starts on; each controller walked moves the
        // cable to a product of its own.
        controller = std::make_unique<ControllerOnLine>("9KL40");
        // Where the program offers no loudspeaker beside the controller, the
        // user stores without them when it asks.
        OnMessage("No Front Speakers", MFCUtil::IDYES);
    }
    void WalkSystem(const std::string& name, const std::function<void()>& beside,
                    const std::function<void()>& build) override
    {
        SCOPED_TRACE(name);
        // A DAB row's model says it has a DAB tuner.
        const std::string dab = " DAB";
        const bool withDab = name.size() > dab.size() && name.compare(name.size() - dab.size(), dab.size(), dab) == 0;
        auto onTheLine = std::make_unique<ControllerOnLine>(
            withDab ? name.substr(0, name.size() - dab.size()) + "\rTuner DAB" : name);
        ConnectCable(*onTheLine);
        controller = std::move(onTheLine);
        const std::vector<std::string> titles = ListPageTitles(MakeSystem(beside, build));
        if (HasFatalFailure() || titles.empty())
            return;
        // A system the program keeps the user on the Products page with is
        // one it will not store either.
        if (!GoesOnFromTheProductsPage()) {
            std::cout << "[   NOTE   ] " << name << ": not stored, as the program does not go on from its Products page\n";
            return;
        }
        TellControllerItsCards();
        TickASourceWhereNoneIs();
        if (HasFatalFailure())
            return;
        const QString given = QStringLiteral("  A");
        std::vector<std::pair<CItem*, std::string>> set = TypeEveryText(titles, given);
        CProduct& product = *SystemProducts().front();
        // The legends of the keys in use, which the Sources page shows: a
        // Kemro's or a Jultz's fetch gives a key not in use its default
        // legend, whatever it held.
        std::set<const CItem*> unusedLegends;
        for (int key = 0; key < kSourceKeyCount; ++key)
            if (CItem* folder = product.GetSourceFolder(key); folder && !GetPexilKeyUsed(key))
                unusedLegends.insert(folder->Find("Legend"));
        product.GetRootItem()->VisitWith([&](CItem* item) {
            CStringItem* text = item->AsStringItem();
            // The product's own texts, and the soft keys' cells, whose bytes
            // are the key's function, are no texts a user gives.
            if (!text || item->GetImage() != &product.GetImage() || !item->IsWritable() || item->IsInternal() ||
                item->IsComputed() || std::string(item->GetPath().c_str()).find("\\Row info\\") != std::string::npos ||
                unusedLegends.count(item) ||
                std::any_of(set.begin(), set.end(), [item](const auto& each) { return each.first == item; }))
                return true;
            item->SetText(Util::String(given.toStdString()).Left(std::size_t(std::max(text->GetMaxLength(), 0))));
            set.emplace_back(item, item->GetText().c_str());
            return true;
        });
        const Held held = HeldBy(set);
        texts += held.size();
        Run<CStoreDialog>(AppCommand::Store);
        Run<CFetchDialog>(AppCommand::Fetch);
        ExpectHeld(held, "fetched");
    }
    void Report(const std::string& what) override
    {
        std::cout << "[   NOTE   ] " << what << ": " << texts << " texts stored and fetched back\n";
        EXPECT_GT(texts, 0u) << what << ": no text setting";
    }
};

TEST_P(RoadEveryControllersTextsStored, TextsWithBlanksBeforeThemComeBackFromAFetch)
{
    Walk(GetParam());
}

// The controllers the palette offers, in shares that each store and fetch
// back a few of them.
std::vector<WalkEntry> ControllerShares()
{
    std::vector<WalkEntry> entries = WalkEntries(13, 1, 0);
    std::erase_if(entries, [](const WalkEntry& entry) { return entry.kind != WalkEntry::Controllers; });
    return entries;
}

INSTANTIATE_TEST_SUITE_P(RoadEach, RoadEveryControllersTextsStored, ::testing::ValuesIn(ControllerShares()),
                         WalkEntryName);

}  // namespace
}  // namespace Road::TextSettings
