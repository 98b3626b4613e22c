// The presets page over the shipped Tavin and Hovan definitions: the tree of
// groups, copies to free user presets and over others, names kept unique,
// deletes, reverts, group edits that reach every preset of the group, the
// loudspeaker-dependent items and the printout.

#include "EditorsFixture.h"

#include "catalogues/Roles.h"
#include "model/items/FolderItem.h"
#include "model/items/Item.h"
#include "model/products/PresetProduct.h"
#include "model/products/Product.h"
#include "model/system/Speaker.h"
#include "ui/editors/PresetList.h"
#include "ui/editors/PresetMappingList.h"
#include "ui/editors/PresetTree.h"
#include "ui/editors/PresetView.h"
#include "ui/properties/ItemEditors.h"
#include "uicheck/CellStates.h"
#include "uicheck/MessageBoxKey.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/core/Beep.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/core/Text.h"
#include "uiframework/printing/Printable.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

using MFCUtil::CResponder;
using MFCUtil::ToLatin1;
using SP = CSpeakerType::SpeakerPosition;

// Fixture for one product with one page over it. A test calls Show first, since product, presets
// and page are null until then. The helpers find entries and rows by the text on show, so a test
// that renames or copies a preset looks its entry up again under the new name.
class PresetsPageTest : public EditorsTest {
protected:
    // The page was built over references to the product, so it has to go before the base fixture
    // tears down what lies beneath it.
    void TearDown() override
    {
        page.reset();
        EditorsTest::TearDown();
    }
    // Builds a fresh product of the given type and a shown page over it. It may be called again
    // within one test, as the loop over both families does; entries, folders and the page
    // reference from an earlier call are then no longer valid.
    CPresetView& Show(const CProductType* type = ProductRoles::TavinV4())
    {
        // The former page still refers to the former product, so it is destroyed before the system
        // is.
        page.reset();
        DestroySystem();
        controller = Make(type);
        EXPECT_NE(controller, nullptr);
        // The same object seen through its preset interface, not a second one: a type without
        // presets gives null here and fails the test.
        presets = dynamic_cast<CPresetProduct*>(controller);
        EXPECT_NE(presets, nullptr);
        page = std::make_unique<CPresetView>(*controller, *presets);
        page->resize(1000, 560);
        page->show();
        // Widgets take the keyboard focus only in an active window, and the tests that type or
        // check the focus depend on it.
        QApplication::setActiveWindow(page.get());
        // Entering the page brings it up to date with the system. A test that adds loudspeakers
        // afterwards has to enter again before the names follow.
        page->OnEnter(1);
        return *page;
    }
    CPresetTree& Tree() { return page->GetTree(); }
    CPresetList& List() { return page->GetList(); }
    // The entry of the text under the group entry; the test fails without one.
    QTreeWidgetItem* Entry(int group, const char* text)
    {
        // A missing group skips the loop and ends in the same failure as a missing text. The
        // caller still gets null, so tests that go on to use the entry assert on it first.
        QTreeWidgetItem* groupItem = Tree().GetGroupItem(group);
        for (int at = 0; groupItem && at < groupItem->childCount(); ++at)
            if (ToLatin1(groupItem->child(at)->text(0)) == text)
                return groupItem->child(at);
        ADD_FAILURE() << "no entry " << text;
        return nullptr;
    }
    // The entries' texts joined by "|".
    static std::string Texts(QTreeWidgetItem* group)
    {
        // The texts keep the tree's order, so a comparison checks the sorting as well as the
        // contents.
        QStringList texts;
        for (int at = 0; at < group->childCount(); ++at)
            texts << group->child(at)->text(0);
        return texts.join('|').toStdString();
    }
    // The entries of the entry's menu joined by "|", "-" for a greyed one, "/"
    // before a submenu's.
    std::string Menu(QTreeWidgetItem* item)
    {
        // The menu is only built, not shown. Its actions live no longer than this local, which is
        // why texts are returned. Shortcut ampersands stay in them: a greyed submenu entry reads
        // "/-&New Preset".
        QMenu menu;
        Tree().BuildMenu(item, menu);
        QStringList entries;
        const auto add = [&entries](QAction* action, const QString& prefix) {
            if (!action->isSeparator())
                entries << prefix + (action->isEnabled() ? "" : "-") + action->text();
        };
        for (QAction* action : menu.actions()) {
            add(action, "");
            // One level of submenu is read; its entries follow directly after the entry that opens
            // it.
            if (QMenu* sub = action->menu())
                for (QAction* inner : sub->actions())
                    add(inner, "/");
        }
        return entries.join('|').toStdString();
    }
    // Copies the entry to a new user preset, as the menu's command does.
    CFolderItem* CopyToNew(QTreeWidgetItem* item)
    {
        // Null when the tree makes no copy, for instance with no user preset left. Otherwise it is
        // the folder behind the new entry, which the tests compare with the product's preset at a
        // position.
        QTreeWidgetItem* entry = Tree().CopyToNew(item);
        return entry ? CPresetTree::GetFolder(entry)->AsFolder() : nullptr;
    }
    // Renames the entry by typing the name and Enter.
    void Rename(QTreeWidgetItem* item, const char* name)
    {
        // A failed ASSERT leaves only this helper, not the calling test. A name that clashes
        // raises a question during the Enter below, so the caller has to script the answer
        // beforehand.
        ASSERT_TRUE(Tree().BeginLabelEdit(item));
        CStringEdit* editor = Tree().GetLabelEditor();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromLatin1(name));
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets work that the Enter has queued finish, so that the caller sees the final name or
        // the editor opened again.
        QCoreApplication::processEvents();
    }
    // The list row of the item with this name, looked up through the model's item and not the
    // cell's text; -1 and a failure when there is none.
    int Row(const char* name)
    {
        for (int row = 0; row < List().GetRowCount(); ++row)
            if (List().GetItemObject(row)->GetName() == name)
                return row;
        ADD_FAILURE() << "no row " << name;
        return -1;
    }
    QString LastQuestion() const
    {
        // The responder records questions in the order asked. Without any, the result is an empty
        // string, so a comparison fails plainly instead of reading past the record.
        const auto& asked = CResponder::Instance().Asked();
        return asked.empty() ? QString() : asked.back().text;
    }

    // Both pointers lead to the same product and the fixture does not delete it through them; only
    // the page is owned here.
    CProduct* controller = nullptr;
    CPresetProduct* presets = nullptr;
    std::unique_ptr<CPresetView> page;
};

}  // namespace

TEST_F(PresetsPageTest, TheTreeGroupsTheBuiltInPresetsByTheirLayoutInBothFamilies)
{
    for (const CProductType* type : {ProductRoles::TavinV4(), ProductRoles::HovanModel3()}) {
        CPresetView& shown = Show(type);
        EXPECT_TRUE(UiCheck::LooksRight(shown)) << type->GetCode();
        EXPECT_EQ(shown.GetTitle(), "DSP presets");
        ASSERT_NE(Tree().GetRootItem(), nullptr);
        EXPECT_EQ(ToLatin1(Tree().GetRootItem()->text(0)), "All presets");
        EXPECT_EQ(Tree().currentItem(), Tree().GetRootItem());
        EXPECT_EQ(List().GetFolder(), CPresetTree::GetFolder(Tree().GetRootItem()));
        // The four groups hold 8, 3, 4 and 5 entries, which makes 20 built-in presets at positions
        // 0 to 19. That is why the other tests find the first user preset at position 20.
        EXPECT_EQ(Texts(Tree().GetGroupItem(0)),
                  "Direct|Music|Pallomar|Ambisonics|Super|Stereo|Harmelon|PLII Music");
        EXPECT_EQ(Texts(Tree().GetGroupItem(1)), "Discrete|PLIIx Mus6|THX Music");
        EXPECT_EQ(Texts(Tree().GetGroupItem(2)), "Mono|Solmira|PLII Movie|PLII THX");
        EXPECT_EQ(Texts(Tree().GetGroupItem(3)), "Cinema|PLIIx Mov6|THX|THX EX|THX Ultra2")
            << "free user presets are not shown";
    }
    // With four surround loudspeakers the Pro Logic presets take their other names.
    for (SP position : {SP::SideLeft, SP::SideRight, SP::RearLeft, SP::RearRight})
        CSpeaker::CreateAt(SpeakerRoles::GenericActive(), position);
    // The names are settled on entering, so the page is entered again after the loudspeakers are
    // added. Child 7 is the eighth entry, "PLII Music" until now.
    page->OnEnter(1);
    EXPECT_EQ(ToLatin1(Tree().GetGroupItem(0)->child(7)->text(0)), "PLIIx Mus");
}

// A reader hears the tree's current entry as focused only while the tree holds
// the keys, and none of the page's cells once the page is hidden: the rule
// every list follows holds for the tree, its groups opened, too.
TEST_F(PresetsPageTest, OnlyTheCurrentEntryOfTheTreeWithTheKeysReadsFocused)
{
    CPresetView& view = Show();
    Tree().expandAll();
    QTreeWidgetItem* group = Tree().GetGroupItem(0);
    ASSERT_TRUE(group && group->childCount() > 0);
    Tree().setCurrentItem(group->child(0));
    // The keys go to the tree first and then to the list, while the same entry stays current: it
    // may read as focused in the first round and must not in the second.
    for (QWidget* keys : {static_cast<QWidget*>(&Tree()), static_cast<QWidget*>(&List())}) {
        keys->setFocus();
        QApplication::processEvents();
        // Without this, a focus that never moved would let the second round check the first state
        // again.
        ASSERT_EQ(QApplication::focusWidget(), keys);
        EXPECT_EQ(UiCheck::CellStateFaults(view), std::vector<std::string>{});
    }
    // The tree gets the keys back before the page is hidden, so that there is a focused entry
    // which hiding has to take away.
    Tree().setFocus();
    view.hide();
    EXPECT_EQ(UiCheck::CellStateFaults(view), std::vector<std::string>{});
}

TEST_F(PresetsPageTest, TooltipsNameTheGroupsLayoutAndThePresetsOrigin)
{
    Show();
    const auto tip = [this](QTreeWidgetItem* item) {
        Util::String text;
        // Item rectangles are in viewport coordinates while the help text is asked for in the
        // tree's own, so the centre is mapped from one to the other.
        const QPoint at = Tree().viewport()->mapTo(&Tree(), Tree().visualItemRect(item).center());
        EXPECT_NE(Tree().GetHelpText(at, text), 0);
        return text;
    };
    EXPECT_EQ(tip(Tree().GetRootItem()), "Changing this item's values will affect all presets.");
    EXPECT_EQ(tip(Tree().GetGroupItem(1)), "Presets in this group use the Music speaker layout. Changing this item's "
                                           "values will affect all multichannel music presets.");
    EXPECT_EQ(tip(Tree().GetGroupItem(3)), "Presets in this group use the Multichannel Movie speaker layout. Changing "
                                           "this item's values will affect all movie presets.");
    CopyToNew(Entry(3, "THX"));
    EXPECT_EQ(tip(Entry(3, "THX 2")), "User-defined preset based on THX.");
}

TEST_F(PresetsPageTest, CopiesAreNumberedAndRenamedUniquelyAndOnlyThemDeleted)
{
    Show();
    CFolderItem* first = CopyToNew(Entry(3, "THX"));
    ASSERT_NE(first, nullptr);
    // The copy fills an existing slot of the product: the folder returned is the one at position
    // 20, not an additional one.
    EXPECT_EQ(first, presets->GetPreset(20)) << "the first free user preset";
    EXPECT_EQ(first->GetName(), "THX 2");
    EXPECT_EQ(first->Find("DSP mode")->GetValue(), 35);
    EXPECT_EQ(List().GetFolder(), first);
    EXPECT_EQ(Tree().currentItem(), Entry(3, "THX 2"));
    // A new copy is current and its label can be edited by a click, but no editor is opened by
    // itself, unlike after a copy over a user preset.
    EXPECT_TRUE(Tree().AreLabelsEditedByClick());
    CFolderItem* second = CopyToNew(Entry(3, "THX"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetName(), "THX 3");
    EXPECT_EQ(CopyToNew(Entry(3, "THX 3"))->GetName(), "THX 4") << "a number at the end counts on";

    // Menus: only a copy can be deleted and renamed, and copies of the group
    // can be written over.
    EXPECT_EQ(Menu(Entry(3, "THX")), "-Re&vert to Defaults|&Copy to|/&New Preset|/&Preset \"THX 2\"|/P&reset \"THX 3\"|/Pr&eset \"THX 4\"");
    // This group holds no user preset, so copying is a single command. In the THX group above, it
    // becomes a submenu with the new preset first and then one entry per copy, the shortcut letter
    // moving on from P to r to e.
    EXPECT_EQ(Menu(Entry(0, "Music")), "-Re&vert to Defaults|&Copy to New Preset");
    EXPECT_NE(Menu(Entry(3, "THX 2")).find("|&Delete|&Rename"), std::string::npos);
    EXPECT_EQ(Menu(Tree().GetGroupItem(2)), "Revert &All to Defaults...");

    // A built-in preset goes nowhere, and nothing is asked.
    Tree().setCurrentItem(Entry(3, "THX"));
    // The key goes through the same path as a user's Delete, and the command must stop before it
    // asks.
    QTest::keyClick(&Tree(), Qt::Key_Delete);
    EXPECT_TRUE(CResponder::Instance().Asked().empty());
    EXPECT_TRUE(presets->GetPreset(16)->IsVisible());

    // Names clash without regard to case, among the visible presets only.
    CResponder::Instance().ScriptResult(MFCUtil::IDCANCEL);
    // Differs from the other copy's "THX 2" only in case. The Cancel scripted above is used up by
    // the question that this Enter raises.
    Rename(Entry(3, "THX 3"), "thx 2");
    EXPECT_EQ(LastQuestion(), "The preset name \"thx 2\" is already in use.\nPlease choose a unique name.");
    EXPECT_EQ(second->GetName(), "THX 3") << "Cancel keeps the former name";
    EXPECT_EQ(ToLatin1(Entry(3, "THX 3")->text(0)), "THX 3");
    CResponder::Instance().ScriptResult(MFCUtil::IDOK);
    // Clashes with the built-in "Cinema", so built-in names count as taken, not only those of
    // other copies.
    Rename(Entry(3, "THX 3"), "CINEMA");
    // The editor is fetched anew after the question. It starts from the stored name "THX 3", not
    // from the refused "CINEMA".
    CStringEdit* retry = Tree().GetLabelEditor();
    ASSERT_NE(retry, nullptr) << "OK edits the name again";
    EXPECT_EQ(ToLatin1(retry->text()), "THX 3");
    retry->selectAll();
    QTest::keyClicks(retry, "Late film");
    QTest::keyClick(retry, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(second->GetName(), "Late film");
    EXPECT_EQ(second->Find("Label")->GetText(), "Late film");
    ASSERT_NE(Entry(3, "Late film"), nullptr);
    Rename(Entry(3, "Late film"), "User 3");
    EXPECT_EQ(second->GetName(), "User 3") << "a free preset's name is no clash";

    // Delete asks, then frees the user preset.
    CResponder::Instance().ScriptResult(MFCUtil::IDNO);
    // The answer No makes the call return false, and the entry is still there to be selected next.
    EXPECT_FALSE(Tree().DeletePreset(Entry(3, "THX 2")));
    EXPECT_EQ(LastQuestion(), "Are you sure you wish to delete preset \"THX 2\"?");
    Tree().setCurrentItem(Entry(3, "THX 2"));
    CResponder::Instance().ScriptResult(MFCUtil::IDYES);
    QTest::keyClick(&Tree(), Qt::Key_Delete);
    EXPECT_FALSE(first->IsVisible());
    // The slot's folder stays and is only hidden, marked unused and emptied, which is why the
    // pointer from the first copy can still be read here.
    EXPECT_EQ(first->Find("Used")->GetValue(), 0);
    EXPECT_EQ(first->Find("RC profile"), nullptr) << "only the slot's marks stay";
    // User presets follow the built-in ones in order of position: "User 3" at 21 comes before "THX
    // 4" at 22, whatever their names.
    EXPECT_EQ(Texts(Tree().GetGroupItem(3)),
              "Cinema|PLIIx Mov6|THX|THX EX|THX Ultra2|User 3|THX 4");
    // Position 20 is the lowest free one again, and its former name no longer counts as taken
    // because the preset was hidden. Otherwise the copy would become "THX 3".
    EXPECT_EQ(CopyToNew(Entry(3, "THX"))->GetName(), "THX 2") << "the freed preset and its name are used again";
    EXPECT_EQ(presets->GetPreset(20)->GetName(), "THX 2");
}

// A preset's name takes the characters the product keeps and no others:
// every other character, accented Latin-1 letters and characters beyond
// Latin-1 alike, is refused with one message that names it and what the
// name takes; no beep, and the name typed so far stays.
TEST_F(PresetsPageTest, ANameRefusesWhatTheProductCannotKeepWithOneMessage)
{
    Show();
    ASSERT_NE(CopyToNew(Entry(3, "THX")), nullptr);
    QTreeWidgetItem* copy = Entry(3, "THX 2");
    ASSERT_TRUE(Tree().BeginLabelEdit(copy));
    CStringEdit* editor = Tree().GetLabelEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Salle");
    // Sends the character as the event's text without a real key code, so that characters which no
    // plain key stands for can be typed too.
    const auto type = [&](const QString& character) {
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, character, Qt::NoModifier);
    };
    const QString takes = QStringLiteral("space, -, ., 1 to 9, A to Z, a to z (a 0 becomes the letter O)");
    // Two accented Latin-1 letters, one character beyond Latin-1, and the underscore, which is
    // plain ASCII and refused just the same.
    for (const char* refused : {"\u00e0", "\u00e9", "\u0152", "_"}) {
        const QString character = QString::fromUtf8(refused);
        SCOPED_TRACE(character.toStdString());
        // Clears the record so that the count of one below belongs to this character alone.
        CResponder::Instance().Reset();
        // The counter keeps running across characters, so it is compared with its value just
        // before the key and not with zero.
        const int beeps = MFCUtil::MessageBeepCount();
        type(character);
        EXPECT_EQ(editor->text(), "Salle");
        ASSERT_EQ(CResponder::Instance().Asked().size(), 1u);
        EXPECT_EQ(LastQuestion(),
                  QStringLiteral("\"%1\" cannot be stored: this text takes only these characters: %2.")
                      .arg(character, takes));
        EXPECT_EQ(MFCUtil::MessageBeepCount(), beeps);
        EXPECT_EQ(Tree().GetLabelEditor(), editor) << "the edit goes on";
    }
    // Arrives as one event of two characters, both accepted. That they land behind "Salle" shows
    // that the refusals moved neither the text nor the cursor.
    type(QStringLiteral(" a"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(presets->GetPreset(20)->GetName(), "Salle a");
}

// The refusal is the real message box, over the page and not owned by the
// name editor: closing it by Enter or by Escape leaves the edit open with the
// name typed so far (the editor outlives the box, and a box is never taken
// down with an editor), and the edit then ends as the user ends it.
TEST_F(PresetsPageTest, ARefusalBoxClosedByItsKeysLeavesTheRenameGoingOn)
{
    Show();
    // Each round adds another character after the "x", giving "x1" and "x2": two equal names would
    // clash and raise a different question.
    const struct {
        int key;
        const char* more;
    } cases[] = {{Qt::Key_Return, "1"}, {Qt::Key_Escape, "2"}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.key == Qt::Key_Return ? "Enter" : "Escape");
        // The copy is named "THX 2" in both rounds, because the first one has been renamed "x1" by
        // the time the second is made.
        ASSERT_NE(CopyToNew(Entry(3, "THX")), nullptr);
        QTreeWidgetItem* copy = Entry(3, "THX 2");
        ASSERT_NE(copy, nullptr);
        CFolderItem* renamed = CPresetTree::GetFolder(copy)->AsFolder();
        ASSERT_TRUE(Tree().BeginLabelEdit(copy));
        // Becomes null by itself if the editor is deleted while the box is up, which a plain
        // pointer could not show.
        QPointer<CStringEdit> editor = Tree().GetLabelEditor();
        ASSERT_NE(editor.data(), nullptr);
        QTest::keyClick(editor.data(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor.data(), "x");
        CResponder::Instance().Reset();
        // From here on the responder lets the real box appear instead of answering in its place.
        CResponder::Instance().SetUnattended(false);
        // Set up before the key that raises the box, because the box appears while that key event
        // is still being handled and something has to be waiting to close it.
        UiCheck::MessageBoxKey closer(test.key);
        QTest::sendKeyEvent(QTest::Click, editor.data(), Qt::Key_unknown, QString::fromUtf8("\u00e9"), Qt::NoModifier);
        // Put back before the ASSERTs below, which could leave the test with real boxes still
        // switched on.
        CResponder::Instance().SetUnattended(true);
        QCoreApplication::processEvents();
        ASSERT_TRUE(closer.Pressed()) << "the real box was shown";
        EXPECT_FALSE(closer.LeftOpen());
        EXPECT_TRUE(closer.Text().startsWith(QString::fromUtf8("\"\u00e9\" cannot be stored")))
            << closer.Text().toStdString();
        ASSERT_FALSE(editor.isNull()) << "the editor outlives its box";
        EXPECT_EQ(Tree().GetLabelEditor(), editor.data()) << "the edit goes on";
        EXPECT_EQ(editor->text(), "x");
        QTest::keyClicks(editor.data(), test.more);
        QTest::keyClick(editor.data(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(renamed->GetName(), std::string("x") + test.more);
    }
}

// The name box holds a whole line of its text, with its frame, over the
// entry it renames and inside the tree, also where the tree's rows are lower
// or the tree narrower than such a box.
TEST_F(PresetsPageTest, TheNameBoxHoldsItsWholeTextOverItsEntryInsideTheTree)
{
    Show();
    ASSERT_NE(CopyToNew(Entry(3, "THX")), nullptr);
    QTreeWidgetItem* copy = Entry(3, "THX 2");
    ASSERT_NE(copy, nullptr);
    // The cases cover the ordinary layout, a row of 8 pixels that is lower than a line of text
    // with its frame, and a page of half the width.
    const struct {
        int rowHeight;  // 0: the tree's own
        int pageWidth;
    } cases[] = {{0, 1000}, {8, 1000}, {0, 500}};
    for (const auto& test : cases) {
        page->resize(test.pageWidth, page->height());
        if (test.rowHeight > 0)
            copy->setSizeHint(0, QSize(0, test.rowHeight));
        // Lays the rows out at once, so that the editor is placed, and the row measured, by the
        // new sizes and not the former ones.
        Tree().doItemsLayout();
        ASSERT_TRUE(Tree().BeginLabelEdit(copy));
        CStringEdit* editor = Tree().GetLabelEditor();
        ASSERT_NE(editor, nullptr);
        const QRect row = Tree().visualItemRect(copy);
        ASSERT_TRUE(test.rowHeight == 0 || row.height() == test.rowHeight) << "the row takes the height it is given";
        const std::string what = "rows of " + std::to_string(row.height()) + " px in a tree " +
                                 std::to_string(Tree().viewport()->width()) + " px wide";
        // The box may outgrow a low row but not shrink to it. It has to cover the row from top to
        // bottom and still end inside the viewport, so for the last row it can only grow upwards.
        EXPECT_GE(editor->height(), editor->minimumSizeHint().height()) << what;
        EXPECT_LE(editor->geometry().top(), row.top()) << what;
        EXPECT_GE(editor->geometry().bottom(), row.bottom()) << what;
        EXPECT_TRUE(Tree().viewport()->rect().contains(editor->geometry())) << what;
        // Proves that the narrow case is one: from the box's left edge to the viewport's right
        // there is less room than the box would like.
        if (test.pageWidth < 1000) {
            EXPECT_LT(Tree().viewport()->width() - editor->x(), editor->sizeHint().width()) << "the tree is narrow";
        }
        // Ends the edit without renaming, so the entry keeps its name and the next round can open
        // a new editor on it.
        editor->CancelEdit();
    }
}

TEST_F(PresetsPageTest, CopyingOverAUserPresetKeepsItsNameAndTakesTheSourcesSettings)
{
    Show();
    CopyToNew(Entry(2, "Mono"));
    CFolderItem* target = presets->GetPreset(20);
    // The target gets 10 cm and the source 15 cm, both different from the usual 20 cm. Reading 15
    // cm afterwards can therefore only mean that the source's own setting was copied, not kept or
    // reset.
    target->Find("Centre depth")->SetText("10 cm");
    presets->GetPreset(10)->Find("Centre depth")->SetText("15 cm");
    QTreeWidgetItem* source = Entry(2, "PLII Movie");
    // The command number carries the target as its index in the group plus one. "Mono 2" is the
    // fifth child, index 4, so the command is ID_COPY + 5, and no target ever gives ID_COPY
    // itself.
    const int command = CPresetTree::ID_COPY + source->parent()->indexOfChild(Entry(2, "Mono 2")) + 1;

    CResponder::Instance().ScriptResult(MFCUtil::IDNO);
    Tree().OnCommand(command, source);
    EXPECT_EQ(LastQuestion(), "This will overwrite all existing settings in Preset \"Mono 2\".\nAre you sure you "
                              "wish to continue?");
    EXPECT_EQ(presets->GetPreset(20), target) << "No changes nothing";

    CResponder::Instance().ScriptResult(MFCUtil::IDYES);
    Tree().OnCommand(command, source);
    // Copying over puts a new folder at the position, so the preset is fetched again. The former
    // pointer is only compared from here on, not read.
    CFolderItem* copy = presets->GetPreset(20);
    EXPECT_NE(copy, target);
    EXPECT_EQ(copy->GetName(), "Mono 2");
    EXPECT_EQ(copy->Find("DSP mode")->GetValue(), 53);
    EXPECT_EQ(copy->Find("Centre depth")->GetText(), "15 cm");
    EXPECT_EQ(copy->GetDescription(), "User-defined preset based on PLII Movie.");
    EXPECT_EQ(Texts(Tree().GetGroupItem(2)), "Mono|Solmira|PLII Movie|PLII THX|Mono 2");
    EXPECT_EQ(Tree().currentItem(), Entry(2, "Mono 2"));
    EXPECT_NE(Tree().GetLabelEditor(), nullptr) << "the copy's name is offered for editing";
}

// Copies made from the entry's menu with the mouse, named by typing once the
// menu has closed: a new copy's name opens with a click on it, a copy over a
// user preset opens its name by itself.
TEST_F(PresetsPageTest, ACopyMadeFromTheMenuIsNamedByTyping)
{
    Show();
    QWidget& viewport = *Tree().viewport();
    // Right-clicks the entry and clicks the menu's entries along the path
    // (a submenu opens as the pointer rests on its entry); the answer to a
    // question the command asks is given once the menu is open.
    const auto choose = [&](QTreeWidgetItem* entry, QStringList path, int answer = 0) {
        // The menu is served by an event loop inside the sendEvent below, so this lambda's locals
        // stay alive while the timers work on them by reference.
        bool chosen = false;
        int waits = 0;
        QMenu* last = nullptr;
        // One step along the path. It is a named function object so that it can schedule itself
        // again, both while it waits for a menu and for the next level.
        std::function<void()> next = [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A popup equal to the last one means that the submenu is not up yet. It looks again
            // every 5 ms, and the limit of 400 is shared by the whole path, so a menu that never
            // comes costs about two seconds and not a hang.
            if ((!menu || menu == last) && ++waits < 400) {
                QTimer::singleShot(5, next);
                return;
            }
            ASSERT_NE(menu, nullptr) << path.join('/').toStdString();
            last = menu;
            // Taking the text off makes an empty path the sign that this is the entry to click;
            // anything left means it only opens a submenu.
            const QString text = path.takeFirst();
            for (QAction* action : menu->actions())
                if (action->text() == text) {
                    const QPoint point = menu->actionGeometry(action).center();
                    QTest::mouseMove(menu, point);
                    if (!path.isEmpty()) {
                        // A submenu opens as the pointer rests on its entry.
                        QTimer::singleShot(0, next);
                        return;
                    }
                    // Noted before the click. The answer, too, is scripted ahead of it, since the
                    // click runs the command that asks. An answer of 0 means that no question is
                    // expected.
                    chosen = true;
                    if (answer)
                        CResponder::Instance().ScriptResult(answer);
                    QTest::mouseClick(menu, Qt::LeftButton, {}, point);
                    return;
                }
            ADD_FAILURE() << "no menu entry " << text.toStdString();
            // Closes the menu after a failure, so that the call waiting on it returns and the test
            // can end.
            menu->close();
        };
        // Queued before the menu exists, because the request that opens it does not return until
        // the menu has closed.
        QTimer::singleShot(0, next);
        // The entry has to be in view before its rectangle is taken, or the click would land
        // outside the viewport.
        Tree().scrollToItem(entry);
        // The right button's press, then the menu request the window system
        // sends with it.
        const QPoint at = Tree().visualItemRect(entry).center();
        CResponder::Instance().SetUnattended(false);  // the menu shows
        QTest::mousePress(&viewport, Qt::RightButton, {}, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport.mapToGlobal(at));
        QApplication::sendEvent(&viewport, &request);
        QTest::mouseRelease(&viewport, Qt::RightButton, {}, at);
        CResponder::Instance().SetUnattended(true);
        QApplication::processEvents();
        EXPECT_TRUE(chosen);
    };
    // Types the name where the keys go and Enter.
    const auto typeName = [&](const char* name) {
        // Processing events does not by itself carry out deferred deletions here, so they are
        // flushed by name; an editor that has already ended must not be taken for the new one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // editors that ended
        // The window system gives the page back its activation as the menu
        // closes; the offscreen one leaves no window active.
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(page.get());
        QApplication::processEvents();
        CStringEdit* editor = Tree().GetLabelEditor();
        ASSERT_NE(editor, nullptr) << "the name is open for editing";
        // The keys go to whichever widget has the focus and not straight to the editor, which
        // proves that a user's typing would arrive there. The focus may also lie on a child of the
        // editor.
        QWidget* keys = QApplication::focusWidget();
        ASSERT_TRUE(keys && (keys == editor || editor->isAncestorOf(keys))) << "the keys go to the name";
        QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(keys, QString::fromLatin1(name));
        QTest::keyClick(keys, Qt::Key_Return);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(Tree().GetLabelEditor(), nullptr) << "Enter ends the edit";
    };

    choose(Entry(2, "Mono"), {QStringLiteral("&Copy to New Preset")});
    QTreeWidgetItem* copy = Entry(2, "Mono 2");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Tree().currentItem(), copy);
    // The copy is already the current entry, so this single click is enough to open its name.
    QTest::mouseClick(&viewport, Qt::LeftButton, {}, Tree().visualItemRect(copy).center());
    typeName("Late film");
    EXPECT_EQ(presets->GetPreset(20)->GetName(), "Late film");
    EXPECT_EQ(ToLatin1(Tree().currentItem()->text(0)), "Late film");

    // The group now holds a user preset, so the command is a submenu and the path has two steps.
    // The overwrite question is answered with Yes.
    choose(Entry(2, "PLII Movie"), {QStringLiteral("&Copy to"), QStringLiteral("&Preset \"Late film\"")},
           MFCUtil::IDYES);
    EXPECT_EQ(LastQuestion(), "This will overwrite all existing settings in Preset \"Late film\".\nAre you sure "
                              "you wish to continue?");
    typeName("Night");
    EXPECT_EQ(presets->GetPreset(20)->GetName(), "Night");
    EXPECT_EQ(presets->GetPreset(20)->GetDescription(), "User-defined preset based on PLII Movie.");
    EXPECT_EQ(Texts(Tree().GetGroupItem(2)), "Mono|Solmira|PLII Movie|PLII THX|Night");
}

TEST_F(PresetsPageTest, WithEveryUserPresetInUseNoCopyCanBeMade)
{
    Show();
    // Eight copies fill positions 20 to 27, which are all the user presets there are.
    for (int copy = 0; copy < 8; ++copy)
        ASSERT_NE(CopyToNew(Entry(0, "Stereo")), nullptr) << copy;
    // No user preset lies in this group, so nothing is left to copy to and the single command is
    // greyed.
    EXPECT_EQ(Menu(Entry(3, "THX")), "-Re&vert to Defaults|-&Copy to New Preset");
    // In the group of the eight copies the submenu stays usable for copying over them, and only
    // its new-preset entry is greyed. The 44 characters end just behind that entry.
    EXPECT_EQ(Menu(Entry(0, "Direct")).substr(0, 44), "-Re&vert to Defaults|&Copy to|/-&New Preset|");
    Tree().setCurrentItem(Entry(0, "Direct"));
    EXPECT_TRUE(page->OnCommand(CPresetView::ID_COPY_PRESET));
    EXPECT_EQ(LastQuestion(), "No more copies of Direct can be made");
    // A group is no preset to copy, which gives a different message from a full set of user
    // presets.
    Tree().setCurrentItem(Tree().GetGroupItem(0));
    page->OnCommand(CPresetView::ID_COPY_PRESET);
    EXPECT_EQ(LastQuestion(), "No suitable preset is currently selected.");
}

TEST_F(PresetsPageTest, UniqueNamesCountOnShortenTheStemAndGiveUpWhenNothingFits)
{
    Show();
    CopyToNew(Entry(3, "THX"));  // "THX 2" is taken
    struct Case {
        const char* base;
        // Counts the whole name with its number; 0 sets no limit, as "Cinema" with 0 giving
        // "Cinema 2" shows.
        int maxLength;
        const char* expected;  // null: no name can be made
    };
    // "THX" skips the taken "THX 2". "THX Ultra2" has ten characters and counts on in place.
    // "Harmelon" within 6 loses its space and end to become "Harme2". "Stereo" within 1 keeps
    // nothing but the number. "Night 9" counts on to 10, whose two digits do not fit within 1, so
    // there is no name.
    for (const Case& c : {Case{"THX", 10, "THX 3"}, Case{"THX 2", 10, "THX 3"}, Case{"Cinema", 0, "Cinema 2"},
                          Case{"THX Ultra2", 10, "THX Ultra3"}, Case{"Harmelon", 6, "Harme2"},
                          Case{"Solmira", 3, "So2"}, Case{"", 10, "2"}, Case{"Night 9", 1, nullptr},
                          Case{"Stereo", 1, "2"}}) {
        const std::optional<Util::String> name = Tree().MakeUniqueName(c.base, c.maxLength);
        if (c.expected)
            EXPECT_EQ(name.value_or("<none>"), c.expected) << c.base << " " << c.maxLength;
        else
            EXPECT_FALSE(name.has_value()) << c.base << " gave " << name.value_or("");
    }
    // A copy whose name cannot be made is refused before anything changes.
    presets->GetPreset(20)->SetName("Stereo 9");
    // The name was set on the preset directly and not through the tree, so the tree has to read it
    // in.
    Tree().Refresh();
    EXPECT_EQ(Tree().MakeUniqueName("Stereo 9", 1), std::nullopt);
}

TEST_F(PresetsPageTest, AGroupValueStandsForEveryVisiblePresetOfTheGroup)
{
    Show();
    Tree().setCurrentItem(Tree().GetGroupItem(0));
    ASSERT_TRUE(List().IsGroupShown());
    const int depth = Row("Centre depth");
    EXPECT_EQ(List().GetCellText(depth, 1), "20 cm");

    // Validating is what asks the question, so the answer has to be scripted first. Cancel makes
    // it return false, and nothing has been written at that point.
    CResponder::Instance().ScriptResult(MFCUtil::IDCANCEL);
    EXPECT_FALSE(List().ValidateCellText(depth, 1, "15 cm"));
    EXPECT_EQ(LastQuestion(), "Changing this value will affect all music presets.");
    EXPECT_TRUE(List().ValidateCellText(depth, 1, "20 cm")) << "no change, no question";

    CResponder::Instance().ScriptResult(MFCUtil::IDOK);
    // Validating asks and writing stores: the list's two steps for a cell are taken one after the
    // other, as the edit of a group value needs both.
    ASSERT_TRUE(List().ValidateCellText(depth, 1, "15 cm"));
    List().SetCellText(depth, 1, "15 cm");
    // These eight positions are the eight entries of the first group. They are not in one run,
    // since position 9 belongs to it and 7 does not.
    for (int position : {0, 1, 2, 3, 4, 5, 6, 9})
        EXPECT_EQ(presets->GetPreset(position)->Find("Centre depth")->GetText(), "15 cm") << position;
    for (int position : {7, 12, 14})
        EXPECT_EQ(presets->GetPreset(position)->Find("Centre depth")->GetText(), "20 cm") << position;

    // Presets that disagree leave the cell empty, and its tooltip says why.
    presets->GetPreset(2)->Find("Centre depth")->SetText("10 cm");
    // The preset was changed behind the list's back, so the list compares the group's values again
    // only when refreshed.
    List().Refresh();
    EXPECT_EQ(List().GetCellText(Row("Centre depth"), 1), "");
    Util::String tip;
    const QPoint cell = List().viewport()->mapTo(&List(), List().GetCellRect(Row("Centre depth"), 1).center());
    List().GetHelpText(cell, tip);
    // The remark is added behind the item's usual help text, so only the end is compared.
    EXPECT_TRUE(tip.ends_with(" The values of this property differ between presets in the group.")) << tip;

    // The root group asks for all presets.
    Tree().setCurrentItem(Tree().GetRootItem());
    CResponder::Instance().ScriptResult(MFCUtil::IDOK);
    EXPECT_TRUE(List().ValidateCellText(Row("Lip sync"), 1, "20 ms"));
    EXPECT_EQ(LastQuestion(), "Changing this value will affect all presets.");
}

TEST_F(PresetsPageTest, ASurroundChangeResetsThePresetsDelays)
{
    Show();
    CFolderItem* preset = presets->GetPreset(3);
    // Both values are moved away from what a reset gives, 0 and 20 cm, so that the reset shows.
    preset->Find("Rear delay")->SetValue(200);
    preset->Find("Centre depth")->SetText("5 cm");
    Tree().setCurrentItem(Entry(0, "Ambisonics"));
    const int surround = Row("Surround option");
    const CItem* option = preset->Find("Surround option");
    ASSERT_NE(option, nullptr);
    // Takes whichever of the two texts is not set at present: writing the same option again would
    // be no change and prove nothing.
    const Util::String other = option->GetText() == "Rears" ? "Rears+sides" : "Rears";
    List().SetCellText(surround, 1, other);
    EXPECT_EQ(preset->Find("Rear delay")->GetValue(), 0);
    EXPECT_EQ(preset->Find("Centre depth")->GetText(), "20 cm");
}

TEST_F(PresetsPageTest, RevertingFollowsTheLoudspeakersAndKeepsTheNames)
{
    Show();
    // Placed before the copy and the reverts, because the defaults of some items depend on which
    // loudspeakers exist.
    for (SP position : {SP::FrontLeft, SP::FrontRight, SP::SideLeft, SP::SideRight})
        CSpeaker::CreateAt(SpeakerRoles::GenericActive(), position);
    CFolderItem* copy = CopyToNew(Entry(1, "Discrete"));
    Rename(Entry(1, "Discrete 2"), "Mine");
    // One preset of another group, one built-in preset of the group to revert, and the user's copy
    // in that group.
    for (int position : {0, 12, 20}) {
        presets->GetPreset(position)->Find("Lip sync")->SetValue(40);
        // Cleared in all three. After the group's revert even position 0, outside the group, reads
        // "7.1" again, while its lip sync keeps the 40.
        presets->GetPreset(position)->Find("2+2+2")->SetValue(0);
    }
    CResponder::Instance().ScriptResult(MFCUtil::IDNO);
    Tree().OnCommand(CPresetTree::ID_REVERT_ALL, Tree().GetGroupItem(1));
    EXPECT_EQ(LastQuestion(), "Revert all multichannel music presets to their default values?");
    EXPECT_EQ(presets->GetPreset(12)->Find("Lip sync")->GetValue(), 40);

    CResponder::Instance().ScriptResult(MFCUtil::IDYES);
    Tree().OnCommand(CPresetTree::ID_REVERT_ALL, Tree().GetGroupItem(1));
    for (int position : {12, 20})
        EXPECT_EQ(presets->GetPreset(position)->Find("Lip sync")->GetValue(), 0) << position;
    EXPECT_EQ(presets->GetPreset(0)->Find("Lip sync")->GetValue(), 40) << "another group";
    // A revert restores the settings of a user preset but leaves it its name; it does not return
    // to "Discrete 2".
    EXPECT_EQ(copy->GetName(), "Mine");
    // The loudspeaker-dependent items of every preset follow the side loudspeakers.
    for (int position : {0, 12, 20})
        EXPECT_EQ(presets->GetPreset(position)->Find("2+2+2")->GetText(), "7.1") << position;

    CResponder::Instance().ScriptResult(MFCUtil::IDYES);
    Tree().OnCommand(CPresetTree::ID_REVERT_ALL, Tree().GetRootItem());
    EXPECT_EQ(LastQuestion(), "Revert all presets to their default values?");
    EXPECT_EQ(presets->GetPreset(0)->Find("Lip sync")->GetValue(), 0);

    presets->GetPreset(5)->Find("Lip sync")->SetValue(40);
    // The command is offered only while the preset differs from its defaults. The first 20
    // characters show it without the "-", and after the revert 21 are needed because the "-" is
    // back.
    EXPECT_EQ(Menu(Entry(0, "Stereo")).substr(0, 20), "Re&vert to Defaults|");
    Tree().OnCommand(CPresetTree::ID_REVERT, Entry(0, "Stereo"));
    EXPECT_EQ(presets->GetPreset(5)->Find("Lip sync")->GetValue(), 0);
    EXPECT_EQ(Menu(Entry(0, "Stereo")).substr(0, 21), "-Re&vert to Defaults|");
}

TEST_F(PresetsPageTest, TheEbaRowStaysHiddenAndLockedUntilTheControllersMenuOffersIt)
{
    Show(ProductRoles::HovanModel3());
    CItem* option = controller->GetItem("EBA menu option");
    ASSERT_NE(option, nullptr);
    // The shipped menu item is Off or On: presets show "EBA" from 2 on only.
    for (const auto& [value, visible] : {std::pair{0, true}, std::pair{1, true}, std::pair{1, false}}) {
        // Three combinations, none of which offers the row: a visible item at 0, a visible one at
        // 1, and a hidden one at 1.
        option->SetValue(value);
        option->SetVisible(visible);
        EXPECT_FALSE(List().IsEbaOffered());
        // A preset and a group are both tried, since the list shows a different folder for each
        // and both must keep the item hidden and locked. They are selected after the option is
        // set, so the list fills under the new setting.
        for (QTreeWidgetItem* item : {Entry(0, "Direct"), Tree().GetGroupItem(1)}) {
            Tree().setCurrentItem(item);
            CItem* eba = List().GetFolder()->Find("EBA");
            ASSERT_NE(eba, nullptr);
            EXPECT_FALSE(eba->IsVisible()) << value << visible;
            EXPECT_FALSE(eba->IsWritable()) << value << visible;
        }
    }
}

TEST_F(PresetsPageTest, ThePrintoutHasTheMappingAndOneListPerVisiblePreset)
{
    Show();
    CopyToNew(Entry(0, "Music"));
    // An A4 sheet at 300 dots per inch.
    QImage sheet(2480, 3508, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    // 300 dots per inch are 300 / 0.0254 = 11811 dots per metre. At that density the 2480 by 3508
    // pixels measure 210 by 297 mm.
    sheet.setDotsPerMeterX(11811);
    sheet.setDotsPerMeterY(11811);
    QPainter painter(&sheet);
    MFCUtil::CPrintInfo info;
    info.painter = &painter;
    // Leaves a margin of 100 dots on every side: 2480 - 200 = 2280 and 3508 - 200 = 3308.
    info.drawRect = QRect(100, 100, 2280, 3308);
    // The page finds the painter and the rectangle through this shared context, so it is set
    // before the first printing call.
    MFCUtil::SetPrintContext(&info);
    ASSERT_TRUE(page->PreparePrinting());
    page->BeginPrinting();
    const int pages = page->GetPageCount();
    EXPECT_GE(pages, 2);
    // The 20 built-in presets and the one copy; the seven user presets still free are left out.
    // The copy comes last, in order of position.
    ASSERT_EQ(page->GetPrintedPresets().size(), 21u);
    EXPECT_EQ(page->GetPrintedPresets().back()->GetTitle(), "Music 2");
    // Pages count from 1 to the last one inclusive. The loop counts in the context itself, because
    // PrintPage takes no argument and learns its page from there.
    for (info.currentPage = 1; info.currentPage <= pages; ++info.currentPage)
        page->PrintPage();
    page->EndPrinting();
    // The context is a local of this test, so the shared pointer to it is cleared before it goes
    // out of scope.
    MFCUtil::SetPrintContext(nullptr);
    EXPECT_TRUE(page->GetPrintedPresets().empty());
    // Printing goes through many presets, and afterwards the list on screen must still show the
    // one selected in the tree.
    EXPECT_EQ(List().GetFolder(), CPresetTree::GetFolder(Tree().currentItem()));
}
