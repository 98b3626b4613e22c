// The Sources page: the key list's order and check boxes, switching a logical
// source on and off, new legends in place and through the dialog, deleting
// the product behind a key, the remembered selection, and the page's look.

#include "SourcesFixture.h"

#include "catalogues/Roles.h"
#include "model/items/IntegerItem.h"
#include "model/items/Item.h"
#include "model/products/SoftButtons.h"
#include "model/products/SourceTable.h"
#include "ui/properties/LabelEdit.h"
#include "ui/properties/LogicalConnectionsPage.h"
#include "ui/properties/PexilList.h"
#include "ui/properties/SourcePropertyList.h"
#include "uicheck/ActiveReader.h"
#include "uicheck/ListKeys.h"
#include "uicheck/RowMenu.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/lists/CellEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using namespace MFCUtil;

class SourcesPageTest : public SourcesGridTest {
protected:
    void SetUp() override
    {
        SourcesGridTest::SetUp();
        CLogicalConnectionsPage::RememberedSelection() = 0;
        hovan = Make(ProductRoles::Hovan());
        ASSERT_NE(hovan, nullptr);
        // A CD player (fixed connectors) on key 8, a source of another make on
        // key 0, a phantom on key 3.
        player = Make(ProductRoles::Mavet1());
        other = Make(ProductRoles::UserSource());
        ASSERT_TRUE(player && other);
        playerInput = Link(*player, *hovan, ConnectionKind::AudioMask);
        ASSERT_NE(playerInput, nullptr);
        UseKey(8, "DVD", player);
        UseKey(0, "CD", other);
        UseKey(3, "TV");
        for (int key : {0, 3, 8})
            CProduct::UpdateSourceItems(key, true);
        hovan->SetInput(8, ConnectionKind::AudioMask, playerInput);
    }

    // The page shown in a window of its own and entered.
    std::unique_ptr<CLogicalConnectionsPage> ShowPage()
    {
        auto page = std::make_unique<CLogicalConnectionsPage>(nullptr, hovan);
        page->resize(560, 420);
        page->show();
        QApplication::setActiveWindow(page.get());
        page->OnSetActive();
        return page;
    }

    static void ClickCheck(CPexilList& list, int row)
    {
        const QRect cell = list.GetCellRect(row, -1);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.left() + 8, cell.center().y()));
    }
    static std::vector<int> Keys(CPexilList& list)
    {
        std::vector<int> keys;
        for (int row = 0; row < list.GetRowCount(); ++row)
            keys.push_back(list.GetKey(row));
        return keys;
    }
    static Util::String Tip(CListCtrlBase& list, int row)
    {
        Util::String text;
        list.GetHelpText(list.GetCellRect(row, 0).center() + list.viewport()->pos(), text);
        return text;
    }
    static const Question* LastQuestion()
    {
        const auto& asked = CResponder::Instance().Asked();
        return asked.empty() ? nullptr : &asked.back();
    }

    CProduct* hovan = nullptr;
    CProduct* player = nullptr;
    CProduct* other = nullptr;
    CConnection* playerInput = nullptr;
};

TEST_F(SourcesPageTest, TheKeysListPhysicalSourcesFirstAndSwitchOnlyPhantoms)
{
    auto page = ShowPage();
    CPexilList& keys = *page->GetKeyList();
    EXPECT_EQ(Keys(keys), (std::vector<int>{8, 0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11}));
    struct Case {
        int key;
        bool checked;
        bool enabled;
        const char* legend;
        std::string tip;
    };
    const Case cases[] = {
        {8, true, false, "DVD", "Input assignment for " + player->GetDescription() + " (physical source)."},
        {0, true, false, "CD", "Input assignment for " + other->GetDescription() + " (physical source)."},
        {3, true, true, "TV", "Input assignment for TV (phantom source)."},
        {5, false, true, "", "Input assignment for Sat (phantom source)."},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.key);
        const int row = keys.FindRow(each.key);
        EXPECT_EQ(keys.GetItemCheck(row), each.checked);
        EXPECT_EQ(keys.GetItemEnabled(row), each.enabled);
        EXPECT_EQ(keys.GetCellText(row, 0), each.legend);
        EXPECT_EQ(Tip(keys, row), each.tip);
    }
    EXPECT_EQ(page->GetInfoSentence(),
              "This page displays the properties associated with each source in the system. Physical sources appear "
              "with an icon in the left-hand pane. To enable additional (logical) sources, check the box against an "
              "Pexil key name. You can then set the source's input (and other) properties.");

    // The first row is shown; a click on another shows its key.
    EXPECT_EQ(page->GetGrid()->GetKey(), 8);
    QTest::mouseClick(keys.viewport(), Qt::LeftButton, Qt::NoModifier, keys.GetCellRect(keys.FindRow(3), 0).center());
    EXPECT_EQ(page->GetGrid()->GetKey(), 3);
    EXPECT_TRUE(UiCheck::LooksRight(*page));

    // A physical source's box cannot be cleared.
    ClickCheck(keys, keys.FindRow(8));
    EXPECT_TRUE(IsSourceInUse(8));
}

// By keys and by ear: each key's tick is read and its change by the space bar
// told; the legend's editor is named and gives the keys back to the list.
TEST_F(SourcesPageTest, TheKeysListIsHeardAndKeepsTheKeys)
{
    auto page = ShowPage();
    EXPECT_EQ(UiCheck::ListKeysFaults(*page), std::vector<std::string>{});
}

TEST_F(SourcesPageTest, APhantomSourceIsSwitchedOnAndOff)
{
    auto page = ShowPage();
    CPexilList& keys = *page->GetKeyList();
    CSourcePropertyList& grid = *page->GetGrid();
    SystemSources()[5].legend = "Sat";

    ClickCheck(keys, keys.FindRow(5));
    EXPECT_TRUE(IsSourceInUse(5));
    EXPECT_TRUE(hovan->GetSourceFolder(5)->GetValue()) << "the key's folder is present";
    EXPECT_EQ(grid.GetKey(), 5);
    EXPECT_NE(RowNamed(grid, "Main audio input"), -1);

    ClickCheck(keys, keys.FindRow(5));
    EXPECT_FALSE(IsSourceInUse(5));
    EXPECT_EQ(grid.GetRowCount(), 0);
    EXPECT_EQ(grid.GetEmptyText(), "The Sat source is not in use. To enable it, check the box against its name in "
                                   "the left-hand pane.");
}

// The source ticked is the source whose properties show, by a click on its
// box and by a reader's action on it alike: the highlight moves to its row.
TEST_F(SourcesPageTest, TickingASourceMovesTheHighlightToItsRow)
{
    auto page = ShowPage();
    CPexilList& keys = *page->GetKeyList();
    CSourcePropertyList& grid = *page->GetGrid();
    const auto byClick = [&keys](int row) { ClickCheck(keys, row); };
    const auto byReader = [&keys](int row) {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&keys);
        QAccessibleInterface* box = list ? list->child((row + 1) * keys.GetColumnCount()) : nullptr;
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->actionInterface(), nullptr);
        box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    const struct {
        const char* route;
        std::function<void(int)> tick;
        int key;
        bool on;
    } cases[] = {{"a click", byClick, 5, true}, {"a click", byClick, 5, false},
                 {"the reader's action", byReader, 6, true}, {"the reader's action", byReader, 6, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.route) + (c.on ? " on" : " off"));
        keys.SelectRow(keys.FindRow(0));
        const int row = keys.FindRow(c.key);
        c.tick(row);
        EXPECT_EQ(IsSourceInUse(c.key), c.on);
        EXPECT_EQ(grid.GetKey(), c.key);
        EXPECT_EQ(keys.GetSelectedRow(), row) << "the highlight shows whose properties these are";
    }
}

// F2 on a row of choices opens a drop list that a reader hears by its
// heading and row as well as by its value, and finds inside the grid.
TEST_F(SourcesPageTest, AChoiceEditorIsHeardByItsHeadingAndRowInsideItsList)
{
    UiCheck::ActiveReader reader;
    if (!reader.active)
        GTEST_SKIP() << "this platform has no accessibility";
    auto page = ShowPage();
    CPexilList& keys = *page->GetKeyList();
    CSourcePropertyList& grid = *page->GetGrid();
    const auto press = [](Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
    };
    // The phantom TV source's grid, by keys: its key, Tab, its audio input, F2.
    for (int step = 0; step < keys.GetRowCount() && keys.GetKey(keys.GetSelectedRow()) != 3; ++step)
        press(Qt::Key_Down);
    ASSERT_EQ(grid.GetKey(), 3);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &grid);
    const int row = RowNamed(grid, "Main audio input");
    ASSERT_NE(row, -1);
    for (int step = 0; step < grid.GetRowCount() && grid.GetSelectedRow() != row; ++step)
        press(grid.GetSelectedRow() < row ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(grid.GetSelectedRow(), row);
    ASSERT_TRUE(grid.CanEditCell(row, 1));
    reader.focus.clear();
    press(Qt::Key_F2);

    auto* editor = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "a drop list over the value";
    const auto told = std::find_if(reader.focus.begin(), reader.focus.end(),
                                   [editor](const UiCheck::ActiveReader::Focus& heard) { return heard.object == editor; });
    ASSERT_NE(told, reader.focus.end()) << "the reader is told of the editor";
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(editor);
    ASSERT_NE(node, nullptr);
    // What a reader speaks of a control: its labels, its name, its value.
    QStringList spoken;
    for (const auto& [label, relation] : node->relations(QAccessible::Label))
        spoken << label->text(QAccessible::Name);
    spoken << node->text(QAccessible::Name);
    if (const QString value = node->text(QAccessible::Value); !spoken.contains(value))
        spoken << value;
    const std::string expected = grid.GetHeader()->GetItemText(1) + ", Main audio input, " + grid.GetCellText(row, 1);
    EXPECT_EQ(spoken.join(QStringLiteral(", ")).toStdString(), expected);

    // Inside its list, both ways.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&grid);
    EXPECT_EQ(node->parent(), list);
    const int at = list->indexOfChild(node);
    ASSERT_GE(at, 0);
    EXPECT_EQ(list->child(at), node);
    const int children = list->childCount();
    press(Qt::Key_Escape);
    EXPECT_EQ(list->childCount(), children - 1) << "the editor goes with its edit";
}

TEST_F(SourcesPageTest, APhantomSwitchedOnGetsASoftKeyAndIsEnabledOnAJultz)
{
    auto* softKeys = dynamic_cast<CSoftButtons*>(hovan);
    ASSERT_NE(softKeys, nullptr);
    softKeys->RemoveSourceKeys(5);
    auto selects = [softKeys](int source) {
        for (int row = 0; row < softKeys->GetRowCount(); ++row)
            for (int cell = 0; cell < CSoftButtons::kCellsPerRow; ++cell)
                if (softKeys->GetKey(row, cell) == CSoftButtons::Key::ForSource(source))
                    return true;
        return false;
    };
    ASSERT_FALSE(selects(5));
    {
        auto page = ShowPage();
        page->GetKeyList()->SetItemCheck(page->GetKeyList()->FindRow(5), true);
        EXPECT_TRUE(selects(5)) << "the Hovan's soft keys select the new source";
    }

    // A Jultz's page also switches the key's own "Enabled" item.
    DestroySystem();
    UseKey(5, "Sat");
    CProduct::UpdateSourceItems(5, false);
    CProduct* jultz = Make(ProductRoles::Jultz());
    ASSERT_NE(jultz, nullptr);
    CItem* folder = jultz->GetSourceFolder(5);
    CItem* enabled = folder ? folder->Find("Enabled") : nullptr;
    ASSERT_NE(enabled, nullptr);
    CLogicalConnectionsPage page(nullptr, jultz);
    page.show();
    page.OnSetActive();
    CPexilList& keys = *page.GetKeyList();
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        keys.SetItemCheck(keys.FindRow(5), on);
        EXPECT_EQ(IsSourceInUse(5), on);
        EXPECT_EQ(enabled->GetValue(), on ? 1 : 0);
        EXPECT_EQ(page.GetGrid()->GetKey(), 5);
    }
}

TEST_F(SourcesPageTest, F2OrASlowSecondClickEditsTheLegendAndADoubleClickOpensTheDialog)
{
    auto page = ShowPage();
    CPexilList& keys = *page->GetKeyList();
    const int row = keys.FindRow(3);
    const QPoint legend = keys.GetCellRect(row, 0).center();
    auto editing = [] {
        const CCellEdit* edit = GetCurrentCellEdit();
        return edit && edit->IsActive() && dynamic_cast<const CLabelEdit*>(edit) != nullptr;
    };
    struct Case {
        const char* way;
        std::function<void()> act;
        bool edits;
    };
    const Case cases[] = {
        {"F2", [&] { QTest::keyClick(&keys, Qt::Key_F2); }, true},
        {"second click", [&] { QTest::mouseClick(keys.viewport(), Qt::LeftButton, Qt::NoModifier, legend); }, true},
        {"double click", [&] { QTest::mouseDClick(keys.viewport(), Qt::LeftButton, Qt::NoModifier, legend); }, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.way);
        keys.SelectRow(row);
        CResponder::Instance().ScriptResult(IDCANCEL);
        const std::size_t asked = CResponder::Instance().Asked().size();
        each.act();
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        // A loaded machine may run the slow click's timer late.
        if (each.edits)
            (void)QTest::qWaitFor(editing, 30000);
        EXPECT_EQ(editing(), each.edits);
        EXPECT_EQ(CResponder::Instance().Asked().size(), asked + (each.edits ? 0 : 1)) << "the rename dialog";
        if (GetCurrentCellEdit())
            GetCurrentCellEdit()->CancelEdit();
        CResponder::Instance().Reset();
    }
}

// A second click on the selected key followed, within the double-click time,
// by a click on the grid or by the page going away edits no legend: the grid's
// editor keeps the focus the user gave it.
TEST_F(SourcesPageTest, ASlowSecondClickIsForgottenOnceTheUserGoesOnElsewhere)
{
    struct Case {
        const char* then;
        bool gridEdits;
    };
    for (const Case& each : {Case{"a click on the grid", true}, Case{"the page hidden", false}}) {
        SCOPED_TRACE(each.then);
        auto page = ShowPage();
        CPexilList& keys = *page->GetKeyList();
        CSourcePropertyList& grid = *page->GetGrid();
        auto* slowClick = keys.findChild<QTimer*>(QStringLiteral("slowClick"));
        ASSERT_NE(slowClick, nullptr);
        const int row = keys.FindRow(8);
        keys.SelectRow(row);
        QTest::mouseClick(keys.viewport(), Qt::LeftButton, Qt::NoModifier, keys.GetCellRect(row, 0).center());
        ASSERT_TRUE(slowClick->isActive());
        if (each.gridEdits) {
            int line = 0;
            while (line < grid.GetRowCount() && !grid.CanEditCell(line, 1))
                ++line;
            ASSERT_LT(line, grid.GetRowCount()) << "no value the grid lets the user change";
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.GetCellRect(line, 1).center());
            ASSERT_NE(GetCurrentCellEdit(), nullptr) << "the grid's value cell opens no editor";
        } else {
            page->hide();
        }
        // Past the double-click time: the timer has fired, or was stopped.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !slowClick->isActive(); }, 30000));
        QApplication::processEvents();
        const CCellEdit* edit = GetCurrentCellEdit();
        EXPECT_EQ(dynamic_cast<const CLabelEdit*>(edit), nullptr) << "the legend editor opened";
        if (each.gridEdits) {
            ASSERT_NE(edit, nullptr);
            const QWidget* focus = QApplication::focusWidget();
            EXPECT_TRUE(focus && (focus == edit->GetEditorWindow() || edit->GetEditorWindow()->isAncestorOf(focus)))
                << "the grid's editor lost the focus";
        }
        if (GetCurrentCellEdit())
            GetCurrentCellEdit()->CancelEdit();
    }
}

TEST_F(SourcesPageTest, ALegendIsEditedInPlaceAndKeptShort)
{
    auto page = ShowPage();
    CPexilList& keys = *page->GetKeyList();
    const int row = keys.FindRow(3);
    keys.SelectRow(row);

    // Longer than five characters: the edit takes the first five.
    QTest::keyClick(&keys, Qt::Key_F2);
    auto* edit = dynamic_cast<CLabelEdit*>(GetCurrentCellEdit());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "TV");
    edit->selectAll();
    QTest::keyClicks(edit, "Cinema");
    EXPECT_EQ(edit->text(), "Cinem");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(GetPexilKeyLegend(3), "Cinem");

    // Emptied: told, and the edit starts again.
    QTest::keyClick(&keys, Qt::Key_F2);
    edit = dynamic_cast<CLabelEdit*>(GetCurrentCellEdit());
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_NE(LastQuestion(), nullptr);
    EXPECT_EQ(LastQuestion()->text.toStdString(), "Please supply a non-empty source legend.");
    EXPECT_EQ(GetPexilKeyLegend(3), "Cinem");
    QApplication::processEvents();
    EXPECT_NE(dynamic_cast<CLabelEdit*>(GetCurrentCellEdit()), nullptr) << "the edit starts again";
    GetCurrentCellEdit()->CancelEdit();

    // Another key's legend: the user is asked, and No keeps the old one.
    QTest::keyClick(&keys, Qt::Key_F2);
    edit = dynamic_cast<CLabelEdit*>(GetCurrentCellEdit());
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "DVD");
    prompt.Expect("Name not Unique", IDNO);
    QTest::keyClick(edit, Qt::Key_Return);
    prompt.ExpectScriptDone();
    EXPECT_EQ(GetPexilKeyLegend(3), "Cinem");

    // A key not in use keeps its legend whichever way is tried.
    const int unused = keys.FindRow(6);
    keys.SelectRow(unused);
    EXPECT_FALSE(keys.EditLegend(unused));
    EXPECT_FALSE(keys.RenameKey(unused));
    CResponder::Instance().ScriptResult(CPexilList::ID_RENAME);
    const std::size_t asked = CResponder::Instance().Asked().size();
    UiCheck::RightClickRow(keys, unused);
    EXPECT_EQ(CResponder::Instance().Asked().size(), asked + 1) << "only the menu: its greyed Rename opens nothing";
}

TEST_F(SourcesPageTest, DeletingTheSourceBehindAKeyClearsTheInputsThatNamedIt)
{
    // The phantom TV is served through the player's input too.
    hovan->SetInput(3, ConnectionKind::AudioMask, playerInput);
    auto page = ShowPage();
    CPexilList& keys = *page->GetKeyList();

    // Every source input of every product: its value, and whether it names
    // the player's input.
    struct Input {
        const CProduct* product;
        int key;
        std::uint32_t kind;
        bool undefined;
        std::int32_t value;
        bool namesPlayer;
    };
    auto inputs = [&] {
        std::vector<Input> all;
        for (const CProduct* product : SystemProducts())
            for (std::uint32_t kind : product->SourceInputKinds())
                for (int key = 0; key < kSourceKeyCount; ++key)
                    if (const CIntegerItem* item = product->GetInputLabel(key, kind))
                        all.push_back({product, key, kind, item->IsUndefined(), item->GetValue(),
                                       product->FindInputConnection(key, kind) == playerInput});
        return all;
    };
    const std::vector<Input> before = inputs();
    ASSERT_EQ(std::count_if(before.begin(), before.end(), [](const Input& each) { return each.namesPlayer; }), 2);

    // No keeps the product.
    CResponder::Instance().ScriptResult(CPexilList::ID_DELETE);
    CResponder::Instance().ScriptResult(IDNO);
    UiCheck::RightClickRow(keys, keys.FindRow(8));
    ASSERT_NE(LastQuestion(), nullptr);
    EXPECT_EQ(LastQuestion()->caption.toStdString(), "Confirm Deletion");
    EXPECT_EQ(LastQuestion()->text.toStdString(), "Are you sure you wish to delete the source associated with " +
                                        player->GetDescription() + "?");
    EXPECT_EQ(LastQuestion()->type & MB_DEFMASK, static_cast<unsigned>(MB_DEFBUTTON2)) << "No is the default";
    EXPECT_EQ(CProduct::GetPexilKeyProduct(8), player);

    // Yes deletes it through the product's own delete: the phantom left
    // without an input is offered to be switched off (No keeps it).
    CResponder::Instance().ScriptResult(CPexilList::ID_DELETE);
    CResponder::Instance().ScriptResult(IDYES);
    prompt.Expect("Disable Source", IDNO);
    UiCheck::RightClickRow(keys, keys.FindRow(8));
    prompt.ExpectScriptDone();
    EXPECT_EQ(CProduct::GetPexilKeyProduct(8), nullptr);
    EXPECT_FALSE(IsSourceInUse(8));
    EXPECT_TRUE(IsSourceInUse(3));
    EXPECT_EQ(Keys(keys).front(), 0) << "the list was filled again";
    EXPECT_EQ(keys.GetSelectedRow(), 0) << "the same row is selected";

    // Every input of every product left: those that named the player's input
    // are cleared, every other one is as it was.
    const std::vector<Input> after = inputs();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t at = 0; at < after.size(); ++at) {
        const Input& was = before[at];
        const Input& is = after[at];
        SCOPED_TRACE(was.product->GetDescription() + " key " + std::to_string(was.key) + " kind " +
                     std::to_string(was.kind));
        if (was.namesPlayer) {
            EXPECT_TRUE(is.undefined);
        } else {
            EXPECT_EQ(is.undefined, was.undefined);
            EXPECT_EQ(is.value, was.value);
        }
    }

    // The page's own product cannot be deleted from here.
    UseKey(2, "Aux", hovan);
    keys.Refresh();
    CResponder::Instance().ScriptResult(CPexilList::ID_DELETE);
    UiCheck::RightClickRow(keys, keys.FindRow(2));
    EXPECT_EQ(LastQuestion()->kind, Question::Kind::Menu);
    EXPECT_EQ(CProduct::GetPexilKeyProduct(2), hovan);
}

TEST_F(SourcesPageTest, ALegendLongerThanFiveCharactersIsRefusedAtTheEdit)
{
    auto page = ShowPage();
    CPexilList& keys = *page->GetKeyList();
    const int row = keys.FindRow(3);
    keys.SelectRow(row);

    // Typed or pasted into the edit, the sixth character on never gets in.
    struct Case {
        const char* way;
        std::function<void(CLabelEdit&)> enter;
    };
    const Case cases[] = {
        {"typed", [](CLabelEdit& edit) { QTest::keyClicks(&edit, "Cinema"); }},
        {"pasted", [](CLabelEdit& edit) { edit.insert(QStringLiteral("Cinema")); }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.way);
        SetPexilKeyLegend(3, "TV");
        QTest::keyClick(&keys, Qt::Key_F2);
        auto* edit = dynamic_cast<CLabelEdit*>(GetCurrentCellEdit());
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        each.enter(*edit);
        EXPECT_EQ(edit->text(), "Cinem");
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(GetPexilKeyLegend(3), "Cinem");
    }

    // A longer text that reaches the list all the same is refused with the
    // reason, and the legend stays.
    const std::size_t asked = CResponder::Instance().Asked().size();
    EXPECT_FALSE(keys.ValidateCellText(row, 0, "Cinema"));
    ASSERT_EQ(CResponder::Instance().Asked().size(), asked + 1);
    EXPECT_EQ(LastQuestion()->text.toStdString(), "The string exceeds the maximum length of 5 characters.");
    EXPECT_EQ(GetPexilKeyLegend(3), "Cinem");
}

TEST_F(SourcesPageTest, LeavingThePageRemembersTheRow)
{
    auto page = ShowPage();
    CPexilList& keys = *page->GetKeyList();
    keys.SelectRow(keys.FindRow(3));
    EXPECT_TRUE(page->OnKillActive());
    EXPECT_EQ(CLogicalConnectionsPage::RememberedSelection(), keys.FindRow(3));
    page.reset();

    // A remembered row beyond the list selects the last one; -1 shows nothing.
    CLogicalConnectionsPage::RememberedSelection() = 40;
    page = ShowPage();
    EXPECT_EQ(page->GetKeyList()->GetSelectedRow(), 11);
    EXPECT_EQ(page->GetGrid()->GetKey(), page->GetKeyList()->GetKey(11));
    page.reset();
    CLogicalConnectionsPage::RememberedSelection() = -1;
    page = ShowPage();
    EXPECT_EQ(page->GetGrid()->GetKey(), kNoSourceKey);
}

}  // namespace

// The Rename Source dialog's legend: a 0 typed there becomes the letter O,
// and the refusal of another character names the digits it takes and says so.
TEST_F(SourcesPageTest, TheRenameDialogsRefusalTellsWhatBecomesOfAZero)
{
    auto page = ShowPage();
    CPexilList& keys = *page->GetKeyList();
    const int row = keys.FindRow(3);
    keys.SelectRow(row);
    QString typed;
    CResponder::Instance().ScriptDialog(IDCANCEL, [&typed](QWidget* dialog) {
        auto* edit = dialog->findChild<CLabelEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, "A0B");
        CResponder::Instance().ScriptResult(IDOK);
        QTest::keyClicks(edit, "#");
        typed = edit->text();
    });
    const std::size_t asked = CResponder::Instance().Asked().size();
    QTest::mouseDClick(keys.viewport(), Qt::LeftButton, Qt::NoModifier, keys.GetCellRect(row, 0).center());
    (void)QTest::qWaitFor([&] { return !typed.isEmpty(); }, 30000);
    EXPECT_EQ(typed, "AOB");
    std::string told;
    for (std::size_t at = asked; at < CResponder::Instance().Asked().size(); ++at)
        told += CResponder::Instance().Asked()[at].text.toStdString() + "\n";
    EXPECT_NE(told.find("\"#\" cannot be stored: this text takes only these characters: space, -, ., 1 to 9, "
                        "A to Z, a to z (a 0 becomes the letter O)."),
              std::string::npos)
        << told;
    CResponder::Instance().Reset();
}
