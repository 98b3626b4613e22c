/*
 * Drives the setup wizard's component page through a real sheet and checks which components end up
 * selected. Each test loads manifests into the component trees, opens the sheet on them, then
 * ticks items, presses keys or buttons and reads the result from the records, the page or the
 * accessibility events. Questions are answered by a shared responder: answers are scripted before
 * the step that asks, are used in order, and the questions asked are compared afterwards. The
 * component trees live outside the sheet, so manifests and registry versions have to be in place
 * before the page is opened.
 */
#include "SetupAppFixture.h"

#include "../engine/Files.h"

#include "foundation/RegistryKey.h"
#include "setup/engine/InstallInfo.h"
#include "setup/wizard/SetupSheet.h"
#include "setup/wizard/StatusPage.h"
#include "setup/wizard/StatusTree.h"
#include "support/Sandbox.h"
#include "uicheck/AccessibleWalk.h"
#include "uicheck/ActiveReader.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/controls/ReaderEvents.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/WindowUtil.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTabBar>

#include <cstdlib>
#include <memory>

using Page = CSetupApp::Page;
namespace fs = std::filesystem;

namespace {

// Scripted as answers beside the standard ones. Either one settles the question at hand and those
// still to come in the same run, so no further answer is scripted after it.
constexpr int idYesToAll = 14;
constexpr int idNoToAll = 15;

// Local components a, b, c in the group "Tools" at version 2, and downloadable
// ones at the version given, in a group of the same name.
class SelectionTest : public SetupTest::SetupAppTest {
protected:
    // The sheet is destroyed before the base class tears down. Left to the fixture's destructor,
    // it would go only after that.
    void TearDown() override
    {
        sheet.reset();
        SetupAppTest::TearDown();
    }
    // A null webVersion leaves the downloadable tree unloaded, and withLocal false does the same
    // for the local one. Both manifests give the same ids, so a component can stand in both trees
    // and differ only in version. Each href names the one-byte x.txt, which gives the components a
    // size.
    void Load(const char* webVersion, bool withLocal = true)
    {
        const fs::path folder = TestSupport::MakeScratchFolder("trees");
        TestFiles::WriteText(folder / "x.txt", "x");
        const auto manifest = [](const char* version) {
            return Util::String::Format(
                R"(<components><node name="Tools">
                   <component id="a" name="A" version="%s" href="x.txt"><description>About <b>A</b> and <i>its</i> tools.</description>
                     <date>1970-01-01</date></component>
                   <component id="b" name="B" version="%s" href="x.txt"/>
                   <component id="c" name="C" version="%s" href="x.txt"/></node></components>)",
                version, version, version);
        };
        if (withLocal) {
            TestFiles::WriteText(folder / "local.xml", manifest("2.0.0.0"));
            app.LoadManifest((folder / "local.xml").c_str(), true);
        }
        if (webVersion) {
            app.localFolder = folder.c_str();
            TestFiles::WriteText(folder / "components.xml", manifest(webVersion));
            app.LoadManifest((folder / "components.xml").c_str(), false);
        }
    }
    // Builds a new sheet in place of any earlier one, with the status page at index 0 and the
    // finish page at 1; tests read those indexes to see whether Next went on. The result is null
    // when the active page is not a status page, so callers assert on it before use.
    CStatusPage* Open()
    {
        sheet = std::make_unique<CSetupSheet>("");
        sheet->SetWizardMode();
        CSetupApp::AddPages(*sheet, {Page::Status, Page::Finish});
        sheet->show();
        return dynamic_cast<CStatusPage*>(sheet->GetActivePage());
    }
    // Reads the records themselves, not the tree items, in the order they are walked. Groups are
    // left out, so the manifests of Load give three flags for a, b and c: {false, true, true}
    // means b and c are selected.
    static std::vector<bool> Selected(bool local)
    {
        std::vector<bool> flags;
        Setup::ForEachRecord(local ? Setup::GetLocalRoot() : Setup::GetDownloadableRoot(),
                             [&flags](CInstallInfo& record) {
                                 if (record.isComponent)
                                     flags.push_back(record.selected);
                             });
        return flags;
    }

    std::unique_ptr<CSetupSheet> sheet;
};

TEST_F(SelectionTest, TicksCascadeThroughGroupsAndLeaveTheOtherTree)
{
    Load("3.0.0.0");
    CStatusPage* page = Open();
    ASSERT_NE(page, nullptr);
    CStatusTree& local = page->GetTree(true);
    CStatusTree& web = page->GetTree(false);
    QTreeWidgetItem* tools = local.FindItem("Tools");
    ASSERT_NE(tools, nullptr);

    local.SetCheck(tools, CStatusTree::CHECK_ON);
    EXPECT_EQ(Selected(true), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(Selected(false), (std::vector<bool>{false, false, false}));
    local.SetCheck(local.FindItem("b"), CStatusTree::CHECK_OFF);
    EXPECT_EQ(local.GetCheck(tools), CStatusTree::CHECK_PARTLY);

    // Ticking b in the other tree unticks a's group there, b here.
    web.SetCheck(web.FindItem("a"), CStatusTree::CHECK_ON);
    // The local flags were {true, false, true} after b was unticked. Ticking a for download takes
    // away its local tick, as a component is selected in one tree at most, and leaves c alone.
    EXPECT_EQ(Selected(true), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(Selected(false), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(local.GetCheck(local.FindItem("a")), CStatusTree::CHECK_OFF);
    EXPECT_EQ(web.GetCheck(web.FindItem("Tools")), CStatusTree::CHECK_PARTLY);
    // The downloads are 3.0 against 2.0 here, so ticking one raises no question about an older
    // version.
    EXPECT_TRUE(Asked().empty());
}

// A group shows its members' ticks, counted over the members it keeps: a
// group left empty is taken out, and the page fills its trees anew each
// time it is shown.
TEST_F(SelectionTest, AGroupFollowsTheMembersItKeeps)
{
    const fs::path folder = TestSupport::MakeScratchFolder("trees");
    TestFiles::WriteText(folder / "x.txt", "x");
    // One empty group stands between the components and one after them. If either were counted as
    // a member, ticking a and b would leave Tools partly ticked.
    TestFiles::WriteText(folder / "local.xml", R"(<components><node name="Tools">
        <component id="a" name="A" href="x.txt"/><node name="Later"/>
        <component id="b" name="B" href="x.txt"/><node name="Never"/></node></components>)");
    app.LoadManifest((folder / "local.xml").c_str(), true);
    CStatusPage* page = Open();
    ASSERT_NE(page, nullptr);
    CStatusTree& tree = page->GetTree(true);
    const auto toggle = [&tree](const char* key) {
        tree.setCurrentItem(tree.FindItem(key));
        QTest::keyClick(&tree, Qt::Key_Space);
    };
    // Each pass ends with both components unticked again, so the second starts from the same state
    // and shows that filling the trees again neither brings back the empty groups nor upsets the
    // count.
    for (int fill = 0; fill < 2; ++fill) {
        SCOPED_TRACE(fill);
        page->Refresh();
        EXPECT_EQ(tree.FindItem("Later"), nullptr);
        EXPECT_EQ(tree.FindItem("Never"), nullptr);
        toggle("a");
        EXPECT_EQ(tree.GetCheck(tree.FindItem("Tools")), CStatusTree::CHECK_PARTLY);
        toggle("b");
        EXPECT_EQ(tree.GetCheck(tree.FindItem("Tools")), CStatusTree::CHECK_ON);
        toggle("a");
        toggle("b");
        EXPECT_EQ(tree.GetCheck(tree.FindItem("Tools")), CStatusTree::CHECK_OFF);
    }
}

TEST_F(SelectionTest, OlderDownloadsAreAskedAboutUntilAnAnswerForAll)
{
    Load("1.0.0.0");
    CStatusPage* page = Open();
    ASSERT_NE(page, nullptr);
    CStatusTree& web = page->GetTree(false);
    auto& responder = MFCUtil::CResponder::Instance();

    // No is used up by a and Yes to All by b, which also covers c. That makes two questions for
    // three components and the flags {false, true, true}.
    responder.ScriptResult(MFCUtil::IDNO);
    responder.ScriptResult(idYesToAll);
    web.SetCheck(web.FindItem("Tools"), CStatusTree::CHECK_ON);
    EXPECT_EQ(Asked().size(), 2u);
    EXPECT_EQ(Asked()[0], "A|The local version [2.0] is more recent.\nAre you sure you wish to download an "
                          "older version?");
    EXPECT_EQ(Selected(false), (std::vector<bool>{false, true, true}));

    responder.Reset();
    responder.SetUnattended(true);
    // Unticking comes before an answer is scripted, and the single question counted below covers
    // both calls: only ticking asks. That it asks again also shows that the earlier Yes to All
    // held for its own run only.
    web.SetCheck(web.FindItem("Tools"), CStatusTree::CHECK_OFF);
    responder.ScriptResult(idNoToAll);
    web.SetCheck(web.FindItem("Tools"), CStatusTree::CHECK_ON);
    EXPECT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Selected(false), (std::vector<bool>{false, false, false}));
    // Ticking the group does not leave it ticked when every member was refused: its mark follows
    // what the members ended up with.
    EXPECT_EQ(web.GetCheck(web.FindItem("Tools")), CStatusTree::CHECK_OFF);
}

TEST_F(SelectionTest, TabsDetailsAndTheDetailsMenu)
{
    Load("3.0.0.0");
    CStatusPage* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->GetTabs()->isHidden());
    // With both trees loaded the page opens on the second tab, the downloadable tree; tab 0 is the
    // local one.
    EXPECT_EQ(page->GetTabs()->currentIndex(), 1);
    EXPECT_EQ(&page->GetVisibleTree(), &page->GetTree(false));
    EXPECT_TRUE(page->GetTree(true).isHidden());
    EXPECT_TRUE(UiCheck::LooksRight(*sheet));
    // Saves a picture of the page only when the variable names a folder; the result of saving is
    // not checked, so it cannot fail the test.
    if (const char* folder = std::getenv("ORVANE_GRAB_DIR"))
        sheet->grab().save(QString::fromLatin1(folder) + "/components.png");

    CStatusTree& web = page->GetTree(false);
    // The hidden tree stays where it was while the arrows move in the shown
    // one: a screen reader would be told of focus on its cells.
    QTreeWidgetItem* hiddenCurrent = page->GetTree(true).currentItem();
    web.setCurrentItem(web.FindItem("Tools"));
    EXPECT_EQ(page->DetailLines(), (QStringList{"Properties:", "", "(select a sub-component)"}));
    web.setCurrentItem(web.FindItem("a"));
    EXPECT_EQ(page->GetTree(true).currentItem(), hiddenCurrent);
    const QStringList lines = page->DetailLines();
    // The manifest dates a 1970-01-01, and the details leave that date out instead of showing it.
    EXPECT_FALSE(lines.join('\n').contains("Date:")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("Installed version:\tNone"));
    EXPECT_TRUE(lines.contains("Available version:\t3.0"));

    // Switching tabs shows the local tree with the same component selected.
    page->SelectTab(0);
    EXPECT_EQ(&page->GetVisibleTree(), &page->GetTree(true));
    EXPECT_FALSE(page->GetTree(true).isHidden());
    EXPECT_EQ(page->GetTree(true).currentItem(), page->GetTree(true).FindItem("a"));
    EXPECT_TRUE(page->DetailLines().contains("Web version is more recent."));

    // Details: greyed for b, which has no description.
    MFCUtil::CResponder::Instance().ScriptResult(0);
    MFCUtil::CResponder::Instance().ScriptResult(CStatusTree::ID_DETAILS);
    web.ShowDetailsMenu(web.FindItem("b"));
    // The flag tells of the last menu shown, so it is read here, before the menu for a sets it
    // anew.
    EXPECT_FALSE(web.detailsMenuEnabled);
    // For a, whose description has inline markup, it is offered and opens the description.
    EXPECT_EQ(web.ShowDetailsMenu(web.FindItem("a")), CStatusTree::ID_DETAILS);
    EXPECT_TRUE(web.detailsMenuEnabled);
    const auto& asked = MFCUtil::CResponder::Instance().Asked();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].caption, "A Details");
}

TEST_F(SelectionTest, OnlyDownloadableComponentsNeedNoTabs)
{
    Load("3.0.0.0", false);
    CStatusPage* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->GetTabs()->isHidden());
    EXPECT_EQ(&page->GetVisibleTree(), &page->GetTree(false));
    EXPECT_FALSE(MFCUtil::GetDlgItem(page, CStatusPage::IDC_DOWNLOAD)->isHidden());
    // The sentence's access key reaches the tree shown, not the hidden tabs.
    EXPECT_TRUE(UiCheck::LooksRight(*sheet));
    auto* text = qobject_cast<QLabel*>(MFCUtil::GetDlgItem(page, Setup::IDC_PAGE_TEXT));
    ASSERT_NE(text, nullptr);
    const QString sentence = text->text();
    const qsizetype at = sentence.indexOf(QLatin1Char('&'));
    // The character after the ampersand is the access key, so the sentence must hold one before
    // the next lines can take it. The key is read from the text, which lets the wording change
    // without breaking the test.
    ASSERT_GE(at, 0) << sentence.toStdString();
    // Shortcuts and focus go by the active window, so the sheet has to be made active before the
    // key is sent.
    QApplication::setActiveWindow(sheet.get());
    QTest::keyClick(sheet.get(), sentence.at(at + 1).toLatin1(), Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), &page->GetTree(false));
}

// The tabs switched by keys show the other tree, standing on the component
// the first stood on: a reader is told of the tab that holds the keys, never
// of a tree's item while the keys stay on the tabs.
TEST_F(SelectionTest, SwitchingTheTabsByKeysTellsAReaderOfNoHiddenItem)
{
    UiCheck::ActiveReader reader;
    if (!reader.active)
        GTEST_SKIP() << "this platform has no accessibility";
    Load("3.0.0.0");
    CStatusPage* page = Open();
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->GetTabs()->isHidden());
    CStatusTree& shown = page->GetVisibleTree();
    shown.setCurrentItem(shown.topLevelItem(0));
    QApplication::setActiveWindow(sheet.get());
    page->GetTabs()->setFocus();
    // Drops what was told while the window opened and the tabs took the focus, so that only the
    // key presses below are judged.
    reader.focus.clear();
    // From tab 1 the keys lead to 0, 1 and 0 again, so each tree is both shown and hidden at least
    // once.
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Left})
        QTest::keyClick(page->GetTabs(), key);
    // Without this, a reader that heard nothing at all would pass the check for hidden items.
    EXPECT_FALSE(reader.focus.empty()) << "the reader follows the tabs";
    EXPECT_EQ(reader.HiddenFocus(), std::vector<std::string>{});
}

// What a screen reader hears of the tree, read as the desktop's bridge reads
// it: each shown group and component as a check box, ticked, unticked or
// partly ticked, one that opens only where it is a group, a toggle as its
// action, and a tick by the space bar told as a change of its tick.
namespace {
// Holds plain pointers to interfaces this test does not own, so they are read while the tree still
// stands. The list outlives the test, which is why it is cleared before listening starts.
std::vector<QAccessibleInterface*> ticksTold;
}  // namespace

TEST_F(SelectionTest, AScreenReaderHearsTheComponentTicks)
{
    Load(nullptr);
    CStatusPage* page = Open();
    ASSERT_NE(page, nullptr);
    CStatusTree& tree = page->GetTree(true);
    // Unticking the group first gives a known start, whatever was selected before; ticking a then
    // leaves Tools partly ticked.
    tree.SetCheck(tree.FindItem("Tools"), CStatusTree::CHECK_OFF);
    tree.SetCheck(tree.FindItem("a"), CStatusTree::CHECK_ON);
    tree.expandAll();
    // Puts the item's name, role, state and action into one line, such as "A check box ticked
    // toggles". An unexpected role shows as its number, so a failure tells what was found. The
    // state is that at the moment of the call, not at the time of an event.
    const auto heard = [](QAccessibleInterface* item) {
        const QAccessible::State state = item->state();
        const QAccessibleActionInterface* actions = item->actionInterface();
        return item->text(QAccessible::Name).toStdString() +
               (item->role() == QAccessible::CheckBox ? " check box" : " (role " + std::to_string(item->role()) + ")") +
               (state.checked ? " ticked" : state.checkStateMixed ? " partly ticked" : " unticked") +
               (state.expanded ? " expanded" : "") +
               (actions && actions->actionNames().contains(QAccessibleActionInterface::toggleAction()) ? " toggles"
                                                                                                       : "");
    };
    const auto read = [&tree, &heard] {
        std::vector<std::string> items;
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&tree);
        // A plain expectation with a return of its own, since a fatal assertion cannot be used in
        // a lambda that returns a value.
        EXPECT_NE(view, nullptr);
        if (!view)
            return items;
        EXPECT_FALSE(view->text(QAccessible::Name).isEmpty());
        for (int index = 0; index < view->childCount(); ++index)
            if (QAccessibleInterface* item = view->child(index); item && !item->state().invisible)
                items.push_back(heard(item));
        return items;
    };
    EXPECT_EQ(read(), (std::vector<std::string>{"Tools check box partly ticked expanded toggles",
                                                "A check box ticked toggles", "B check box unticked toggles",
                                                "C check box unticked toggles"}));

    ticksTold.clear();
    MFCUtil::ListenToReader([](QAccessibleEvent& event) {
        // Only changes of the tick itself are kept. Tools holds a and b but not c after this key,
        // so it stays partly ticked and must not be told.
        if (event.type() == QAccessible::StateChanged &&
            static_cast<QAccessibleStateChangeEvent&>(event).changedStates().checked)
            ticksTold.push_back(event.accessibleInterface());
    });
    tree.setFocus();
    tree.setCurrentItem(tree.FindItem("b"));
    QTest::keyClick(&tree, Qt::Key_Space);
    MFCUtil::ListenToReader({});
    std::vector<std::string> told;
    for (QAccessibleInterface* item : ticksTold)
        told.push_back(item ? heard(item) : "nothing");
    EXPECT_EQ(told, (std::vector<std::string>{"B check box ticked toggles"}));
    EXPECT_EQ(read(), (std::vector<std::string>{"Tools check box partly ticked expanded toggles",
                                                "A check box ticked toggles", "B check box ticked toggles",
                                                "C check box unticked toggles"}));

    // The reader's own toggle ticks as the space bar does.
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&tree);
    ASSERT_NE(view, nullptr);
    // The rows run Tools, A, B, C, so the last child is C, the one component still unticked.
    QAccessibleInterface* last = view->child(view->childCount() - 1);
    ASSERT_NE(last, nullptr);
    ASSERT_NE(last->actionInterface(), nullptr);
    // Each event tells one change: the desktop's bridge tells one state of an
    // event and drops the rest.
    std::vector<std::string> changes;
    MFCUtil::ListenToReader([&](QAccessibleEvent& event) {
        if (event.type() != QAccessible::StateChanged)
            return;
        const QAccessible::State state = static_cast<QAccessibleStateChangeEvent&>(event).changedStates();
        std::string told;
        // An event that carried two changes would be written "tick+partly". The expected lines
        // hold no "+", and so they check that each change comes as an event of its own.
        for (const auto& [flag, word] : {std::pair{state.checked, "tick"}, std::pair{state.checkStateMixed, "partly"},
                                         std::pair{state.expanded, "open"}})
            if (flag)
                told += std::string(told.empty() ? "" : "+") + word;
        changes.push_back(told + " " + heard(event.accessibleInterface()));
    });
    last->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(read().front(), "Tools check box ticked expanded toggles");
    // The group no longer partly ticked and then closed are both told.
    tree.collapseItem(tree.FindItem("Tools"));
    MFCUtil::ListenToReader({});
    // C is the last member to be ticked, so Tools goes from partly to fully ticked and is told
    // twice, once for each state. The last line lacks "expanded" because the group is read after
    // it has closed.
    EXPECT_EQ(changes, (std::vector<std::string>{"tick C check box ticked toggles", "partly C check box ticked toggles",
                                                 "tick Tools check box ticked expanded toggles",
                                                 "partly Tools check box ticked expanded toggles",
                                                 "open Tools check box ticked toggles"}));
    // The reader's toggle reaches the records too, not just the marks in the tree.
    EXPECT_EQ(Selected(true), (std::vector<bool>{true, true, true}));
}

// Every control of the wizard's pages is named for a screen reader, and the
// window is titled by the page it shows.
TEST_F(SelectionTest, EveryPageAndTheWizardWindowAreNamedForAScreenReader)
{
    Load("3.0.0.0");
    sheet = std::make_unique<CSetupSheet>("");
    sheet->SetWizardMode();
    CSetupApp::AddPages(*sheet, {Page::Welcome, Page::Status, Page::Folder, Page::InstallProgress, Page::Finish});
    sheet->show();
    for (int index = 0; index < sheet->GetPageCount(); ++index) {
        ASSERT_TRUE(sheet->SetActivePage(index));
        // Lets the events posted by the change of page run before titles and names are read.
        QApplication::processEvents();
        const std::string title = sheet->GetActivePage()->GetTitle();
        SCOPED_TRACE(title);
        EXPECT_EQ(sheet->windowTitle().toStdString(), title);
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(sheet.get());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->text(QAccessible::Name).toStdString(), title);
        UiCheck::AccessibleWalk walk(*sheet);
        // Both lists are compared with an empty one instead of being counted, so a failure prints
        // the controls concerned.
        EXPECT_EQ(walk.unnamed, std::vector<std::string>{});
        EXPECT_EQ(walk.mouseOnly, std::vector<std::string>{});
    }
}

// However long the names, the page's controls keep clear of one another: the
// tree scrolls, and the sizes below it stay whole and readable.
TEST_F(SelectionTest, LongNamesLeaveTheTreeClearOfTheSizesBelowIt)
{
    for (const int length : {1, 60, 300}) {
        SCOPED_TRACE(length);
        // Three passes run within one test, so the trees are emptied first; each pass is to show
        // only the names of its own length.
        Setup::ResetComponentTrees();
        const std::string name(static_cast<std::size_t>(length), 'N');
        const fs::path folder = TestSupport::MakeScratchFolder("long-names");
        TestFiles::WriteText(folder / "x.txt", "x");
        const Util::String manifest = Util::String::Format(
            R"(<components><node name="Group %s"><component id="a" name="A %s" version="3.0.0.0" href="x.txt"/>
               <component id="b" name="B %s" version="3.0.0.0" href="x.txt"/></node></components>)",
            name.c_str(), name.c_str(), name.c_str());
        TestFiles::WriteText(folder / "local.xml", manifest);
        app.LoadManifest((folder / "local.xml").c_str(), true);
        app.localFolder = folder.c_str();
        TestFiles::WriteText(folder / "components.xml", manifest);
        app.LoadManifest((folder / "components.xml").c_str(), false);
        CStatusPage* page = Open();
        ASSERT_NE(page, nullptr);
        // Runs the event loop for a moment so that the layout has settled before positions are
        // read.
        QTest::qWait(20);

        const QWidget& tree = page->GetVisibleTree();
        const QWidget* download = MFCUtil::GetDlgItem(page, CStatusPage::IDC_DOWNLOAD);
        const QWidget* space = MFCUtil::GetDlgItem(page, CStatusPage::IDC_SPACE);
        const QWidget* location = MFCUtil::GetDlgItem(page, CStatusPage::IDC_LOCATION);
        ASSERT_TRUE(download && space && location);
        // The checks go down the page from the tree to its lower edge, each control against the
        // next. Bottom is the last pixel row a control covers: one at 10 with a height of 20 ends
        // at 29.
        EXPECT_LE(tree.geometry().bottom(), download->geometry().top());
        EXPECT_LE(download->geometry().bottom(), space->geometry().top());
        EXPECT_LE(space->geometry().bottom(), location->geometry().top());
        EXPECT_LE(location->geometry().bottom(), page->height());
        EXPECT_GE(tree.height(), tree.minimumHeight());
        EXPECT_TRUE(UiCheck::LooksRight(*sheet));
        // The page goes before the next pass empties the component trees that it shows.
        sheet.reset();
    }
}

// Ticked components that are installed already (an update, a repair) are
// written again: the space they take is required, never nothing.
TEST_F(SelectionTest, TickedInstalledComponentsCountInTheSpaceRequired)
{
    for (const char* id : {"a", "b", "c"})
        WinUtil::CRegistryKey(HKEY_LOCAL_MACHINE, Util::String(Setup::componentsKey) + id)
            .WriteString("version", "2.0.0.0");
    Load(nullptr);
    Setup::ForEachRecord(Setup::GetLocalRoot(), [](CInstallInfo& record) { record.selected = record.isComponent; });
    const std::int64_t ticked = Setup::GetLocalRoot().GetInstallSize(true);
    // Keeps the comparison below from passing as nothing against nothing.
    ASSERT_GT(ticked, 0);
    CStatusPage* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetSpaceRequired(), ticked);
}

TEST_F(SelectionTest, InstalledComponentsAreAskedAboutOnNext)
{
    Load(nullptr);
    for (const char* id : {"a", "b"})
        WinUtil::CRegistryKey(HKEY_LOCAL_MACHINE, Util::String(Setup::componentsKey) + id)
            .WriteString("version", "2.0.0.0");
    WinUtil::CRegistryKey(HKEY_LOCAL_MACHINE, Util::String(Setup::componentsKey) + "c")
        .WriteString("version", "4.0.0.0");
    // The trees are emptied and the manifest loaded again, so the records are built with the
    // installed versions already in the registry. Against 2.0 in the manifest, a and b are then
    // reinstalls and c, at 4.0, a downgrade.
    Setup::ResetComponentTrees();
    Load(nullptr);
    Setup::ForEachRecord(Setup::GetLocalRoot(), [](CInstallInfo& record) { record.selected = record.isComponent; });
    CStatusPage* page = Open();
    ASSERT_NE(page, nullptr);
    auto& responder = MFCUtil::CResponder::Instance();

    // Yes answers for a and Cancel for b. Cancel ends the run: c is never asked about, the wizard
    // stays on the page and all three ticks remain, a's included.
    responder.ScriptResult(MFCUtil::IDYES);
    responder.ScriptResult(MFCUtil::IDCANCEL);
    sheet->PressButton(MFCUtil::PSBTN_NEXT);
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    ASSERT_EQ(Asked().size(), 2u);
    EXPECT_EQ(Asked()[0], "A v2.0|This component is already installed. Do you wish to reinstall it?");
    EXPECT_EQ(Selected(true), (std::vector<bool>{true, true, true}));

    // The second attempt starts over at a, so the Yes given before is not remembered, and the one
    // question counted below is this attempt's alone.
    responder.Reset();
    responder.SetUnattended(true);
    responder.ScriptResult(idNoToAll);
    page->OnKickIdle();
    sheet->PressButton(MFCUtil::PSBTN_NEXT);
    // No to All: a, b and the downgrade of c, all without further questions.
    EXPECT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Selected(true), (std::vector<bool>{false, false, false}));
}

TEST_F(SelectionTest, DowngradeQuestionQuotesTheInstalledVersion)
{
    // Only c is installed, so a and b raise no question and a single answer is enough.
    WinUtil::CRegistryKey(HKEY_LOCAL_MACHINE, Util::String(Setup::componentsKey) + "c")
        .WriteString("version", "4.0.0.0");
    Load(nullptr);
    Setup::ForEachRecord(Setup::GetLocalRoot(), [](CInstallInfo& record) { record.selected = record.isComponent; });
    Open();
    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDNO);
    sheet->PressButton(MFCUtil::PSBTN_NEXT);
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0], "C 2.0|A later version (4.0) of this component is already installed.\n"
                          "Do you wish to overwrite it with the earlier version?");
    EXPECT_EQ(Selected(true), (std::vector<bool>{true, true, false}));
    // No drops the component and lets the wizard go on to the finish page, unlike Cancel, which
    // keeps it where it is.
    EXPECT_EQ(sheet->GetActiveIndex(), 1);
}

}  // namespace
