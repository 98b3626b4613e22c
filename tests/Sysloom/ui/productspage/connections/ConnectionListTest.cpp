// The connection list of a product: its rows and cells, the filter menu of a
// right click, sorting by each column, and the "Connections" page.

#include "ConnectionsFixture.h"

#include "model/products/Product.h"
#include "model/system/Connection.h"
#include "ui/productspage/connections/ConnectionList.h"
#include "ui/productspage/connections/ConnectionsPage.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"
#include "uiframework/dialogs/PropertySheet.h"
#include "uiframework/resources/BitmapResource.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Builds a receiver with four connectors, one of them fed by a player, and shows a list over them
// that the tests filter, sort and read back as text. The list is given a pointer to the receiver's
// own connectors, so it is made after the products and destroyed before the base class tears down.
// It is filled on request: a link has to exist before Fill() for its peer to appear. Column() and
// MenuNow() turn rows and menu entries into strings, and RightClickChoosing() goes through a real
// context menu event with its answer scripted beforehand.
class ConnectionListTest : public ConnectionsTest {
protected:
    void SetUp() override
    {
        ConnectionsTest::SetUp();
        // A receiver with an unlinked and a linked input, a comms port (both
        // directions) and an output; a player feeds the linked input.
        receiver = MakeProduct(0, {Connector(ConnectionKind::Optical, kInput, "1"),
                                   Connector(ConnectionKind::Analogue, kInput, "1"),
                                   Connector(ConnectionKind::Scart, kInput | kOutput, "1"),
                                   Connector(ConnectionKind::HDMI, kOutput, "1")},
                               "TESTRCV");
        player = MakeProduct(0x2000, {Connector(ConnectionKind::Analogue, kOutput, "1")}, "TESTPLY");
        // Connectors keep the order they were given in, so index 1 is the analogue input; the
        // optical input at index 0 stays without a link.
        Link(player->GetConnections()[0], receiver->GetConnections()[1]);
        list = std::make_unique<CConnectionList>(&receiver->GetConnections(), CConnectionList::MatchAll());
        // The list needs a size and has to be shown, since the tests aim their mouse events at the
        // places of its cells and headings.
        list->resize(600, 300);
        list->show();
        list->Fill();
    }
    void TearDown() override
    {
        // The list goes first, while the connectors it points to still exist.
        list.reset();
        ConnectionsTest::TearDown();
    }

    // Reads in the order of the rows on show, so the effects of sorting and filtering are both
    // visible in the result.
    std::vector<std::string> Column(int column) const
    {
        std::vector<std::string> texts;
        for (int row = 0; row < list->GetRowCount(); ++row)
            texts.push_back(list->GetCellText(row, column));
        return texts;
    }
    // The filter menu's entries as "text", "text (checked)", "text (greyed)".
    std::vector<std::string> MenuNow() const
    {
        QMenu menu;
        // Builds the entries without opening the menu, so reading them neither needs a scripted
        // answer nor changes the filter.
        list->BuildFilterMenu(menu);
        std::vector<std::string> entries;
        for (const QAction* action : menu.actions()) {
            // The marks are added in a fixed order, so an entry that has both reads "text
            // (checked) (greyed)".
            std::string entry = action->text().toStdString();
            if (action->isChecked())
                entry += " (checked)";
            if (!action->isEnabled())
                entry += " (greyed)";
            entries.push_back(entry);
        }
        return entries;
    }
    // A right click on the list's first row, the menu answered with the command.
    void RightClickChoosing(int command)
    {
        // The answer must be waiting before the event is sent, as the menu asks for it while the
        // event is handled. The click lands on row 0, so the filter in force must leave at least
        // one row.
        MFCUtil::CResponder::Instance().ScriptResult(command);
        const QPoint point = list->GetCellRect(0, 0).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, point, list->viewport()->mapToGlobal(point));
        QCoreApplication::sendEvent(list->viewport(), &click);
    }

    CProduct* receiver = nullptr;
    CProduct* player = nullptr;
    std::unique_ptr<CConnectionList> list;
};

TEST_F(ConnectionListTest, EveryConnectorIsARowWithItsNameKindAndPeers)
{
    ASSERT_EQ(list->GetRowCount(), 4);
    // A name is a letter for the kind followed by the connector's own name: the optical "1" reads
    // "O1", the SCART "1" reads "E1".
    EXPECT_EQ(Column(0), (std::vector<std::string>{"O1", "A1", "E1", "H1"}));
    // The direction stands two blanks after the kind; both directions read as an input.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"Optical  input", "Analogue  input",
                                                   "SCART (Euroconnector)  input", "HDMI  output"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"", player->GetConnections()[0]->GetFullName(true), "", ""}));
    EXPECT_EQ(list->GetItemIconId(0), CConnectionList::IDB_CONNECTION);
    EXPECT_FALSE(MFCUtil::LoadBitmapResource(CConnectionList::IDB_CONNECTION).isNull()) << "the rows have a picture";
}

TEST_F(ConnectionListTest, APeerListNamesEveryLinkedConnector)
{
    // A line output may feed a pair of loudspeakers.
    CProduct* preamp = MakeProduct(0, {Connector(ConnectionKind::Analogue, kOutput, "1")}, "TESTPRE");
    CProduct* left = MakeProduct(0x4000, {Connector(ConnectionKind::Analogue, kInput, "1")}, "TESTSPL");
    CProduct* right = MakeProduct(0x4000, {Connector(ConnectionKind::Analogue, kInput, "1")}, "TESTSPR");
    CConnection* output = preamp->GetConnections()[0];
    // The peers are named in the order they were linked, left and then right, with a comma and a
    // blank between.
    Link(output, left->GetConnections()[0]);
    Link(output, right->GetConnections()[0]);
    CConnectionList preampList(&preamp->GetConnections(), CConnectionList::MatchAll());
    preampList.Fill();
    EXPECT_EQ(preampList.GetCellText(0, 2), left->GetConnections()[0]->GetFullName(true) + ", " +
                                                right->GetConnections()[0]->GetFullName(true));
}

TEST_F(ConnectionListTest, AProductWithoutConnectorsSaysSo)
{
    CProduct* bare = MakeProduct(0, {}, "TESTBARE");
    CConnectionList empty(&bare->GetConnections(), CConnectionList::MatchAll());
    empty.Fill();
    EXPECT_EQ(empty.GetRowCount(), 0);
    EXPECT_EQ(empty.GetEmptyText(), "No connections are present.");
}

TEST_F(ConnectionListTest, TheFilterMenuKeepsOneStateAndOneDirectionChosen)
{
    // MatchAll() ticks both states and both directions. The greyed "and..." only parts the two
    // pairs and can never be chosen.
    EXPECT_EQ(MenuNow(), (std::vector<std::string>{"&Connected (checked)", "&Unconnected (checked)", "and... (greyed)",
                                                   "&Input (checked)", "&Output (checked)"}));
    // Choosing a ticked entry takes the tick away, so only the connected connectors remain.
    RightClickChoosing(CConnectionList::ID_UNCONNECTED);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"A1"})) << "only connected connectors";
    // The last ticked state is greyed, which rules out a filter that would match no connector at
    // all.
    EXPECT_EQ(MenuNow()[0], "&Connected (checked) (greyed)");
    EXPECT_EQ(MenuNow()[1], "&Unconnected");

    // A greyed entry cannot be chosen.
    RightClickChoosing(CConnectionList::ID_CONNECTED);
    // Still the mask with Connected alone, so the bit of value 2 stands for the connected state.
    EXPECT_EQ(list->GetFilter().GetStateMask(), 2u);

    // Ticks Unconnected again, so that the directions are tried with all four rows back.
    RightClickChoosing(CConnectionList::ID_UNCONNECTED);
    RightClickChoosing(CConnectionList::ID_OUTPUT);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"O1", "A1", "E1"})) << "inputs, the SCART socket among them";
    EXPECT_EQ(MenuNow()[3], "&Input (checked) (greyed)");
    // Output has to be ticked again before Input can go: while Input is the only direction left it
    // is greyed and the choice would be ignored.
    RightClickChoosing(CConnectionList::ID_OUTPUT);
    RightClickChoosing(CConnectionList::ID_INPUT);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"E1", "H1"})) << "outputs, the SCART socket among them";

    // No choice changes nothing.
    RightClickChoosing(0);
    EXPECT_EQ(list->GetRowCount(), 2);
}

TEST_F(ConnectionListTest, AClickOnAHeadingSortsByThatColumnAndAgainTheOtherWay)
{
    for (int column = 0; column < 3; ++column) {
        const QHeaderView* header = list->header();
        // Aims at the middle of the section, since near its edges a header takes a press as the
        // start of a resize.
        const QPoint heading(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                             header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, heading);
        std::vector<std::string> texts = Column(column);
        EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end())) << "column " << column;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, heading);
        texts = Column(column);
        // Read backwards, a descending column is ascending. Equal texts are allowed, which the
        // peers need: three of the four rows are empty there.
        EXPECT_TRUE(std::is_sorted(texts.rbegin(), texts.rend())) << "column " << column << " descending";
        // A refill keeps the order the user chose.
        list->Fill();
        // The next column is expected to begin ascending although this one ends descending, so the
        // direction is not carried over.
        EXPECT_EQ(Column(column), texts);
    }
}

TEST_F(ConnectionListTest, TheConnectionsPageFillsItsListWhenShown)
{
    MFCUtil::CPropertySheetBase sheet("Test Properties");
    auto* page = new CConnectionsPage(&sheet, &receiver->GetConnections());
    sheet.AddPage(page);
    // DoModal() returns only when the sheet closes, so the checks are scripted beforehand and run
    // while it is open; Cancel then ends it. The test never calls Fill() itself, so the four rows
    // come from the page.
    MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget* shown) {
        EXPECT_EQ(page->GetList()->GetRowCount(), 4);
        EXPECT_TRUE(UiCheck::LooksRight(*shown));
    });
    sheet.DoModal();
}

}  // namespace
