/*
 * Tests the folder tree together with the property list it drives: selecting a folder in the tree
 * shows its items in the list. Renames, menus and keys go through real Qt events, with answers to
 * messages and menus queued in the responder before the event that asks for them. Results are read
 * from the model as well as from the widgets, because a change has to reach both.
 */
#include "PropertiesFixture.h"

#include "catalogues/Roles.h"
#include "model/items/FolderItem.h"
#include "model/products/SourceKeys.h"
#include "ui/properties/PropertyList.h"
#include "ui/properties/PropertyTree.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

namespace {

using MFCUtil::ToLatin1;

class PropertyTreeTest : public PropertiesTest {
protected:
    void SetUp() override
    {
        PropertiesTest::SetUp();
        // The list comes first because the tree is given a plain pointer to it. TearDown therefore
        // drops the tree before the list, and both before the model.
        list = std::make_unique<CPropertyList>(false, false);
        tree = std::make_unique<CPropertyTree>(list.get(), false);
        tree->resize(300, 500);
        tree->show();
        QApplication::setActiveWindow(tree.get());
        tree->SetRoot(root);
    }
    void TearDown() override
    {
        tree.reset();
        list.reset();
        PropertiesTest::TearDown();
    }
    // Null for an item that has no row of its own in the tree, such as a plain setting. Rows are
    // looked up afresh on each call, so no pointer is kept across a rebuild by SetRoot.
    QTreeWidgetItem* ItemOf(CItem& folder) { return tree->FindTreeItem(&folder); }
    void Select(CItem& folder) { tree->setCurrentItem(ItemOf(folder)); }
    // Renames the selected folder by typing the name and Enter.
    void Rename(const char* name)
    {
        // ASSERT leaves only this helper; the test that called it carries on with its own checks.
        ASSERT_TRUE(tree->BeginRename());
        CStringEdit* editor = tree->GetLabelEditor();
        ASSERT_NE(editor, nullptr);
        // Without this the typed text would be added to the name in the editor instead of
        // replacing it.
        editor->selectAll();
        TypeText(*editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets anything that Enter has queued run before the test looks at the result.
        QCoreApplication::processEvents();
    }
    // Counts from 0: "Direct" is 0, "Music" 1 and "Pallomar" 2.
    CItem& Preset(int n) { return *At("Presets").GetFolder(n); }

    std::unique_ptr<CPropertyList> list;
    std::unique_ptr<CPropertyTree> tree;
};

TEST_F(PropertyTreeTest, ShowsTheFoldersAndDrivesTheList)
{
    ASSERT_EQ(tree->topLevelItemCount(), 8);
    EXPECT_EQ(ToLatin1(tree->topLevelItem(0)->text(0)), "Setup");
    EXPECT_EQ(ItemOf(At("Setup\\Audio"))->parent(), tree->topLevelItem(0));
    EXPECT_EQ(ItemOf(At("Orvane\\Serial number")), nullptr);  // items are the list's
    Select(At("Outputs"));
    EXPECT_EQ(list->GetFolder(), &At("Outputs"));
}

TEST_F(PropertyTreeTest, RenameRefusesAVisibleSiblingsNameWhateverItsCase)
{
    Select(Preset(0));
    // Answers the message about the name in use. That no answer is pending afterwards proves that
    // the message did come up, so the old name was not kept for some other reason.
    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDCANCEL);
    Rename("music");
    EXPECT_EQ(Preset(0).GetName(), "Direct");
    EXPECT_EQ(ToLatin1(ItemOf(Preset(0))->text(0)), "Direct");
    EXPECT_EQ(MFCUtil::CResponder::Instance().PendingAnswers(), 0u);

    Preset(2).SetVisible(false);  // "Pallomar": an invisible sibling's name is free
    Rename("Pallomar");
    EXPECT_EQ(Preset(0).GetName(), "Pallomar");
    EXPECT_EQ(ToLatin1(ItemOf(Preset(0))->text(0)), "Pallomar");
    // The saved name exists only during a rename with its retries; empty means that the rename is
    // over.
    EXPECT_TRUE(tree->GetSavedName().empty());
}

TEST_F(PropertyTreeTest, CancelAfterRetriesPutsBackTheFirstName)
{
    Select(Preset(0));
    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDOK);
    Rename("Music");
    // OK starts the rename again, showing the name the folder had.
    CStringEdit* retry = tree->GetLabelEditor();
    // The retry has to be open already when Rename returns, as the rest of the test types into it
    // directly.
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(ToLatin1(retry->text()), "Direct");
    retry->selectAll();
    TypeText(*retry, "Mono");
    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDCANCEL);
    QTest::keyClick(retry, Qt::Key_Return);
    QCoreApplication::processEvents();
    // Neither "Music" nor "Mono" may stay behind: Cancel goes back to the name from before the
    // first attempt, however many attempts came between.
    EXPECT_EQ(Preset(0).GetName(), "Direct");
    EXPECT_TRUE(tree->GetSavedName().empty());
}

TEST_F(PropertyTreeTest, AFolderWithoutANameItemCannotBeRenamed)
{
    Select(At("Setup"));
    EXPECT_FALSE(tree->BeginRename());
}

TEST_F(PropertyTreeTest, SpaceSwitchesAnOptionalFolder)
{
    // An optional folder holds its own switch as its value, so its text is "Yes" or "No".
    CItem& aux = *At("Sources").GetFolder(2);
    ASSERT_EQ(aux.GetText(), "No");
    Select(aux);
    QTest::keyClick(tree.get(), Qt::Key_Space);
    EXPECT_EQ(aux.GetText(), "Yes");
    EXPECT_EQ(shell.shownFolder, &aux);

    aux.SetWritable(false);
    // Cleared so that the check below sees the second key press and not what the first one left.
    shell.shownFolder = nullptr;
    QTest::keyClick(tree.get(), Qt::Key_Space);
    EXPECT_EQ(aux.GetText(), "Yes");  // not mutable: not switched, but still shown
    EXPECT_EQ(shell.shownFolder, &aux);
}

TEST_F(PropertyTreeTest, RevertToDefaultsIsOfferedWhenSomethingDiffers)
{
    // Nothing differs yet, because SetUp saved the loaded values as the defaults. The check goes
    // down through subfolders: a change in Setup\Audio counts for Setup, but not for its neighbour
    // Outputs.
    EXPECT_FALSE(CPropertyTree::DiffersFromDefaults(&At("Setup")));
    At("Setup\\Audio\\Multi-channel").SetText("No");
    EXPECT_TRUE(CPropertyTree::DiffersFromDefaults(&At("Setup")));
    EXPECT_FALSE(CPropertyTree::DiffersFromDefaults(&At("Outputs")));

    MFCUtil::CResponder::Instance().ScriptResult(CPropertyTree::ID_REVERT_TO_DEFAULTS);
    // The rectangle is in viewport coordinates, so the event goes to the viewport. No folder was
    // selected before, so the last check also shows that the right click selects the row it hits.
    const QRect row = tree->visualItemRect(ItemOf(At("Setup")));
    QContextMenuEvent click(QContextMenuEvent::Mouse, row.center(), tree->viewport()->mapToGlobal(row.center()));
    QCoreApplication::sendEvent(tree->viewport(), &click);
    EXPECT_EQ(At("Setup\\Audio\\Multi-channel").GetText(), "Yes");
    EXPECT_EQ(list->GetFolder(), &At("Setup"));
}

// A product's source folders show the system's sources, not the definition's
// defaults (a Tavin starts with CD, Radio, TV and DVD on): a revert to
// defaults takes its settings back but leaves a free key's folder off, which
// would otherwise come back as a phantom source from the file.
TEST_F(PropertyTreeTest, ARevertToDefaultsLeavesTheSourceFoldersToTheSystem)
{
    UseKey(6, "Tape");  // a phantom
    prompt.allowedInsertDialogs = 1;  // the Tavin's cards
    CProduct* tavin = Make(ProductRoles::TavinV4(), true);
    ASSERT_NE(tavin, nullptr);
    // The keys, in ascending order, whose source folder exists and is switched on. A key without a
    // folder gives null and is passed over.
    const auto present = [tavin] {
        std::vector<int> keys;
        for (int key = 0; key < kSourceKeyCount; ++key)
            if (CItem* folder = tavin->GetSourceFolder(key); folder && folder->GetValue() != 0)
                keys.push_back(key);
        return keys;
    };
    // Pins the state before the revert, so that the same result afterwards means the source
    // folders were left alone.
    ASSERT_EQ(present(), std::vector<int>{6});
    // The tree has to start at the root of all products here, since the new product is not below
    // the reference product that SetUp showed.
    tree->SetRoot(CItem::GetRoot());
    CItem* product = tavin->GetRootItem();

    CItem* crossover = product->Find("Outputs\\Crossover (Music)");
    ASSERT_NE(crossover, nullptr);
    const Util::String initial = crossover->GetText();
    crossover->SetText("120 Hz");
    // Should the setting start at 120 Hz already, there would be no change for the revert to undo,
    // so the test stops here.
    ASSERT_NE(crossover->GetText(), initial);
    ASSERT_TRUE(CPropertyTree::DiffersFromDefaults(product));
    MFCUtil::CResponder::Instance().ScriptResult(CPropertyTree::ID_REVERT_TO_DEFAULTS);
    const QRect row = tree->visualItemRect(ItemOf(*product));
    QContextMenuEvent click(QContextMenuEvent::Mouse, row.center(), tree->viewport()->mapToGlobal(row.center()));
    QCoreApplication::sendEvent(tree->viewport(), &click);
    EXPECT_EQ(crossover->GetText(), initial);
    EXPECT_EQ(present(), std::vector<int>{6});

    // Listed with its folders, a source folder offers no revert of its own.
    CPropertyList folders(true, false);
    folders.SetFolder(tavin->GetSourcesItem());
    // Stays -1 when key 0's folder has no row, which the assertion after the loop catches before
    // the value is used as a row.
    int cd = -1;
    for (int at = 0; at < folders.GetRowCount(); ++at)
        if (folders.GetItemObject(at) == tavin->GetSourceFolder(0))
            cd = at;
    ASSERT_GE(cd, 0);
    QMenu menu;
    int column = 1;
    folders.BuildItemMenu(menu, cd, column);
    // With an empty menu the loop below would check nothing and still pass.
    ASSERT_FALSE(menu.actions().isEmpty());
    // Only the start of the text is compared, because the default's value follows it in brackets.
    for (QAction* action : menu.actions())
        EXPECT_FALSE(action->text().startsWith("Re&vert")) << ToLatin1(action->text());
}

TEST_F(PropertyTreeTest, FindsFoldersAndItems)
{
    int row = -1;
    const unsigned exact = CPropertyTree::FR_DOWN | CPropertyTree::FR_WHOLEWORD | CPropertyTree::FR_MATCHCASE;
    EXPECT_EQ(tree->FindNext("music", exact, nullptr, row), nullptr);
    // A null start searches from the top. When the folder's own name matches, row is -1; when an
    // item inside it matches, row is that item's index in the list, which by then shows the folder
    // and has the row selected.
    QTreeWidgetItem* found = tree->FindNext("Music", exact, nullptr, row);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(CPropertyTree::GetFolder(found), &Preset(1));
    EXPECT_EQ(row, -1);
    // Not whole names, any case: "music" first occurs in a folder's item name.
    found = tree->FindNext("MUSIC", CPropertyTree::FR_DOWN, nullptr, row);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(CPropertyTree::GetFolder(found), &At("Outputs"));
    EXPECT_EQ(list->GetItemObject(row), &At("Outputs\\Crossover (Music)"));
    EXPECT_EQ(list->GetSelectedRow(), row);
    // Searching on finds the next occurrence, and up from there the one before.
    QTreeWidgetItem* next = tree->FindNext("MUSIC", CPropertyTree::FR_DOWN, found, row);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(CPropertyTree::GetFolder(next), &Preset(1));
    // Without FR_DOWN the search goes up, and with no flags at all it still ignores case and
    // accepts part of a name.
    EXPECT_EQ(tree->FindNext("MUSIC", 0, next, row), found);
    // The bracket is matched as a plain character, so the search text is not a pattern.
    EXPECT_TRUE(CPropertyTree::MatchText("Crossover (Music)", "(mus", 0));
    EXPECT_FALSE(CPropertyTree::MatchText("Crossover (Music)", "(mus", CPropertyTree::FR_MATCHCASE));
}

TEST_F(PropertyTreeTest, BackAndForwardWalkTheSelections)
{
    Select(At("Setup"));
    Select(At("System"));
    Select(At("Orvane"));
    CUndo& history = tree->GetHistory();
    // Three selections make two steps, as the first has nothing before it to go back to.
    EXPECT_EQ(history.GetUndoCount(), 2);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(tree->GetSelectedFolder(), &At("System"));
    EXPECT_EQ(list->GetFolder(), &At("System"));
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(tree->GetSelectedFolder(), &At("Setup"));
    EXPECT_FALSE(history.Undo());
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(tree->GetSelectedFolder(), &At("System"));
    EXPECT_EQ(history.GetRedoCount(), 1);
    Select(At("Tuner"));
    // A new selection after going back drops the way forward: Orvane could still be reached by
    // Redo until Tuner was selected. Undo then leads from Tuner to System, where the user was at
    // that moment.
    EXPECT_EQ(history.GetRedoCount(), 0);
    EXPECT_FALSE(history.Redo());
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(tree->GetSelectedFolder(), &At("System"));
}

TEST_F(PropertyTreeTest, SetRootKeepsExpansionAndSelection)
{
    ItemOf(At("Setup"))->setExpanded(true);
    Select(At("Setup\\Audio"));
    // Setting the same root again must bring back the open and selected folders, and leave closed
    // ones closed. A null root empties the tree and takes the folder away from the list too, so
    // the list keeps no item of a root that is gone.
    tree->SetRoot(root);
    EXPECT_TRUE(ItemOf(At("Setup"))->isExpanded());
    EXPECT_FALSE(ItemOf(At("Outputs"))->isExpanded());
    EXPECT_EQ(tree->GetSelectedFolder(), &At("Setup\\Audio"));
    EXPECT_EQ(list->GetFolder(), &At("Setup\\Audio"));
    tree->SetRoot(nullptr);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(list->GetFolder(), nullptr);
}

}  // namespace
