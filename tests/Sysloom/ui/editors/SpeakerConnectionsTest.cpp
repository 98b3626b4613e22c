// The speaker connections guide over wired systems, digital and analogue, its
// availability and printout; and "Add Analogue Input" from the loudspeaker
// window's menu.

#include "EditorsFixture.h"

#include "catalogues/Roles.h"
#include "foundation/Settings.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/SystemState.h"
#include "model/system/Connection.h"
#include "model/system/Speaker.h"
#include "model/system/SpeakerPositions.h"
#include "model/system/SpeakerWiring.h"
#include "ui/editors/SpeakerConnectionsView.h"
#include "ui/editors/SpeakerConnectorDialog.h"
#include "ui/editors/SpeakerDialogs.h"
#include "ui/productspage/ProductWindowDialogs.h"
#include "uicheck/WindowCheck.h"
#include "uiframework/core/Responder.h"
#include "uiframework/core/StandardIds.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

using SP = CSpeakerType::SpeakerPosition;

// Builds small wired systems from product types it defines itself and reads the guide back as
// text. A test makes a controller, places loudspeakers, calls Wire, then Show, and only then Rows,
// because the view does not exist before Show. The wiring itself is counted apart from the view by
// LinkedInputs, so a wrong list can be told from a wrong system.
class SpeakerConnectionsTest : public EditorsTest {
protected:
    // The order matters: the view goes first because it was given a product, and the product types
    // go last because MakeRow passes raw pointers to them. The setting is shared by the whole
    // process, so it is put back here even when a test stopped early at an ASSERT.
    void TearDown() override
    {
        view.reset();
        WinUtil::_CStatic<bool>::Get("View", "ReviewPages", false) = false;
        EditorsTest::TearDown();
        rows.clear();
    }
    // The position is the bit number, so position 3 gives 8. The 64-bit one leaves room for the
    // subwoofer bits that SubChannel sets higher in the same mask.
    static constexpr std::uint64_t Channel(int position) { return 1ull << position; }
    // The bit of the main loudspeaker at this position, moved up by SubwooferShift, so that one
    // output can carry both with a plain OR.
    static constexpr std::uint64_t SubChannel(int position)
    {
        return 1ull << (ConnectorFlag::SubwooferShift + position);
    }
    // Direction and channels share one flags word. With no channels, as for the comms outputs
    // below, the output is tied to no loudspeaker position.
    static CConnectionType Output(std::uint32_t kind, std::uint64_t channels, const char* label)
    {
        return CConnectionType(kind, ConnectorFlag::Output | channels, label);
    }
    // A product of the test's own row with the connectors in order.
    CProduct* MakeRow(std::uint32_t flags, const std::vector<CConnectionType>& connectors, const char* code)
    {
        // Each type is allocated on its own, so the pointer given to MakeHeld stays valid when a
        // later call makes the vector grow.
        rows.push_back(std::make_unique<CProductType>(code, nullptr, flags, 0u, connectors.data(),
                                                      static_cast<int>(connectors.size()), 12, code,
                                                      WinUtil::CFileName(), 0));
        return MakeHeld(rows.back().get());
    }
    // A controller that drives loudspeakers beyond the front pair.
    CProduct* MakeController(const std::vector<CConnectionType>& outputs) { return MakeRow(0x20000u, outputs, "CTL1"); }
    // The loudspeaker and its mirror partner, named as an insertion names them.
    static CSpeaker* Place(const CSpeakerType* type, SP position)
    {
        // One call gives two loudspeakers where the position has a mirror, such as front left, and
        // one where it has none, such as front centre. Only the loudspeaker at the position asked
        // for is returned; the partner is found through GetSpeakerAt.
        CSpeaker* speaker = CSpeaker::CreateAt(type, position);
        const SP other = GetMirrorPosition(position);
        CSpeaker* partner = other != SP::NoPosition ? CSpeaker::CreateAt(type, other) : nullptr;
        for (CSpeaker* placed : {speaker, partner})
            if (placed)
                placed->GetConnections().AssignAutoNames();
        return speaker;
    }
    // Replaces any earlier view. The view gets the first product of the system, or null when there
    // is none, so a test that expects a particular controller has to make it before calling this.
    CSpeakerConnectionsView& Show()
    {
        view = std::make_unique<CSpeakerConnectionsView>(SystemProducts().empty() ? nullptr
                                                                                   : SystemProducts().front(),
                                                         nullptr);
        view->resize(700, 300);
        view->show();
        view->OnEnter(1);
        return *view;
    }
    std::vector<std::string> Rows() const
    {
        // This local list of texts hides the member of the same name, which holds the product
        // types.
        std::vector<std::string> rows;
        for (int row = 0; row < view->GetRowCount(); ++row)
            rows.push_back(view->GetCellText(row, CSpeakerConnectionsView::FROM) + " -> " +
                           view->GetCellText(row, CSpeakerConnectionsView::TO) + " (" +
                           view->GetCellText(row, CSpeakerConnectionsView::LEAD) + ")");
        return rows;
    }
    // Call it once the controller and all loudspeakers are made. The done state is reset first, so
    // each test's wiring starts afresh.
    static void Wire()
    {
        ResetAutoWiringDone();
        RewireAllSpeakers();
    }

    std::unique_ptr<CSpeakerConnectionsView> view;
    // Owns the types behind the products from MakeRow and must outlive them.
    std::vector<std::unique_ptr<CProductType>> rows;
};

// Every linked input of every loudspeaker, as "From -> To" of its cable.
std::multiset<std::string> LinkedInputs()
{
    // A multiset, because the signal and comms links between the same two products give the same
    // text and must count as two. The peer is read only after IsConnected has confirmed that there
    // is one.
    std::multiset<std::string> inputs;
    ForEachSpeaker([&](CSpeaker& speaker) {
        for (const CConnection* connection : speaker.GetConnections())
            if (connection->IsInput() && connection->IsConnected())
                inputs.insert(connection->GetFirstPeer()->GetProduct()->GetDefaultName() + " -> " +
                              SpeakerListName(speaker));
    });
    return inputs;
}

}  // namespace

TEST_F(SpeakerConnectionsTest, AnAnalogueSystemListsEachLoudspeakerInputOnce)
{
    using namespace ConnectionKind;
    // Two outputs serve four loudspeakers: F carries left and right, C carries the centre and the
    // subwoofer that shares its position.
    CProduct* controller =
        MakeController({Output(Balanced, Channel(SP::FrontLeft) | Channel(SP::FrontRight), "F"),
                        Output(Analogue, Channel(SP::FrontCentre) | SubChannel(SP::FrontCentre), "C")});
    Place(SpeakerRoles::GenericActive(), SP::FrontLeft);
    Place(SpeakerRoles::GenericActive(), SP::FrontCentre);
    Place(SpeakerRoles::GenericSubwoofer(), SP::FrontCentre);
    Wire();
    // Three calls to Place make four loudspeakers, since front left brings front right, and each
    // has one linked input.
    ASSERT_EQ(LinkedInputs().size(), 4u) << "the controller feeds every loudspeaker";

    CSpeakerConnectionsView& shown = Show();
    EXPECT_TRUE(UiCheck::LooksRight(shown));
    EXPECT_EQ(shown.GetTitle(), "Speaker connections");
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    // Mains by position, then the subwoofer; each row from the controller's
    // output to the loudspeaker's input.
    EXPECT_EQ(view->GetCellText(0, CSpeakerConnectionsView::TO), CSpeaker::GetSpeakerAt(SP::FrontCentre)->GetDefaultName() + " [C]");
    // The item behind each row is the loudspeaker's input, so From is checked through its peer,
    // and To belongs to the input's own product.
    for (int row = 0; row < 4; ++row) {
        const CConnection* input = view->GetItemObject(row);
        EXPECT_TRUE(input->IsInput());
        EXPECT_EQ(input->GetPeerProduct(), controller);
        EXPECT_EQ(view->GetCellText(row, CSpeakerConnectionsView::FROM), input->GetFirstPeer()->GetFullName());
        EXPECT_EQ(view->GetCellText(row, CSpeakerConnectionsView::LEAD), input->GetLeadType());
        EXPECT_FALSE(view->GetCellText(row, CSpeakerConnectionsView::LEAD).empty());
    }
    // The main loudspeaker in row 0 has the same position, so the product itself is compared.
    EXPECT_EQ(view->GetItemObject(3)->GetProduct(), CSpeaker::GetSubwooferAt(SP::FrontCentre));

    // Offered with the review pages only, and then only while it can print.
    EXPECT_TRUE(shown.CanPrint());
    EXPECT_FALSE(shown.IsAvailable());
    // Get returns a reference to the stored setting, so the assignment takes effect for the view
    // already shown.
    WinUtil::_CStatic<bool>::Get("View", "ReviewPages", false) = true;
    EXPECT_TRUE(shown.IsAvailable());

    EXPECT_EQ(PrintedPdfPages(shown, "guide"), 1);
}

TEST_F(SpeakerConnectionsTest, ADigitalSystemListsOneRowPerCableAndNoCommsCompanion)
{
    using namespace ConnectionKind;
    // The comms outputs are fewer than the loudspeakers, two for three, so not every loudspeaker
    // can take its comms from the controller.
    MakeController({Output(DigitalCoax, Channel(SP::FrontLeft) | Channel(SP::FrontRight), "F"),
                    Output(DigitalCoax, Channel(SP::FrontCentre) | SubChannel(SP::FrontCentre), "C"),
                    Output(Comms, 0, "1"), Output(Comms, 0, "2")});
    Place(SpeakerRoles::DefaultDigitalLoudspeaker(), SP::FrontLeft);
    Place(SpeakerRoles::DefaultDigitalLoudspeaker(), SP::FrontCentre);
    Wire();
    // Each loudspeaker hangs on a coax link with a comms companion; the right
    // one on the left one's coax output.
    ASSERT_EQ(LinkedInputs().size(), 6u);
    Show();
    const std::vector<std::string> rows = Rows();
    // Each listed connection is a linked loudspeaker input or an output to
    // another product, never a comms link that pairs with a signal link.
    std::set<const CConnection*> listed;
    // A connection joins the set only after its check, so the second half of a pair finds the
    // first already listed. The row texts serve only to name the cable in a failure.
    for (int row = 0; row < view->GetRowCount(); ++row) {
        const CConnection* connection = view->GetItemObject(row);
        EXPECT_TRUE(connection->IsConnected()) << rows[static_cast<std::size_t>(row)];
        EXPECT_TRUE(connection->GetProduct()->IsSpeaker());
        const CConnection* companion = connection->FindCompanion();
        EXPECT_FALSE(companion && connection->IsComms()) << rows[static_cast<std::size_t>(row)];
        EXPECT_FALSE(companion && listed.count(companion)) << "a cable and its companion: " << rows[static_cast<std::size_t>(row)];
        listed.insert(connection);
    }
    // The coax links from the controller carry their comms companions; the
    // right loudspeaker's coax comes from the left one and its comms from the
    // centre, two cables.
    const std::string n = CSpeaker::GetSpeakerAt(SP::FrontLeft)->GetDefaultName();
    // All three loudspeakers are of one type and share a default name, so the bracketed position
    // tells them apart. One lead type is expected in every row.
    const std::string lead = CSpeaker::GetSpeakerAt(SP::FrontLeft)->GetConnections()[0]->GetLeadType();
    // Comparing whole vectors also fixes the order, which goes by the receiving loudspeaker:
    // centre, right, then left. The six linked inputs do not become six rows, as companions are
    // folded in.
    EXPECT_EQ(rows, (std::vector<std::string>{"DC -> " + n + " [C] (" + lead + ")",
                                              n + " [L] -> " + n + " [R] (" + lead + ")",
                                              n + " [C] -> " + n + " [R] (" + lead + ")",
                                              "DF -> " + n + " [L] (" + lead + ")",
                                              n + " [R] -> " + n + " [L] (" + lead + ")"}));
}

TEST_F(SpeakerConnectionsTest, WithoutLoudspeakersTheGuideSaysSo)
{
    CProduct* controller = Make(ProductRoles::Hovan());
    CSpeakerConnectionsView& shown = Show();
    EXPECT_EQ(shown.GetRowCount(), 0);
    EXPECT_EQ(shown.GetEmptyText(),
              Util::String::Format("No speakers are defined for %s.", controller->GetDescription().c_str()));
    EXPECT_FALSE(shown.CanPrint());
    EXPECT_TRUE(UiCheck::LooksRight(shown));
}

TEST_F(SpeakerConnectionsTest, AddAnalogueInputGivesTheKindTheLoudspeakerLacks)
{
    // Starts with a plain analogue input only, so the first pass finds no balanced connector. The
    // second pass relies on the balanced input that the first one added.
    CProduct* speaker = MakeRow(0x4000u, {CConnectionType(ConnectionKind::Analogue, ConnectorFlag::Input, "A")}, "SPK1");
    RegisterSpeakerDialogs();
    // Balanced first, plain analogue once it has a balanced input.
    for (std::uint32_t expected : {ConnectionKind::Balanced, ConnectionKind::Analogue}) {
        const bool hadBalanced =
            speaker->GetConnections().FindMatching(CConnectionType(ConnectionKind::Balanced, ConnectorFlag::Directions, ""));
        EXPECT_EQ(hadBalanced, expected == ConnectionKind::Analogue);
        const std::size_t before = speaker->GetConnections().size();
        Util::String proposed;
        // Set up before the dialog is opened below; the steps run while it is on screen. The cast
        // to a reference throws if some other dialog appears.
        MFCUtil::CResponder::Instance().ScriptDialog(MFCUtil::IDOK, [&](QWidget* shown) {
            auto& dialog = dynamic_cast<CSpeakerConnectorDialog&>(*shown);
            EXPECT_EQ(dialog.windowTitle(), "Add Analogue Input");
            EXPECT_EQ(dialog.GetKind(), expected);
            EXPECT_EQ(dialog.GetText()->text().toStdString(),
                      "You can add an " + CConnectionType::KindName(expected) +
                          " input to the speaker to reflect its physical characteristics.");
            proposed = dialog.GetNameEdit()->text().toStdString();
            EXPECT_EQ(proposed, speaker->GetConnections().MakeUniqueName(expected, ConnectorFlag::Input));
            EXPECT_TRUE(UiCheck::LooksRight(dialog));
            // An empty name keeps OK off; at most 10 characters.
            QLineEdit* edit = dialog.GetNameEdit();
            // The proposed name is cleared first. Of the 13 characters then typed, the last three
            // are dropped, which leaves "Balcony in".
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            EXPECT_FALSE(dialog.GetOkButton()->isEnabled());
            QTest::keyClicks(edit, "Balcony input");
            EXPECT_EQ(edit->text(), "Balcony in");
            EXPECT_TRUE(dialog.GetOkButton()->isEnabled());
            QTest::mouseClick(dialog.GetOkButton(), Qt::LeftButton);
        });
        GetProductWindowDialogs().speakerConnector(nullptr, *speaker);
        // Stops here if nothing was added, since back() would then be an older connector. The
        // count goes from 1 to 2, then to 3, and both new inputs keep the same typed name.
        ASSERT_EQ(speaker->GetConnections().size(), before + 1);
        const CConnection* made = speaker->GetConnections().back();
        EXPECT_EQ(made->GetKind(), expected);
        EXPECT_TRUE(made->IsInput());
        EXPECT_FALSE(made->IsOutput());
        EXPECT_EQ(made->GetName(), "Balcony in");
        EXPECT_TRUE(document.modified);
    }
}
