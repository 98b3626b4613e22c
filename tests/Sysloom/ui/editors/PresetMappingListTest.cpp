// The preset mapping list over a Tavin's sources: one row per source in use,
// the stream columns a source's input can carry, a choice written to the
// source's item as the preset number, and no source left on a deleted preset.

#include "EditorsFixture.h"

#include "catalogues/Roles.h"
#include "model/items/EnumItemType.h"
#include "model/items/FolderItem.h"
#include "model/items/Item.h"
#include "model/products/DspModes.h"
#include "model/products/PresetProduct.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/system/Connection.h"
#include "ui/editors/PresetMappingList.h"
#include "ui/editors/PresetTree.h"
#include "ui/editors/PresetView.h"
#include "ui/properties/ItemEditors.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/lists/CellEdit.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidgetItem>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

namespace {

using Column = CPresetMappingList::Column;

// Works on one controller with the source keys 0, 3 and 8 in use. The gaps between the keys make
// sure that row numbers and key numbers aren't mixed up.
class PresetMappingListTest : public EditorsTest {
protected:
    void SetUp() override
    {
        EditorsTest::SetUp();
        controller = Make(ProductRoles::TavinV4());
        ASSERT_NE(controller, nullptr);
        UseKey(0, "CD");
        UseKey(3, "TV");
        UseKey(8, "DVD");
        // Built only after the keys are in use, so that the Refresh below finds three sources to
        // show.
        list = std::make_unique<CPresetMappingList>();
        list->resize(520, 300);
        list->show();
        QApplication::setActiveWindow(list.get());
        list->Refresh();
    }
    void TearDown() override
    {
        // The list shows items of the controller, so it is destroyed before the base class takes
        // the model down.
        list.reset();
        EditorsTest::TearDown();
    }
    // An analogue input of the controller, fed by an output, that a key's
    // source uses: a connector, or a multichannel group of that number.
    CConnection* FeedKey(int key, int input, bool multichannel)
    {
        // A plain connector carries its number as the position and -1 as the group, so input 5
        // gives 5 and -1. A multichannel one has the fixed position 14 and its number as the
        // group, so input 6 gives 14 and 6.
        const CConnectionType type(ConnectionKind::Analogue, ConnectorFlag::Input, "", multichannel ? 14 : input,
                                   multichannel ? input : -1, multichannel ? "ML" : "");
        auto* connector = new CConnection(type);
        connector->SetName("Analogue in");
        connector->SetProduct(controller);
        controller->GetConnections().push_back(connector);
        CProduct* source = Make(CProductType::Find("CD"));
        EXPECT_NE(source, nullptr);
        auto* feed = new CConnection(CConnectionType(ConnectionKind::Analogue, ConnectorFlag::Output, "", 1));
        feed->SetProduct(source);
        source->GetConnections().push_back(feed);
        feed->Connect(connector, false);
        EXPECT_TRUE(connector->IsConnected());
        // Cabling alone doesn't tie the connector to a key. The key's source has to name the input
        // number too, and only then does the controller find this connection for it.
        controller->GetSourceFolder(key)->Find("Audio input")->SetValue(input);
        return connector;
    }
    // Tests address rows by key because a row's position depends on which keys are in use: key 8
    // sits among only three rows. A missing key is reported as a failure and gives -1.
    int RowOf(int key)
    {
        for (int row = 0; row < list->GetRowCount(); ++row)
            if (list->GetRowSource(row) == key)
                return row;
        ADD_FAILURE() << "no row for key " << key;
        return -1;
    }
    // The row's texts joined by "|".
    std::string Cells(int key)
    {
        // The separator goes in front of every column but the first, so a row reads like
        // "CD|Music|Discrete|PLII Movie|Cinema".
        std::string cells;
        for (int column = 0; column < Column::COLUMN_COUNT; ++column)
            cells += (column ? "|" : "") + list->GetCellText(RowOf(key), column);
        return cells;
    }

    CProduct* controller = nullptr;
    std::unique_ptr<CPresetMappingList> list;
};

}  // namespace

TEST_F(PresetMappingListTest, OneRowPerSourceInUseWithItsPresetPerStream)
{
    EXPECT_TRUE(UiCheck::LooksRight(*list));
    EXPECT_EQ(list->GetPageInfo().GetTitle(), "Preset mapping");
    EXPECT_EQ(list->GetPageInfo().GetOwner(), controller);
    ASSERT_EQ(list->GetRowCount(), 3);
    EXPECT_EQ(Cells(0), "CD|Music|Discrete|PLII Movie|Cinema");
    EXPECT_EQ(Cells(8).substr(0, 4), "DVD|");
    EXPECT_EQ(list->GetItemIconId(0), 0);
    EXPECT_EQ(list->GetCellItem(RowOf(3), Column::MOVIE6), controller->GetSourceFolder(3)->Find("Movie6 preset"));

    Util::String tip;
    // The cell rectangle is relative to the viewport, while the help text is asked for in the
    // list's own coordinates, hence the mapping. The answer is the row plus one, so the first row
    // gives 1.
    const QPoint cell = list->viewport()->mapTo(list.get(), list->GetCellRect(RowOf(3), 0).center());
    EXPECT_EQ(list->GetHelpText(cell, tip), RowOf(3) + 1);
    EXPECT_EQ(tip, "Preset assignment for TV.") << "a key without a product: its fixed name";

    // Changing the flags doesn't redraw anything by itself; the list drops the rows at the next
    // Refresh.
    for (int key : {0, 3, 8})
        SystemSources()[static_cast<std::size_t>(key)].used = false;
    list->Refresh();
    EXPECT_EQ(list->GetRowCount(), 0);
    // Compares just the first 73 characters, which is why the expected text stops in the middle of
    // a word.
    EXPECT_EQ(list->GetEmptyText().substr(0, 73),
              "The preset mapping is unavailable because no sources are currently connec");
}

TEST_F(PresetMappingListTest, AnAnalogueInputCarriesOnlyMusicOfItsOwnWidth)
{
    // Key 0 gets a plain input and keeps only its first music column, key 3 gets a multichannel
    // group and keeps only the second. Key 8 stays unconnected as the counter-check that nothing
    // is limited without a feed.
    CConnection* twoChannel = FeedKey(0, 5, false);
    ASSERT_EQ(controller->FindInputConnection(0, ConnectionKind::AudioMask), twoChannel);
    ASSERT_NE(FeedKey(3, 6, true), nullptr);
    ASSERT_TRUE(controller->GetInputSpec(3, ConnectionKind::AudioMask).group);
    list->Refresh();
    EXPECT_EQ(Cells(0), "CD|Music|n/a|n/a|n/a");
    EXPECT_EQ(Cells(3), "TV|n/a|Discrete|n/a|n/a");
    EXPECT_EQ(Cells(8), "DVD|Music|Discrete|PLII Movie|Cinema") << "no connection";
    // The "n/a" cells must also refuse editing, so the text and the permission are checked
    // separately.
    EXPECT_TRUE(list->CanEditCell(RowOf(0), Column::MUSIC2));
    EXPECT_FALSE(list->CanEditCell(RowOf(0), Column::MUSIC6));
    EXPECT_TRUE(list->IsCellDisabled(RowOf(3), Column::MOVIE2));

    // An input that nothing feeds limits nothing.
    controller->FindInputConnection(0, ConnectionKind::AudioMask)->Disconnect();
    // The key still names input 5 at this point. Only the cable is gone, and that is enough to
    // bring all four presets back.
    list->Refresh();
    EXPECT_EQ(Cells(0), "CD|Music|Discrete|PLII Movie|Cinema");
}

TEST_F(PresetMappingListTest, AChosenPresetIsWrittenAsItsNumber)
{
    const int row = RowOf(8);
    list->EditCell(row, Column::MUSIC2);
    auto* editor = dynamic_cast<CComboEdit*>(MFCUtil::GetCurrentCellEdit());
    ASSERT_NE(editor, nullptr);
    // Finds the entry by the preset number stored as its data, so the test doesn't depend on the
    // order of the combo box. A result of -1 would mean that the preset isn't offered.
    const int stereo = editor->findData(PresetPositionToNumber(5));
    ASSERT_GE(stereo, 0);
    EXPECT_EQ(editor->itemText(stereo), "Stereo");
    editor->setCurrentIndex(stereo);
    // Selecting an entry is followed by Return to commit it, after which the item holds the value
    // and no row is being edited any more.
    QTest::keyClick(editor, Qt::Key_Return);
    CItem* item = controller->GetSourceFolder(8)->Find("Music2 preset");
    EXPECT_EQ(item->GetValue(), 5);
    EXPECT_EQ(list->GetCellText(row, Column::MUSIC2), "Stereo");
    EXPECT_EQ(list->GetEditRow(), -1);
}

TEST_F(PresetMappingListTest, NoSourceStaysOnADeletedPreset)
{
    // The same object seen as a preset holder; the page needs both views of it.
    auto* presets = dynamic_cast<CPresetProduct*>(controller);
    CPresetView page(*controller, *presets);
    page.resize(1000, 500);
    page.show();
    page.OnEnter(1);
    CPresetTree& tree = page.GetTree();
    QTreeWidgetItem* music = tree.GetGroupItem(0)->child(1);
    // Two copies are made so that one can be deleted while the other survives. They land at
    // positions 20 and 21, named "Music 2" and "Music 3".
    ASSERT_NE(tree.CopyToNew(music), nullptr);
    ASSERT_NE(tree.CopyToNew(music), nullptr);
    CFolderItem* doomed = presets->GetPreset(21);
    ASSERT_EQ(doomed->GetName(), "Music 3");
    // Taken down before the deletion, because the sources store this number and not a pointer to
    // the preset.
    const int number = PresetPositionToNumber(21);
    for (int key : {0, 3, 8})
        for (const char* name : {"Music2 preset", "Movie2 preset"})
            controller->GetSourceFolder(key)->Find(name)->SetValue(number);
    // Key 5 has no row in the list, so a cleanup that walked only the visible rows would miss it.
    controller->GetSourceFolder(5)->Find("Movie2 preset")->SetValue(number);  // a source not in use
    // The counterpart: this source uses the surviving copy and must keep it.
    controller->GetSourceFolder(3)->Find("Music2 preset")->SetValue(PresetPositionToNumber(20));

    // Deleting asks for confirmation, so the Yes has to be waiting before the call.
    MFCUtil::CResponder::Instance().ScriptResult(MFCUtil::IDYES);
    ASSERT_TRUE(tree.DeletePreset(tree.FindTreeItem(doomed)));
    // Checks all twelve keys with four items each, used or not. Every stored number must still be
    // among the choices of its item's type.
    for (int key = 0; key < 12; ++key) {
        for (const char* name : {"Music2 preset", "Music6 preset", "Movie2 preset", "Movie6 preset"}) {
            CItem* item = controller->GetSourceFolder(key)->Find(name);
            const auto* type = dynamic_cast<const CEnumItemType*>(item->GetType());
            ASSERT_NE(type, nullptr);
            // What the item stores, not the first choice it reads as.
            const long stored = std::strtol(item->GetRawText().c_str(), nullptr, 10);
            // FindValue gives a negative index for a number that isn't a choice, which is how a
            // leftover reference to the deleted preset would show.
            EXPECT_GE(type->FindValue(static_cast<int32_t>(stored)), 0) << key << " " << name << " stores " << stored;
        }
    }
    EXPECT_EQ(controller->GetSourceFolder(0)->Find("Music2 preset")->GetText(), "Music") << "its default";
    EXPECT_EQ(controller->GetSourceFolder(3)->Find("Music2 preset")->GetText(), "Music 2") << "another user preset stays";
    CPresetMappingList& shown = page.GetMappingList();
    // The test doesn't refresh the list itself, so this also shows that the page's list follows
    // the deletion. All three rows had the deleted preset in this column and now read the default.
    for (int row = 0; row < shown.GetRowCount(); ++row)
        EXPECT_EQ(shown.GetCellText(row, Column::MOVIE2), "PLII Movie");
}
