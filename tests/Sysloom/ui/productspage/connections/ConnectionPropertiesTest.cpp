// "Connection Properties": the rows for a connector alone, for the two ends of
// a line, for group members and for outputs that feed loudspeakers.

#include "ConnectionsFixture.h"

#include "model/products/Product.h"
#include "model/system/Connection.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "ui/productspage/connections/ConnectionDialogs.h"
#include "ui/productspage/connections/ConnectionPropertiesDialog.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"

#include <QTest>
#include <QWindow>
#include <QTreeWidget>

namespace {

using Rows = std::vector<CConnectionPropertiesDialog::Row>;

// Checks the label and value pairs that describe a connector, mostly straight from
// DescribeConnection() with no dialog open, and at the end in the dialog itself. The tests make
// products with chosen connectors, link them or set a channel mask, and compare the rows exactly
// and in order. The dialog tests make their checks in a callback that runs while the dialog is
// open.
class ConnectionPropertiesTest : public ConnectionsTest {
protected:
    // Without another end the connector is described by itself, with its location and peer; with
    // one, the rows describe the line between the two.
    static Rows Describe(const CConnection* connection, const CConnection* otherEnd = nullptr)
    {
        return CConnectionPropertiesDialog::DescribeConnection(*connection, otherEnd);
    }
    // Builds the expected text from the product and connector, as in "description [name]", so the
    // tests depend on no product's wording.
    static Util::String Location(const CConnection* connection)
    {
        return connection->GetProduct()->GetDescription() + " [" + connection->GetName() + "]";
    }
};

TEST_F(ConnectionPropertiesTest, ASingleConnectorShowsWhereItIsAndWhatItIsLinkedTo)
{
    CProduct* source = MakeProduct(0x2000, {Connector(ConnectionKind::Optical, ConnectorFlag::Output)});
    CProduct* receiver = MakeProduct(0, {Connector(ConnectionKind::Optical, ConnectorFlag::Input)}, "TESTRCV");
    CConnection* output = source->GetConnections()[0];
    CConnection* input = receiver->GetConnections()[0];
    // With no link the "Connected to:" row is left out altogether, not shown empty.
    EXPECT_EQ(Describe(output), (Rows{{"Type:", "Optical"}, {"Location:", Location(output)}}));

    Link(output, input);
    EXPECT_EQ(Describe(output), (Rows{{"Type:", "Optical"}, {"Location:", Location(output)},
                                      {"Connected to:", input->GetFullName(true)}}));
}

TEST_F(ConnectionPropertiesTest, ALineToALoudspeakerShowsItsLeadAndBothEnds)
{
    CProduct* amplifier = MakeProduct(0x1000000, {Connector(ConnectionKind::Analogue, ConnectorFlag::Output)});
    CProduct* speaker = MakeProduct(0x4000, {Connector(ConnectionKind::Analogue, ConnectorFlag::Input)}, "TESTSPK");
    CConnection* output = amplifier->GetConnections()[0];
    CConnection* input = speaker->GetConnections()[0];
    Link(output, input);

    // The diagram hands over the clicked end and the end across the line.
    const Rows rows = Describe(input, output);
    // Guards the iterator range below. Rows after the fourth are allowed and not compared.
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(Rows(rows.begin(), rows.begin() + 4), (Rows{{"Type:", "Analogue"},
                                                          {"Lead:", "RCA (Phono)"},
                                                          {"From:", output->GetFullName(true)},
                                                          {"To:", input->GetFullName(true)}}));
}

TEST_F(ConnectionPropertiesTest, GroupMembersAreCapableUntilLinkedAsAGroup)
{
    const auto member = [](std::uint64_t direction) {
        return Connector(ConnectionKind::Analogue, direction | ConnectorFlag::MultichannelGroup);
    };
    const std::uint64_t out = ConnectorFlag::Output;
    const std::uint64_t in = ConnectorFlag::Input;
    CProduct* player = MakeProduct(0x2000, {member(out), member(out), member(out)});
    CProduct* receiver = MakeProduct(0, {member(in), member(in), member(in)}, "TESTRCV");
    CConnection* first = player->GetConnections()[0];
    EXPECT_EQ(Describe(first)[0], (CConnectionPropertiesDialog::Row{"Type:", "Analogue [Multichannel-capable]"}));

    // Only the first pair is named here; the true asks for the link as a group, and the type then
    // changes from capable to multichannel.
    first->Connect(receiver->GetConnections()[0], true);
    ASSERT_TRUE(first->IsActive());
    EXPECT_EQ(Describe(first)[0], (CConnectionPropertiesDialog::Row{"Type:", "Multichannel Analogue"}));
}

TEST_F(ConnectionPropertiesTest, AnOutputNamesTheLoudspeakerPositionsItFeeds)
{
    struct Case {
        std::uint64_t mask;
        const char* outputs;  // null: no row
    };
    // A position has two bits: p for its main part and p + 32 for its subwoofer. Position 0 is C,
    // so 1 | sub sets bits 0 and 32, both parts, and reads plain "C".
    const std::uint64_t sub = std::uint64_t(1) << 32;
    const Case cases[] = {
        {sub << 0, "C[sub]"},                   // the front-centre subwoofer alone
        {1 | 2, "C[not sub], R"},               // the centre without its subwoofer
        {1 | sub, "C"},                         // both parts of the centre
        {(1 << 6) | (sub << 6) | (1 << 7), "Ls, L"},
        {sub << 1, "R"},                        // only centres and sides name the part
        {0, nullptr},
    };
    CProduct* processor = MakeProduct(0, {Connector(ConnectionKind::Analogue, ConnectorFlag::Output)});
    CConnection* output = processor->GetConnections()[0];
    // The same output serves every case, its mask replaced each time, so the last case also shows
    // that the rows go away again when the mask returns to 0.
    for (const Case& c : cases) {
        output->SetChannelMask(c.mask);
        Rows expected{{"Type:", "Analogue"}, {"Location:", Location(output)}};
        if (c.outputs) {
            expected.emplace_back("Outputs:", c.outputs);
            // The channel count does not follow the mask: it is 2 for a lone "C" as well as for
            // "Ls, L". Both rows appear together or not at all.
            expected.emplace_back("Channels:", "2");
        }
        EXPECT_EQ(Describe(output), expected) << "mask " << std::hex << c.mask;
    }
}

TEST_F(ConnectionPropertiesTest, TheDialogListsTheRowsAndClosesWithEnter)
{
    CProduct* source = MakeProduct(0x2000, {Connector(ConnectionKind::HDMI, ConnectorFlag::Output, "Main")});
    CConnection* output = source->GetConnections()[0];
    // Has to come before the call through GetProductWindowDialogs() below, which uses the handler
    // registered here.
    RegisterConnectionDialogs();
    int shown = 0;
    MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDCANCEL, [&](QWidget* dialog) {
        ++shown;
        EXPECT_EQ(dialog->windowTitle().toStdString(), output->GetName() + " Connection Properties");
        auto* list = dialog->findChild<QTreeWidget*>();
        // A failed ASSERT leaves only this callback, not the test; it still keeps the null list
        // from being used below.
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(list->topLevelItem(1)->text(1).toStdString(), Location(output));
        EXPECT_TRUE(UiCheck::LooksRight(*dialog));
        QTest::keyClick(dialog, Qt::Key_Return);
        EXPECT_FALSE(dialog->isVisible()) << "Close is the default button";
    });
    GetProductWindowDialogs().connectionProperties(nullptr, *output);
    // If no dialog opened, the callback and all its checks would be skipped in silence; the count
    // rules that out.
    EXPECT_EQ(shown, 1);
}

TEST_F(ConnectionPropertiesTest, ProductTextsStayPlain)
{
    // Names come from documents: a title placeholder or mark-up shows as typed.
    CProduct* source = MakeProduct(0x2000, {Connector(ConnectionKind::HDMI, ConnectorFlag::Output)});
    CConnection* output = source->GetConnections()[0];
    // Three traps in one name: mark-up that a Qt label could render, "[*]", which Qt takes in a
    // window title as the place of the modified mark, and a printf placeholder.
    output->SetName("<b>[*]%s");
    CConnectionPropertiesDialog dialog(output, nullptr, nullptr);
    RunModal(dialog, [&](QWidget& shown) {
        ASSERT_NE(shown.windowHandle(), nullptr);
        // Read from the native window, because windowTitle() gives back the text as it was set,
        // before Qt deals with "[*]". The handle exists only once the dialog is shown.
        EXPECT_EQ(shown.windowHandle()->title().toStdString(), "<b>[*]%s Connection Properties");
        EXPECT_EQ(dialog.GetList()->topLevelItem(1)->text(1).toStdString(), Location(output));
    });
}

}  // namespace
