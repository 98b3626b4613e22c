// A control of a page that is not shown does nothing: with a screen reader
// on, every way the reader acts on every page of the README's system (the
// actions of its buttons, boxes, tabs, list ticks and links, the focus, and
// every value, text and selection it sets), each control read as not shown,
// is taken while another page is shown. None of them asks anything, opens a
// window, moves the keys or changes what any page reads; the document saved
// again is the same to the byte, and the controller on the line received
// nothing. The same holds for the pages of the options sheet that are not
// shown, whose OK then applies none of it.

#include "RoadSteps.h"

#include "app/AppDocument.h"
#include "support/TestFiles.h"

#include "app/ConfigApp.h"
#include "app/MainFrame.h"
#include "document/ConfigDoc.h"
#include "ui/options/OptionsDialog.h"
#include "ui/pageinfo/PropertyPageInfo.h"
#include "uicheck/AccessibleActions.h"
#include "uicheck/ActiveReader.h"

#include <QAccessible>
#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

namespace Road {
namespace {

class RoadNotShown : public RoadSteps {
protected:
    // What a press of a control not shown must leave as it was.
    struct Scene {
        CPropertyPageInfo* page = nullptr;
        std::set<QWidget*> windows;  // shown, menus and tips aside
        QWidget* keys = nullptr;
        bool modified = false;
        std::vector<std::string> reading;  // every page's controls
        std::string received;              // by the controller
        bool operator==(const Scene&) const = default;
    };
    Scene Now(const std::vector<CPropertyPageInfo*>& pages) const
    {
        Scene scene;
        scene.page = Frame().GetCurrentPage();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip)
                scene.windows.insert(window);
        scene.keys = QApplication::focusWidget();
        scene.modified = App().GetDocument()->IsModified();
        scene.reading = UiCheck::TreeReading(Roots(pages));
        scene.received = controller->Simulated().Received();
        return scene;
    }
    static std::vector<std::string> Changes(const Scene& before, const Scene& after)
    {
        std::vector<std::string> changes;
        if (after.page != before.page)
            changes.push_back("another page is shown");
        if (after.windows != before.windows)
            changes.push_back("a window opened or closed");
        if (after.keys != before.keys)
            changes.push_back("the keys moved");
        if (after.modified != before.modified)
            changes.push_back("the document changed");
        if (after.received != before.received)
            changes.push_back("the controller received " + std::to_string(after.received.size() - before.received.size()) +
                              " bytes");
        for (const std::string& line : after.reading)
            if (std::find(before.reading.begin(), before.reading.end(), line) == before.reading.end())
                changes.push_back("reads " + line);
        return changes;
    }
    static std::vector<QAccessibleInterface*> Roots(const std::vector<CPropertyPageInfo*>& pages)
    {
        std::vector<QAccessibleInterface*> roots;
        for (CPropertyPageInfo* page : pages)
            roots.push_back(QAccessible::queryAccessibleInterface(page->GetWnd()));
        return roots;
    }
};

TEST_F(RoadNotShown, EveryWayAReaderActsOnAPageNotShownDoesNothing)
{
    StartWithTheReadmesSystem();
    ASSERT_FALSE(HasFatalFailure());
    UiCheck::ActiveReader reader;
    if (!reader.active)
        GTEST_SKIP() << "this platform has no accessibility";
    // Every page made and filled, as a user who went through them finds it.
    const std::vector<CPropertyPageInfo*> pages = Frame().GetPages();
    ASSERT_GT(pages.size(), 10u);
    for (CPropertyPageInfo* page : pages) {
        ASSERT_TRUE(Frame().ShowPage(page, true)) << page->GetTitle().c_str();
        Idle();
    }
    ASSERT_TRUE(Frame().ShowPage(pages.front(), true));
    Idle();
    const std::filesystem::path file = sandbox / "system.ovl";
    AnswerFileName(file);
    ClickMenu("FileMenu", "Save &As...");
    Idle();
    const std::string saved = TestSupport::ReadFile(file);
    ASSERT_FALSE(saved.empty()) << ::testing::PrintToString(TakeAsked());
    TakeAsked();
    // The window active and the keys on the page shown, as a user has them:
    // a focus given to a control not shown would take them.
    const auto keysOnThePage = [this](CPropertyPageInfo& page) {
        QApplication::setActiveWindow(&Frame());
        page.GetWnd()->setFocus();
        ASSERT_TRUE(page.GetWnd()->isAncestorOf(QApplication::focusWidget()));
    };
    keysOnThePage(*pages.front());
    const Scene atFirst = Now(pages);

    // The Products page shown while every other page's routes are taken,
    // then the Start page while the Products page's are.
    int taken = 0;
    for (CPropertyPageInfo* shown : {pages[1], pages[0]}) {
        ASSERT_TRUE(Frame().ShowPage(shown, true));
        Idle();
        keysOnThePage(*shown);
        std::vector<CPropertyPageInfo*> hidden;
        for (CPropertyPageInfo* page : pages)
            if (page != shown && (shown == pages[1] || page == pages[1]))
                hidden.push_back(page);
        // A reader reads each of them as not shown.
        for (const UiCheck::ActionNode& control : UiCheck::ActionNodes(Roots(hidden)))
            EXPECT_TRUE(control.node->state().invisible) << control.key;
        Scene before = Now(pages);
        taken += UiCheck::TakeEveryRoute([&] { return Roots(hidden); }, {}, [&](const std::string& what) {
            const Scene after = Now(pages);
            EXPECT_EQ(Changes(before, after), std::vector<std::string>{}) << what;
            EXPECT_EQ(TakeAsked(), std::vector<std::string>{}) << what;
            before = after;
        });
    }
    EXPECT_GT(taken, 60) << "the pages offer few routes";

    ASSERT_TRUE(Frame().ShowPage(pages.front(), true));
    Idle();
    EXPECT_EQ(Changes(atFirst, Now(pages)), std::vector<std::string>{});
    ClickMenu("FileMenu", "&Save");
    Idle();
    EXPECT_EQ(TestSupport::ReadFile(file), saved);
    EXPECT_EQ(controller->Simulated().Received(), atFirst.received);
}

TEST_F(RoadNotShown, EveryWayAReaderActsOnAnOptionsPageNotShownIsNotApplied)
{
    // Developer mode: the maker's page, with the simulated product, too.
    Start({"-m"});
    UiCheck::ActiveReader reader;
    if (!reader.active)
        GTEST_SKIP() << "this platform has no accessibility";
    // Every page of the sheet, shown once (so that OK applies each), as read.
    const auto everyPage = [](COptionsDialog& sheet) {
        std::vector<QAccessibleInterface*> roots;
        for (int index = sheet.GetPageCount() - 1; index >= 0; --index) {
            EXPECT_TRUE(sheet.SetActivePage(index));
            QApplication::processEvents();
            roots.push_back(QAccessible::queryAccessibleInterface(sheet.GetPage(index)));
        }
        return roots;
    };
    std::vector<std::string> atFirst;
    int taken = 0;
    OnDialog<COptionsDialog>([&](COptionsDialog& sheet) {
        const std::vector<QAccessibleInterface*> pages = everyPage(sheet);
        ASSERT_GT(pages.size(), 3u);
        atFirst = UiCheck::TreeReading(pages);
        // General shown, the others not.
        std::vector<QAccessibleInterface*> hidden(pages.begin(), pages.end() - 1);
        ASSERT_EQ(sheet.GetActiveIndex(), 0);
        TakeAsked();
        const auto now = [&] {
            return std::make_tuple(QApplication::focusWidget(), sheet.isVisible(), UiCheck::TreeReading(pages));
        };
        auto before = now();
        taken = UiCheck::TakeEveryRoute([&] { return hidden; }, {}, [&](const std::string& what) {
            const auto after = now();
            EXPECT_EQ(std::get<0>(after), std::get<0>(before)) << what << ": the keys moved";
            EXPECT_TRUE(std::get<1>(after)) << what << ": the sheet closed";
            for (const std::string& line : std::get<2>(after))
                EXPECT_NE(std::find(std::get<2>(before).begin(), std::get<2>(before).end(), line),
                          std::get<2>(before).end())
                    << what << ": reads " << line;
            EXPECT_EQ(TakeAsked(), std::vector<std::string>{}) << what;
            before = after;
        });
        ClickId(sheet, MFCUtil::IDOK);
    }, true);
    ClickMenu("ViewMenu", "&Options");
    Idle();
    EXPECT_GT(taken, 20) << "the pages offer few routes";

    // The sheet opened again reads as the settings were.
    std::vector<std::string> again;
    OnDialog<COptionsDialog>([&](COptionsDialog& sheet) {
        again = UiCheck::TreeReading(everyPage(sheet));
        ClickId(sheet, MFCUtil::IDCANCEL);
    }, true);
    ClickMenu("ViewMenu", "&Options");
    Idle();
    EXPECT_EQ(again, atFirst);
}

}  // namespace
}  // namespace Road
