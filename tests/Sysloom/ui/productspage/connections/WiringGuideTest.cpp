// A product's source connections as a wiring guide page: its columns, rows,
// cells and title, when it is offered, and its printed page.

#include "ConnectionsFixture.h"

#include "catalogues/Roles.h"
#include "foundation/Settings.h"
#include "model/products/Product.h"
#include "model/system/CardContainer.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "shared/uiframework/printing/PrintRecorder.h"
#include "support/Sandbox.h"
#include "ui/properties/SourceConnectionsView.h"


#include <algorithm>
#include <memory>
#include <string>

namespace {

// The helpers turn a row or the headings into a list of strings, so that one comparison checks the
// texts, their order and the number of columns.
class WiringGuideTest : public ConnectionsTest {
protected:
    std::vector<std::string> Row(const CSourceConnectionsView& view, int row) const
    {
        std::vector<std::string> cells;
        // The number of columns comes from the view, as it depends on the product. The cast is
        // needed because GetCellText cannot be called on a const view.
        for (int column = 0; column < view.GetColumnCount(); ++column)
            cells.push_back(const_cast<CSourceConnectionsView&>(view).GetCellText(row, column));
        return cells;
    }
    std::vector<std::string> Headings(const CSourceConnectionsView& view) const
    {
        std::vector<std::string> headings;
        // Headings are read from the model's header data, which is what the table displays.
        for (int column = 0; column < view.GetColumnCount(); ++column)
            headings.push_back(view.model()->headerData(column, Qt::Horizontal).toString().toStdString());
        return headings;
    }
};

TEST_F(WiringGuideTest, AProductListsItsLinksToSourcesButNotToLoudspeakers)
{
    CProduct* processor = MakeProduct(0, {Connector(ConnectionKind::Analogue, kInput, "1"),
                                          Connector(ConnectionKind::Optical, kInput, "1"),
                                          Connector(ConnectionKind::Analogue, kOutput, "2")});
    CProduct* player = MakeProduct(0x2000, {Connector(ConnectionKind::Analogue, kOutput, "1")}, "TESTPLY");
    CProduct* speaker = MakeProduct(0x4000, {Connector(ConnectionKind::Analogue, kInput, "1")}, "TESTSPK");
    CConnections& own = processor->GetConnections();
    // Of the three connectors, the first input gets a source, the second stays free and the output
    // feeds the speaker. Only the first may become a row.
    Link(player->GetConnections()[0], own[0]);
    Link(own[2], speaker->GetConnections()[0]);

    CSourceConnectionsView view(processor, nullptr);
    EXPECT_EQ(view.GetTitle(), "TESTPRD connections");
    EXPECT_EQ(view.windowTitle().toStdString(), "TESTPRD connections");
    EXPECT_EQ(Headings(view), (std::vector<std::string>{"Connection", "Type", "Source"}))
        << "no card column for a product without cards";
    // The text for an empty page is there even though this product has a source, so it can be
    // checked without emptying the page.
    EXPECT_EQ(view.GetEmptyText(), "No sources are connected to the " + processor->GetDescription() + ".");
    // Entering the page is what fills its rows, so it comes before they are counted.
    EXPECT_TRUE(view.OnEnter(1));
    EXPECT_TRUE(view.IsDone());
    ASSERT_EQ(view.GetRowCount(), 1);
    EXPECT_EQ(Row(view, 0), (std::vector<std::string>{"A1", "Analogue", player->GetConnections()[0]->GetFullName(true)}));
    EXPECT_EQ(view.GetItemIconId(0), processor->GetProductType()->GetBitmapId());

    // Offered while the review pages are shown and a source is linked.
    bool& reviewPages = WinUtil::_CStatic<bool>::Get("View", "ReviewPages", false);
    // The variable is a reference to the stored setting, so each assignment is seen by the view at
    // once. It is shared beyond this test and therefore set back to false at the end.
    reviewPages = false;
    EXPECT_FALSE(view.IsAvailable());
    reviewPages = true;
    EXPECT_TRUE(view.IsAvailable());
    EXPECT_TRUE(view.CanPrint());
    // Availability follows the broken link straight away, without entering the page again; the row
    // count is checked only after the next OnEnter.
    player->GetConnections()[0]->Disconnect();
    EXPECT_FALSE(view.IsAvailable());
    EXPECT_FALSE(view.CanPrint());
    view.OnEnter(1);
    EXPECT_EQ(view.GetRowCount(), 0);
    reviewPages = false;
}

TEST_F(WiringGuideTest, TheCardColumnNamesTheCardTypeOrNone)
{
    CProduct* tavin = Make(ProductRoles::TavinV6());
    ASSERT_NE(tavin, nullptr);
    CCardContainer* cards = tavin->GetCardContainer();
    ASSERT_NE(cards, nullptr);
    // Without a card, no connection would count as carried and the loop below could not link both
    // sorts.
    ASSERT_TRUE(cards->AddCard(CardRoles::Analogue4(), 0));
    // A player with a socket of every common kind.
    std::vector<CConnectionType> sockets;
    // Analogue is listed twice because a socket that is already linked is passed over: one can go
    // to the card's input and the other to the added "Aux".
    for (std::uint32_t kind : {ConnectionKind::Analogue, ConnectionKind::Optical, ConnectionKind::DigitalCoax,
                               ConnectionKind::Composite, ConnectionKind::SVideo, ConnectionKind::Component,
                               ConnectionKind::HDMI, ConnectionKind::Analogue})
        sockets.push_back(Connector(kind, kOutput));
    CProduct* player = MakeProduct(0x2000, sockets, "TESTPLY");
    // A socket the user added to the controller, beside those of its cards.
    tavin->AddConnection(ConnectionKind::Analogue, kInput)->SetName("Aux");
    // Links one player socket to a card's input and one to the added socket.
    bool linkedOnCard = false;
    bool linkedOwn = false;
    Util::String cardCode;
    for (CConnection* connection : tavin->GetConnections()) {
        ConnectorCard card;
        // Tells the sockets of a card from the controller's own, and fills in the card when there
        // is one.
        const bool carried = tavin->FindCardOfConnection(*connection, card);
        // Passes over a connection whose sort is already linked, so at most one of each is made,
        // as well as outputs and inputs already in use.
        if ((carried ? linkedOnCard : linkedOwn) || !connection->IsInput() || connection->IsConnected())
            continue;
        for (CConnection* socket : player->GetConnections())
            if (!socket->IsConnected() && socket->IsCompatibleWith(connection)) {
                // The flag is then read back from the connection, so a refused link leaves it
                // false and a later connection of the same sort is tried.
                socket->Connect(connection, false);
                (carried ? linkedOnCard : linkedOwn) = socket->IsConnectedTo(connection);
                if (carried)
                    cardCode = card.type->GetCode();
                // One socket is enough for this connection, whether or not the link was made.
                break;
            }
    }
    ASSERT_TRUE(linkedOnCard && linkedOwn);

    CSourceConnectionsView view(tavin, nullptr);
    EXPECT_EQ(Headings(view), (std::vector<std::string>{"Card", "Connection", "Type", "Source"}));
    view.OnEnter(1);
    ASSERT_EQ(view.GetRowCount(), 2);
    std::vector<std::string> cardCells{view.GetCellText(0, 0), view.GetCellText(1, 0)};
    // The test does not depend on which of the two rows comes first. The expected list has
    // "<NULL>" in front, which holds while the card code starts with a character that sorts after
    // '<', such as a letter.
    std::sort(cardCells.begin(), cardCells.end());
    EXPECT_EQ(cardCells, (std::vector<std::string>{"<NULL>", cardCode}));
}

TEST_F(WiringGuideTest, TheInformationTextLinksPrintingAndTheProductsPageAndKeepsNamesAsText)
{
    // The code has the characters that HTML treats as markup; left as they are, "<B" would begin a
    // tag.
    CProduct* processor = MakeProduct(0, {}, "A<B&C");
    CSourceConnectionsView view(processor, nullptr);
    const Util::String text = view.GetInfoText();
    EXPECT_EQ(text.find("<B"), Util::String::npos) << text;
    // The name must appear escaped, with "&lt;" and "&amp;", while the page's own link stays real
    // markup with its command number in cmdid.
    EXPECT_NE(text.find("This page shows A&lt;B&amp;C connections. You can <a cmdid=\"57609\">print</a>"),
              Util::String::npos)
        << text;
    EXPECT_NE(text.find("<a cmdid=\"59649\">Products Page</a>"), Util::String::npos);
}

TEST_F(WiringGuideTest, ThePrintedPageHoldsEveryRow)
{
    std::vector<CConnectionType> inputs;
    for (int input = 0; input < 12; ++input)
        inputs.push_back(Connector(ConnectionKind::Analogue, kInput, "<AUTO>"));
    CProduct* processor = MakeProduct(0, inputs);
    // The twelve inputs share the label "<AUTO>" and get their names here, before the view reads
    // them.
    processor->GetConnections().AssignAutoNames();
    std::vector<CProduct*> players;
    for (CConnection* input : processor->GetConnections()) {
        // Every input gets a player of its own, as each player has a single output; twelve links
        // make twelve rows.
        CProduct* player = MakeProduct(0x2000, {Connector(ConnectionKind::Analogue, kOutput, "1")}, "TESTPLY");
        Link(player->GetConnections()[0], input);
    }
    CSourceConnectionsView view(processor, nullptr);
    view.resize(700, 400);
    view.OnEnter(1);
    ASSERT_EQ(view.GetRowCount(), 12);

    // The print command writes one page to a PDF file; the same job's texts
    // hold the title and every cell of every row.
    const QString pdf = QString::fromStdString((TestSupport::MakeScratchFolder("wiring") / "guide.pdf").string());
    // The result is the number of pages, so all twelve rows have to fit on one.
    EXPECT_EQ(UiTest::PrintCommandToPdf(view, pdf), 1);
    const std::vector<QStringList> pages = UiTest::RecordPrintJob(view, pdf);
    ASSERT_EQ(pages.size(), 1u);
    // Joins the recorded texts so that one search covers the page. It shows that a text is printed
    // somewhere, not that it stands in the right row.
    const QString page = pages[0].join('|');
    // The printed title has a capital C, unlike the "connections" of the window title.
    EXPECT_TRUE(page.contains("TESTPRD Connections")) << page.toStdString();
    for (int row = 0; row < view.GetRowCount(); ++row)
        for (int column = 0; column < view.GetColumnCount(); ++column)
            EXPECT_TRUE(page.contains(QString::fromLatin1(view.GetCellText(row, column).c_str())))
                << "row " << row << " column " << column;
}

}  // namespace
