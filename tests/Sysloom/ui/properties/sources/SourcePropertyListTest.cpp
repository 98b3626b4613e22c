// The sources grid: the input rows each family gets, the choices they offer
// and the input a choice stores, the item rows each kind of source shows, the
// sentences of keys without rows, the zone rows, and a source folder that
// lacks an input item.

#include "SourcesFixture.h"

#include "catalogues/Roles.h"
#include "model/items/EnumItemType.h"
#include "model/items/IntegerItem.h"
#include "model/items/Item.h"
#include "model/products/SourceTable.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "ui/properties/ItemEditors.h"
#include "ui/properties/PropertyList.h"
#include "ui/properties/SourcePropertyList.h"
#include "uiframework/core/Responder.h"
#include "uiframework/lists/CellEdit.h"

#include <QApplication>
#include <QTest>

#include <algorithm>

namespace {

using Names = std::vector<std::string>;

bool Contains(const Names& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The helpers split the work the tests share: one puts a key in use without a product, one wires a
// player to key 0, one shows the grid and one edits a cell as a user would. The tests then read
// rows and choices back from the grid, and stored values from the product's items.
class SourcePropertyListTest : public SourcesGridTest {
protected:
    // A phantom source on key 3 ("TV"): in use, no product of its own.
    static void UsePhantomKey()
    {
        // The key is put in use before its items are updated. No product is passed, which is what
        // makes the source a phantom.
        UseKey(3, "TV");
        CProduct::UpdateSourceItems(3, true);
    }

    // The grid shown in a window of its own, over the product's key.
    std::unique_ptr<CSourcePropertyList> Show(CProduct& product, int key)
    {
        auto grid = std::make_unique<CSourcePropertyList>(product);
        // The grid needs a real size and must be shown, because Choose clicks at the centre of a
        // cell's rectangle.
        grid->resize(480, 520);
        grid->show();
        // Qt gives keyboard focus only to widgets of the active window, and the cell edits opened
        // later take keys.
        QApplication::setActiveWindow(grid.get());
        // The choices are built before the key is set, so the rows of the first key can already
        // show the text of their stored input.
        grid->BuildInputChoices();
        grid->SetKey(key);
        return grid;
    }

    // A CD player on key 0 ("CD") wired to the product's audio input, which
    // the key's input item names.
    CProduct* AddCdPlayer(CProduct& product)
    {
        CProduct* player = Make(ProductRoles::Mavet1());
        // EXPECT is used here because ASSERT returns without a value and cannot stand in a
        // function that returns a pointer. The code therefore runs on after a failure, which is
        // why the link and SetInput are guarded against null.
        EXPECT_NE(player, nullptr);
        CConnection* input = player ? Link(*player, product, ConnectionKind::AudioMask) : nullptr;
        EXPECT_NE(input, nullptr) << "the player links to " << product.GetDescription();
        UseKey(0, "CD", player);
        CProduct::UpdateSourceItems(0, true);
        if (input)
            product.SetInput(0, ConnectionKind::AudioMask, input);
        return player;
    }

    // Opens the value cell's drop-down list with a click, picks the choice
    // and closes the list with Enter.
    static void Choose(CSourcePropertyList& grid, int row, const char* choice)
    {
        // Column 1 holds the values and column 0 the names. The click goes to the viewport, since
        // cell rectangles are in its coordinates.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.GetCellRect(row, 1).center());
        // The cast gives null both when no edit is open and when the open one is not a drop-down
        // list, so one check covers both. A failed ASSERT leaves only this helper; the calling
        // test goes on.
        auto* combo = dynamic_cast<CComboEdit*>(MFCUtil::GetCurrentCellEdit());
        ASSERT_NE(combo, nullptr) << "no drop-down list over row " << row;
        // findText matches the whole text and its case by default, and gives -1 when the choice is
        // absent.
        const int index = combo->findText(choice);
        ASSERT_NE(index, -1) << choice;
        combo->setCurrentIndex(index);
        // Setting the index only changes what the list shows as selected; the Return key ends the
        // edit, and the tests look for the stored value after that.
        QTest::keyClick(combo, Qt::Key_Return);
    }

    // The order of the list is kept, because tests compare it by position. The number picks one
    // input row's choices: on the Falvo, 0 is audio and 1 is video.
    static Names ChoiceNames(CSourcePropertyList& grid, int list)
    {
        Names names;
        for (const auto& choice : grid.GetInputChoices(list))
            names.push_back(choice.name);
        return names;
    }
};

TEST_F(SourcePropertyListTest, InputRowsFollowTheFamily)
{
    struct Case {
        const CProductType* type;
        Names inputRows;
    };
    // An empty list means that the product gets no input rows at all; the loop below still expects
    // item rows for it.
    const Case cases[] = {
        {ProductRoles::TavinV4(), {"Audio input", "Video input"}},
        {ProductRoles::TavinV6(), {"Audio input"}},
        {ProductRoles::Falvo(), {"Audio input", "Video input"}},
        {ProductRoles::Mirta(), {"Audio input"}},
        {ProductRoles::LurvoModel1(), {"Audio input"}},
        {ProductRoles::Jultz(), {}},
        {ProductRoles::Mavet1(), {}},
        {ProductRoles::Hovan(), {"Main audio input"}},
        // A zone card: two zone rows per list but component video.
        {ProductRoles::FirstHovanVariant(), {"Main audio input", "Zone 2 audio input", "Zone 3 audio input"}},
        {CProductType::Find("HVN12"),
         {"Main audio input", "Main component video input", "Main S-video input", "Main composite video input",
          "Zone 2 audio input", "Zone 3 audio input", "Zone 2 S-video input", "Zone 3 S-video input",
          "Zone 2 composite video input", "Zone 3 composite video input"}},
        {CProductType::Find("HVN17"),
         {"Main audio input", "Main component video input", "Zone 2 audio input", "Zone 3 audio input"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.type->GetCode());
        // Each pass starts from an empty system, so products and keys of the previous family
        // cannot affect the rows.
        DestroySystem();
        CProduct* product = Make(each.type);
        ASSERT_NE(product, nullptr);
        UsePhantomKey();
        auto grid = Show(*product, 3);
        Names rows = InputRows(*grid);
        // Main rows move to the front and the order within each group stays. Rows read as Main
        // audio, Zone 2 audio, Zone 3 audio, Main component video become Main audio, Main
        // component video, Zone 2 audio, Zone 3 audio. The check thus ignores how main and zone
        // rows interleave, but not their order within a group.
        std::stable_sort(rows.begin(), rows.end(), [](const std::string& a, const std::string& b) {
            return a.starts_with("Main") && !b.starts_with("Main");
        });
        EXPECT_EQ(rows, each.inputRows);
        // Input rows come first, and their items are not repeated below them;
        // a product without input rows still shows its source's items.
        for (int row = 0; row < grid->GetRowCount(); ++row)
            EXPECT_EQ(grid->IsSourceRow(row), row < static_cast<int>(rows.size())) << row;
        for (const std::string& name : ItemRows(*grid))
            EXPECT_FALSE(Contains(each.inputRows, name)) << name;
        EXPECT_TRUE(Contains(ItemRows(*grid), "Comms type"));
        // The nearest numbers outside the grid, one below the first row and one past the last,
        // must answer false rather than fail.
        EXPECT_FALSE(grid->IsSourceRow(-1));
        EXPECT_FALSE(grid->IsSourceRow(grid->GetRowCount()));
    }
}

TEST_F(SourcePropertyListTest, KeysWithoutRowsSayWhy)
{
    CProduct* product = Make(ProductRoles::Hovan());
    ASSERT_NE(product, nullptr);
    UsePhantomKey();
    // Key 5 gets a legend but is never put in use, so the sentence for the empty grid has a name
    // to quote.
    SystemSources()[5].legend = "Sat";
    auto grid = Show(*product, 3);
    EXPECT_GT(grid->GetRowCount(), 0);

    grid->SetKey(5);
    EXPECT_EQ(grid->GetRowCount(), 0) << "a key not in use shows nothing";
    EXPECT_EQ(grid->GetEmptyText(), "The Sat source is not in use. To enable it, check the box against its name in "
                                    "the left-hand pane.");
    // Setting no key empties the grid too, and going back to key 3 must bring its rows back, so
    // neither empty state sticks.
    grid->SetKey(kNoSourceKey);
    EXPECT_EQ(grid->GetRowCount(), 0);
    EXPECT_EQ(grid->GetKey(), kNoSourceKey);
    grid->SetKey(3);
    EXPECT_GT(grid->GetRowCount(), 0);
}

TEST_F(SourcePropertyListTest, ChoicesAreTheConnectedInputs)
{
    CProduct* hovan = Make(ProductRoles::Hovan());
    ASSERT_NE(hovan, nullptr);
    AddCdPlayer(*hovan);
    UsePhantomKey();
    auto grid = Show(*hovan, 0);
    // The undefined value, the linked input, the product's own tuner.
    EXPECT_EQ(ChoiceNames(*grid, 0), (Names{"None", "A1", "Tuner"}));
    // The cell shows A1 because AddCdPlayer stored the linked input in key 0's audio item.
    EXPECT_EQ(grid->GetCellText(RowNamed(*grid, "Main audio input"), 1), "A1");

    // The CD player's key keeps only the inputs the player is linked to: the
    // one it is already shown on, so there is nothing to choose.
    EXPECT_EQ(grid->GetEditType(RowNamed(*grid, "Main audio input"), 1), nullptr);

    // A phantom may take any input; a choice whose input matches nothing shows
    // the list's first choice.
    grid->SetKey(3);
    const int row = RowNamed(*grid, "Main audio input");
    EXPECT_EQ(grid->GetCellText(row, 1), "None");
    // A null edit type marks a cell that cannot be changed. The choices keep the order of the list
    // above, so 0 is None, 1 is A1 and 2 is Tuner.
    const auto* type = dynamic_cast<const CEnumItemType*>(grid->GetEditType(row, 1));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetChoiceCount(), 3);
    EXPECT_EQ(type->GetChoiceText(1), "A1");
    EXPECT_EQ(grid->GetEditType(row, 0), nullptr) << "only the values change";
}

TEST_F(SourcePropertyListTest, ChoosingAnInputStoresItAndItsCard)
{
    CProduct* hovan = Make(ProductRoles::Hovan());
    ASSERT_NE(hovan, nullptr);
    CProduct* player = AddCdPlayer(*hovan);
    // The player gives up its key: the phantom on key 3 is now fed by nothing.
    UsePhantomKey();
    // The item and its folder are fetched before the edit and read after it, so the choice has to
    // change these same items and not replace them.
    CIntegerItem* input = hovan->GetInputLabel(3, ConnectionKind::AudioMask);
    CItem* folder = hovan->GetSourceFolder(3);
    ASSERT_TRUE(input && folder);
    auto grid = Show(*hovan, 3);

    Choose(*grid, RowNamed(*grid, "Main audio input"), "A1");
    // The input is reached from the player's side: the peer of its first connection is the Hovan
    // input that A1 stands for. This relies on the link having been made on that first connection.
    const CConnection* linked = player->GetConnections()[0]->GetFirstPeer();
    ConnectorCard card;
    ASSERT_TRUE(linked && hovan->FindCardOfConnection(*linked, card) && card.type);
    // The item stores the connector's number, not the text of the choice. The card's type and
    // number go to two items beside it in the folder.
    EXPECT_EQ(input->GetValue(), linked->GetConnectorNumber());
    EXPECT_EQ(folder->Find("Main audio input card type")->GetValue(), card.type->GetCardId());
    // A negative instance is expected to be stored as 0: -1 gives 0, while 2 stays 2.
    EXPECT_EQ(folder->Find("Main audio input card number")->GetValue(), std::max(card.instance, 0));
    EXPECT_EQ(grid->GetCellText(RowNamed(*grid, "Main audio input"), 1), "A1");
    EXPECT_EQ(grid->GetEditRow(), -1) << "the edit is over";

    // The row is looked up by name again, since a choice can cause the rows to be rebuilt. None
    // stores the undefined state and not a number.
    Choose(*grid, RowNamed(*grid, "Main audio input"), "None");
    EXPECT_TRUE(input->IsUndefined());
}

TEST_F(SourcePropertyListTest, ItemRowsFollowTheSource)
{
    UseFilteredSourceItems();
    CProduct* hovan = Make(ProductRoles::Hovan());
    ASSERT_NE(hovan, nullptr);
    AddCdPlayer(*hovan);
    UsePhantomKey();
    auto grid = Show(*hovan, 3);

    struct Case {
        int key;
        const char* what;
        Names shown;
        Names hidden;
    };
    // Without a video input no item named for video shows (the Hovan here
    // follows audio only).
    const Case cases[] = {
        {3, "a phantom without an input: digital, not multichannel",
         {"DTS force", "DTS delay", "Movie2 preset", "Movie6 preset", "Validity", "Music2 preset",
          "Music6 preset", "Poor digital audio source", "Trigger1", "Trigger2", "Trigger3", "Comms type"},
         {"Sensitivity", "Sensitivity (gain)", "S-Video transparent", "Lip sync", "Video mode", "Video lock"}},
        {0, "a CD player over an analogue stereo link",
         {"Music2 preset", "Sensitivity", "Sensitivity (gain)", "Trigger1"},
         {"Music6 preset", "DTS force", "DTS delay", "Validity", "Movie2 preset", "Poor digital audio source",
          "S-Video transparent", "Video mode"}},
    };
    // One grid serves both keys, so the second case also checks that the rows of the first are
    // gone. Names in neither list are not checked.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        grid->SetKey(each.key);
        const Names items = ItemRows(*grid);
        for (const std::string& name : each.shown)
            EXPECT_TRUE(Contains(items, name)) << name;
        for (const std::string& name : each.hidden)
            EXPECT_FALSE(Contains(items, name)) << name;
    }

    // A variant with a single trigger output loses the other two.
    DestroySystem();
    CProduct* single = Make(ProductRoles::FirstHovanVariant());
    ASSERT_NE(single, nullptr);
    // This makes sure that the variant really has a single trigger; otherwise the missing rows
    // below would prove nothing about the rule.
    ASSERT_TRUE(ProductRoles::HasSingleSourceTrigger(single->GetProductType()));
    UsePhantomKey();
    grid = Show(*single, 3);
    EXPECT_TRUE(Contains(ItemRows(*grid), "Trigger1"));
    EXPECT_FALSE(Contains(ItemRows(*grid), "Trigger2"));
    EXPECT_FALSE(Contains(ItemRows(*grid), "Trigger3"));
}

TEST_F(SourcePropertyListTest, VideoItemsWaitForAVideoInput)
{
    UseFilteredSourceItems();
    CProduct* falvo = Make(ProductRoles::Falvo());
    ASSERT_NE(falvo, nullptr);
    UsePhantomKey();
    auto grid = Show(*falvo, 3);
    EXPECT_EQ(ChoiceNames(*grid, 1).back(), "Bypass");
    // The phantom has no video input yet, so the items named for video stay away even though the
    // Falvo has a video row.
    EXPECT_FALSE(Contains(ItemRows(*grid), "Video mode"));
    EXPECT_FALSE(Contains(ItemRows(*grid), "Video lock"));

    Choose(*grid, RowNamed(*grid, "Video input"), "Bypass");
    // Bypass is stored as the number 7. Once the input is set the video items appear, without the
    // test setting the key again.
    EXPECT_EQ(falvo->GetInputLabel(3, ConnectionKind::VideoMask)->GetValue(), 7);
    EXPECT_TRUE(Contains(ItemRows(*grid), "Video mode")) << "the rows were built again";
    EXPECT_TRUE(Contains(ItemRows(*grid), "Video lock"));
}

TEST_F(SourcePropertyListTest, ZoneRowsWaitForTheirOutputs)
{
    CProduct* hovan = Make(ProductRoles::FirstHovanVariant());
    ASSERT_NE(hovan, nullptr);
    AddCdPlayer(*hovan);
    UsePhantomKey();
    auto grid = Show(*hovan, 3);
    // The row number is used again after the amplifier is linked, so the zone rows must keep their
    // places when the grid is rebuilt.
    const int row = RowNamed(*grid, "Zone 2 audio input");
    ASSERT_NE(row, -1);
    EXPECT_EQ(grid->GetEditType(row, 1), nullptr);
    Util::String tip;
    // The cell's centre is in viewport coordinates and GetHelpText takes a point of the whole
    // grid, so the viewport's position is added. With a viewport at (0, 20), a centre of (300, 30)
    // becomes (300, 50).
    ASSERT_NE(grid->GetHelpText(grid->GetCellRect(row, 1).center() + grid->viewport()->pos(), tip), 0);
    EXPECT_EQ(tip, "The zone 2 audio input. You must connect products to the corresponding zone outputs to be able "
                   "to set this property.");

    // An amplifier on the zone card's first audio output.
    const CCard* zoneCard = hovan->GetCardContainer()->FindAnyCard(CardRoles::Zone1(), CardRoles::Zone2());
    ASSERT_NE(zoneCard, nullptr);
    CProduct* amplifier = Make(ProductRoles::Corrin());
    ASSERT_NE(amplifier, nullptr);
    // The flag ends the search: after the first link the condition fails for every remaining pair,
    // though the loops run on. Both ends must be of the same audio kind and the input free.
    // Outputs with a 3 in their name are passed over, so that zone 3 stays unconnected for the
    // check below.
    bool linked = false;
    for (CConnection* output : zoneCard->GetConnections())
        for (CConnection* input : amplifier->GetConnections())
            if (!linked && output->IsOutput() && output->HasAudioKind() && input->IsInput() && !input->IsConnected() &&
                input->GetKind() == output->GetKind() && output->GetName().find('3') == Util::String::npos) {
                output->Connect(input, false);
                // The result is read back from the output, so a refused link leaves the flag false
                // and the next pair is tried.
                linked = output->IsConnected();
            }
    ASSERT_TRUE(linked);
    // Leaving key 3 and returning makes the grid work out its rows again, now with the zone output
    // connected.
    grid->SetKey(kNoSourceKey);
    grid->SetKey(3);
    EXPECT_NE(grid->GetEditType(RowNamed(*grid, "Zone 2 audio input"), 1), nullptr);
    // Zone 3 still has no connected output, which shows that each zone row depends on its own
    // zone.
    EXPECT_EQ(grid->GetEditType(RowNamed(*grid, "Zone 3 audio input"), 1), nullptr);
    ASSERT_NE(grid->GetHelpText(grid->GetCellRect(row, 1).center() + grid->viewport()->pos(), tip), 0);
    EXPECT_EQ(tip, "The zone 2 audio input.");
}

TEST_F(SourcePropertyListTest, AMissingInputItemIsLeftOutAndToldOnce)
{
    // A source folder without its "Video input" item.
    std::map<std::string, std::string> files;
    for (const char* name : {"Falvo.ovl"})
        files[name] = ShippedDefinition(name);
    std::string sources = ShippedDefinition("Sources.ovl");
    const std::size_t start = sources.find("<item name=\"Video input\"");
    // Without this stop, a missing item would pass npos to erase, which throws for a position past
    // the end.
    ASSERT_NE(start, std::string::npos);
    // The 7 is the length of the closing tag, so the tag goes as well. With the item at 100 and
    // its closing tag at 160, 67 characters are erased, 100 to 166. The first closing tag after
    // the start is taken, so the item must not contain another item.
    sources.erase(start, sources.find("</item>", start) + 7 - start);
    files["Sources.ovl"] = sources;
    // The changed definitions have to be in place before the product is made, since its source
    // folders come from them.
    definitions = std::make_unique<DefinitionFolder>(files);

    CProduct* falvo = Make(ProductRoles::Falvo());
    ASSERT_NE(falvo, nullptr);
    UsePhantomKey();
    // The capture starts just before the grid is made and covers two visits to key 3, one in Show
    // and one after the key was cleared. A message written per visit would therefore appear twice.
    testing::internal::CaptureStderr();
    auto grid = Show(*falvo, 3);
    grid->SetKey(kNoSourceKey);
    grid->SetKey(3);
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(InputRows(*grid), Names{"Audio input"});
    const std::string told = "has no \"Video input\" item";
    const std::size_t first = trace.find(told);
    EXPECT_NE(first, std::string::npos) << trace;
    // The second search starts one character after the first hit. Had there been no hit, npos + 1
    // wraps to 0 and the search simply fails again.
    EXPECT_EQ(trace.find(told, first + 1), std::string::npos) << "told once";
}

// A key's "Legend" row is the key's legend: another key's legend is taken
// only when the user agrees to share it, the question the keys list's own
// rename asks, and an empty one is refused with the reason.
TEST_F(SourcePropertyListTest, ALegendCellAsksBeforeSharingAnotherKeysLegendAndRefusesAnEmptyOne)
{
    CProduct* hovan = Make(ProductRoles::Hovan());
    ASSERT_NE(hovan, nullptr);
    UseKey(0, "CD");
    UseKey(1, "Radio");
    CProduct::UpdateSourceItems(0, true);
    CProduct::UpdateSourceItems(1, true);
    CItem* folder = hovan->GetSourceFolder(1);
    ASSERT_NE(folder, nullptr);
    CItem* legend = folder->Find("Legend");
    ASSERT_NE(legend, nullptr);
    // The item's text is set to match the key's legend, so the later checks can tell an unchanged
    // cell from a changed one.
    legend->SetText("Radio");
    // The plain property list is used here, filled straight from the folder of key 1, so the rule
    // is checked on the cell itself without the sources grid.
    CPropertyList list(false, false);
    list.resize(480, 400);
    list.show();
    list.SetFolder(folder);
    int row = -1;
    for (int at = 0; at < list.GetRowCount(); ++at)
        if (list.GetCellText(at, 0) == "Legend")
            row = at;
    ASSERT_NE(row, -1);
    const auto type = [&](const char* text) {
        list.EditCell(row, 1);
        // The edit is fetched anew each time, because every call opens its own. With no edit open
        // the result is null and the ASSERT leaves the lambda only.
        auto* edit = dynamic_cast<QLineEdit*>(MFCUtil::GetCurrentCellEdit() ? MFCUtil::GetCurrentCellEdit()->GetEditorWindow()
                                                                            : nullptr);
        ASSERT_NE(edit, nullptr);
        // The old text is selected and deleted first, so typing an empty string really leaves an
        // empty field: keyClicks then sends nothing.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        // Events still queued by the end of the edit are handled here, before the caller looks at
        // the legend.
        QApplication::processEvents();
    };

    // The answer has to be lined up before typing, as the question comes up while the edit is
    // being closed.
    prompt.Expect("Name not Unique", MFCUtil::IDNO);
    type("CD");
    prompt.ExpectScriptDone();
    EXPECT_EQ(legend->GetText(), "Radio") << "No keeps the key's own legend";

    // Clearing the record of earlier questions makes sure that the last entry read below comes
    // from the empty legend. The check that the record is not empty must come first, since back()
    // on an empty container is undefined.
    MFCUtil::CResponder::Instance().Reset();
    type("");
    ASSERT_FALSE(MFCUtil::CResponder::Instance().Asked().empty());
    EXPECT_EQ(MFCUtil::CResponder::Instance().Asked().back().text.toStdString(),
              "You must provide a non-empty legend if an Pexil setting is used.");
    EXPECT_EQ(legend->GetText(), "Radio");
    // A refused text may leave the edit open, so it is cancelled and the next call starts with a
    // fresh one.
    if (MFCUtil::GetCurrentCellEdit())
        MFCUtil::GetCurrentCellEdit()->CancelEdit();

    // The same text as in the first round is typed again, so only the answer differs, and it alone
    // decides whether the legend changes.
    prompt.Expect("Name not Unique", MFCUtil::IDYES);
    type("CD");
    prompt.ExpectScriptDone();
    EXPECT_EQ(legend->GetText(), "CD") << "shared when the user agrees";
}

}  // namespace

