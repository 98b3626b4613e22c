/*
 * Checks how a controller's connections follow the input numbers stored in its key folders. The
 * tests claim system sources with UseKey, write an input item, and then run either the shared
 * ApplyDefaults or UpdateConnections. They look at the links, the product list and the system
 * sources afterwards. FollowTest supplies a Jultz with HDMI inputs 40 and 41 and a player on key
 * 2, where 99 serves as a number that no port has. The Mirta tests cover a controller that leaves
 * its links alone, and the first test covers which connection kinds a product type follows at all.
 */
#include "SourceFixture.h"

#include "catalogues/Catalogues.h"
#include "catalogues/Roles.h"
#include "model/items/IntegerItem.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"

#include <vector>

namespace {

using namespace ConnectionKind;

CConnection* AddNumberedPort(CProduct* product, std::uint32_t kind, std::uint64_t direction, int number)
{
    // The port is complete only when both sides know each other: it is told its product and is
    // also put in the product's list. The tests keep the pointer to look at and never delete it.
    auto* connection = new CConnection(CConnectionType(kind, direction, "", number, -1, ""));
    connection->SetName(Util::String::Format("Port %d", number));
    connection->SetProduct(product);
    product->GetConnections().push_back(connection);
    return connection;
}

}  // namespace

// The catalogues are built by the model fixture.
using SourceInputKinds = ModelTest;

TEST_F(SourceInputKinds, FollowTheModel)
{
    const std::vector<std::uint32_t> audioVideo{AudioMask, VideoMask};
    const std::vector<std::uint32_t> audio{AudioMask};
    const std::vector<std::uint32_t> hdmi{HDMI};
    const struct {
        const CProductType* row;
        std::vector<std::uint32_t> kinds;
    } cases[] = {
        {ProductRoles::Falvo(), audioVideo},        {ProductRoles::Grelt(), audioVideo},
        {ProductRoles::Ombrel(), audioVideo},       {ProductRoles::TavinV4(), audioVideo},
        {ProductRoles::KalvoV3(), audioVideo},      {ProductRoles::LurvoModel1(), audio},
        {ProductRoles::LurvoModel2(), audio},       {ProductRoles::LurvoModel3(), audio},
        {ProductRoles::Mirta(), audio},             {ProductRoles::Cindro(), hdmi},
        {ProductRoles::Kemro(), hdmi},              {ProductRoles::Jultz(), hdmi},
        {ProductRoles::FalvoTuner(), {}},           {ProductRoles::FmTuner(), {}},
    };
    // Vectors are compared element by element, so the order of the kinds counts as well as their
    // presence; an empty list means the row follows none.
    for (const auto& c : cases)
        EXPECT_EQ(SourceInputKindsOf(*c.row), c.kinds) << c.row->GetCode();

    // The Hovan family: three rows follow component, S-Video and composite
    // video, one further row component video, every other row audio only;
    // each video kind a row follows has inputs on the row's standard cards.
    const std::vector<std::uint32_t> allVideo{AudioMask, Component, SVideo, Composite};
    const std::vector<std::uint32_t> component{AudioMask, Component};
    int allVideoRows = 0;
    int componentRows = 0;
    int audioRows = 0;
    for (const CProductType* row : ProductTypes()) {
        // Rows without flags are passed over before the family is asked for, so they count towards
        // none of the three totals.
        if (!row->GetFlags() || !row->IsHovanFamily())
            continue;
        SCOPED_TRACE(row->GetCode());
        const std::vector<std::uint32_t> kinds = SourceInputKindsOf(*row);
        if (kinds == allVideo)
            ++allVideoRows;
        else if (kinds == component)
            ++componentRows;
        else if (kinds == audio)
            ++audioRows;
        else
            ADD_FAILURE() << "kinds of no Hovan row";
        // Entry 0 is the audio mask in the three accepted lists, so the search for a matching
        // connector starts with the first video kind.
        for (std::size_t at = 1; at < kinds.size(); ++at) {
            bool carried = false;
            // One input connector of exactly this kind on one of the row's standard cards is
            // enough.
            for (const auto& [card, instance] : ProductRoles::HovanStandardCards(row))
                for (const CConnection* connector : card->GetConnectors())
                    carried = carried || (connector->IsInput() && connector->GetKind() == kinds[at]);
            EXPECT_TRUE(carried) << "kind " << kinds[at];
        }
    }
    // The two video groups are pinned to exact counts, while the audio-only group has just a lower
    // bound, so more audio rows may join the catalogue without failing here.
    EXPECT_EQ(allVideoRows, 3);
    EXPECT_EQ(componentRows, 1);
    EXPECT_GE(audioRows, 9);
}

TEST_F(SourcesTest, DefaultsGoOnlyToTheKeysTheProductHolds)
{
    // Key 3 belongs to the controller itself and key 5 has no product. Both start at key plus one,
    // 4 and 6; the defaults turn the 4 into 0 and leave the 6.
    UseKey(3, "CD", controller);
    UseKey(5, "DVD");
    controller->ApplyDefaults(true, false);
    // The Mirta's own input is its disc, input 0.
    EXPECT_EQ(KeyItem(controller, 3, "input")->GetValue(), 0);
    EXPECT_EQ(KeyItem(controller, 5, "input")->GetValue(), 6) << "a key of another product keeps its input";
}

// A Jultz controller (it asks) with two HDMI inputs; a disc player on key 2
// linked to the first of them.
class FollowTest : public SourcesTest {
protected:
    void SetUp() override
    {
        SourcesTest::SetUp();
        StartWithJultzController();
        // The tests below need a controller that offers to change connections; the Novra series
        // does not, so this precondition is checked before anything is linked.
        ASSERT_FALSE(controller->IsNovraSeries());
        forty = AddNumberedPort(controller, HDMI, ConnectorFlag::Input, 40);
        fortyOne = AddNumberedPort(controller, HDMI, ConnectorFlag::Input, 41);
        player = MakeDiscPlayer();
        ASSERT_NE(player, nullptr);
        output = AddNumberedPort(player, HDMI, ConnectorFlag::Output, 1);
        Relink();
        UseKey(2, "CD", player);
    }
    void Relink()
    {
        // Both ends are cleared first, since an earlier case may have moved the player to input 41
        // or left it without a link. Afterwards the player is on input 40 and input 41 is free.
        output->Disconnect();
        fortyOne->Disconnect();
        output->Connect(forty, false);
        ASSERT_TRUE(output->IsConnectedTo(forty));
    }
    void SetInputItem(int key, int value) { KeyItem(controller, key, "input")->SetValue(value); }

    CConnection* forty = nullptr;
    CConnection* fortyOne = nullptr;
    CProduct* player = nullptr;
    CConnection* output = nullptr;
};

TEST_F(FollowTest, FrontPanelChangesAreFollowedWhenTheUserAgrees)
{
    const struct {
        int input;
        const char* caption;
        int answer;
        bool onForty;
        // The player starts on 40, so naming 40 needs no question. Naming 41 offers a move, and
        // naming 99, which no port has, offers a removal; answering no keeps the link on 40.
        bool onFortyOne;
    } cases[] = {
        {40, nullptr, 0, true, false},
        {41, "Modify Connection", WinUtil::IDYES, false, true},
        {41, "Modify Connection", WinUtil::IDNO, true, false},
        {99, "Remove Connection", WinUtil::IDYES, false, false},
        {99, "Remove Connection", WinUtil::IDNO, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "input " << c.input << " answer " << c.answer);
        Relink();
        SetInputItem(2, c.input);
        // The answer has to be scripted before the defaults run, because the question comes up
        // inside that call. A null caption means that no question is scripted.
        if (c.caption)
            prompt.Expect(c.caption, c.answer);
        // The qualified name bypasses virtual dispatch, so an override in the controller's own
        // class is not run.
        controller->CProduct::ApplyDefaults(false, true);  // the shared defaults, not the Jultz's own
        prompt.ExpectScriptDone();
        EXPECT_EQ(forty->IsConnectedToProduct(player), c.onForty);
        EXPECT_EQ(fortyOne->IsConnectedToProduct(player), c.onFortyOne);
        // Whatever happens to the link, the key keeps its product.
        EXPECT_EQ(SystemSources()[2].product, player);
    }
}

TEST_F(FollowTest, ASourceOnTwoInputsKeepsBothWhenTheKeyNamesEither)
{
    // The player has a second output, linked to the second input: whichever
    // input the key names, the player is already there.
    CConnection* second = AddNumberedPort(player, HDMI, ConnectorFlag::Output, 2);
    for (int input : {40, 41}) {
        SCOPED_TRACE(input);
        Relink();
        // Relink frees input 41 on each pass, so the second link has to be made again after it.
        second->Connect(fortyOne, false);
        ASSERT_TRUE(second->IsConnectedTo(fortyOne));
        SetInputItem(2, input);
        controller->CProduct::ApplyDefaults(false, true);
        prompt.ExpectScriptDone();
        EXPECT_TRUE(forty->IsConnectedTo(output));
        EXPECT_TRUE(fortyOne->IsConnectedTo(second));
    }
}

TEST_F(FollowTest, ConnectionsFollowOnlyWhenAsked)
{
    // With 99 the previous tests' call would offer to remove the link; here the second argument is
    // false, so the link must stay although the number fits no port.
    SetInputItem(2, 99);
    controller->CProduct::ApplyDefaults(false, false);
    EXPECT_TRUE(forty->IsConnectedTo(output)) << "no question, no change";
}

TEST_F(FollowTest, AKeyWithoutAProductGetsOneOnAFreeInput)
{
    // Three cases run in one call: key 2 names the input its player is on, key 4 names the free
    // input 41, and key 7 names an input that does not exist. Just key 4 leads to a new product.
    SetInputItem(2, 40);
    UseKey(4, "SAT");
    SetInputItem(4, 41);
    UseKey(7, "TAPE");
    SetInputItem(7, 99);
    const std::size_t before = SystemProducts().size();
    controller->UpdateConnections();

    CProduct* made = CProduct::GetPexilKeyProduct(4);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetProductType(), CProductType::GetDefault());
    EXPECT_TRUE(fortyOne->IsConnectedToProduct(made)) << "given an HDMI output of its own";
    // The new product takes its name from the legend the controller holds for the key.
    EXPECT_EQ(made->GetName(), controller->GetSourceLegend(4));
    EXPECT_EQ(SystemProducts().size(), before + 1) << "only key 4 names a free input";
    EXPECT_TRUE(SystemSources()[7].used) << "no input: the key stays a phantom";
    EXPECT_EQ(SystemSources()[7].product, nullptr);
}

TEST_F(SourcesTest, ANovraControllerNeverAsksNorMovesAConnection)
{
    ASSERT_TRUE(controller->IsNovraSeries());
    CConnection* five = AddNumberedPort(controller, Analogue, ConnectorFlag::Input, 5);
    CConnection* six = AddNumberedPort(controller, Analogue, ConnectorFlag::Input, 6);
    CProduct* player = MakeDiscPlayer();
    ASSERT_NE(player, nullptr);
    // The player's first own connector is used here, not an added port, and it is linked to input
    // 5.
    CConnection* output = player->GetConnections().front();
    output->Connect(five, false);
    ASSERT_TRUE(output->IsConnectedTo(five));
    UseKey(2, "CD", player);
    // Input 6 exists and is free, 9 does not exist. For the Jultz these would be a move and a
    // removal; here both leave the link on 5.
    for (int input : {6, 9}) {
        KeyItem(controller, 2, "input")->SetValue(input);
        controller->UpdateConnections();
        EXPECT_TRUE(output->IsConnectedTo(five)) << input;
        EXPECT_FALSE(six->IsConnected()) << input;
    }
}

TEST_F(FollowTest, ASourceThatCannotBeLinkedGoesAndLeavesAPhantom)
{
    SetInputItem(2, 40);
    // Input 41 already takes another player's only link.
    CProduct* other = MakeDiscPlayer();
    ASSERT_NE(other, nullptr);
    // Input 41 is occupied before the update, so the tuner on key 4 cannot be linked to the input
    // its key names.
    AddNumberedPort(other, HDMI, ConnectorFlag::Output, 1)->Connect(fortyOne, false);
    ASSERT_TRUE(fortyOne->IsConnectedToProduct(other));
    // A source whose connectors the user may add to.
    CProduct* tuner = Make(CProductType::GetDefault());
    ASSERT_NE(tuner, nullptr);
    ASSERT_FALSE(tuner->HasFixedConnectors());
    UseKey(4, "SAT", tuner);
    SetInputItem(4, 41);
    // Counted after both extra products are made, so one fewer afterwards means that one product
    // was deleted.
    const std::size_t before = SystemProducts().size();

    controller->UpdateConnections();

    EXPECT_EQ(SystemProducts().size(), before - 1);
    // The tuner is gone by now, so its pointer serves just as a value to search for and must not
    // be dereferenced.
    EXPECT_EQ(SystemProducts().Find(tuner), -1);
    EXPECT_TRUE(SystemSources()[4].used);
    EXPECT_EQ(SystemSources()[4].product, nullptr);
    EXPECT_TRUE(fortyOne->IsConnectedToProduct(other)) << "the other link stays";
    EXPECT_TRUE(forty->IsConnectedToProduct(player));
}

// A source whose connectors are fixed is given no output for an input that
// none of its own fits (a document keeps no other connector of such a
// product): it keeps its key and goes without a link to that input, also
// when it has no link to the controller at all (a system just read from a
// document, before the control bus is laid).
TEST_F(FollowTest, ASourceWithFixedConnectorsIsGivenNoOutputAndKeepsItsKey)
{
    CProduct* tuner = MakeDiscPlayer();
    ASSERT_NE(tuner, nullptr);
    // This is the difference from the test before: the product's connectors are fixed, so no
    // output may be added to it for input 41.
    ASSERT_TRUE(tuner->HasFixedConnectors());
    SetInputItem(2, 40);
    UseKey(4, "SAT", tuner);
    SetInputItem(4, 41);
    const std::size_t connectors = tuner->GetConnections().size();

    controller->UpdateConnections();

    EXPECT_EQ(tuner->GetConnections().size(), connectors) << "an output added to a product with fixed connectors";
    // Input 41 was free the whole time; it stays unlinked because the player has no connector that
    // fits, not because the input was taken.
    EXPECT_FALSE(fortyOne->IsConnected());
    EXPECT_NE(SystemProducts().Find(tuner), -1);
    EXPECT_EQ(SystemSources()[4].product, tuner);
}

TEST_F(SourcesTest, TheControllerIsNeverDeletedAsASourceThatCannotBeLinked)
{
    DestroySystem();
    folder.reset();
    folder = std::make_unique<DefinitionFolder>(std::map<std::string, std::string>{
        {"Jultz.ovl", SourcesDefinition("Jultz", "")},
        {"Cindro.ovl", SourcesDefinition("Cindro", "")},
    });
    controller = Make(ProductRoles::Jultz());
    ASSERT_NE(controller, nullptr);
    // Made second, so the Jultz remains the controller and the Cindro is an ordinary product with
    // key folders of its own.
    CProduct* switcher = Make(ProductRoles::Cindro());
    ASSERT_NE(switcher, nullptr);
    ASSERT_FALSE(switcher->IsController());
    // The switcher's input 40 is full: no output of the controller can take it.
    CConnection* input = AddNumberedPort(switcher, HDMI, ConnectorFlag::Input, 40);
    CProduct* other = MakeDiscPlayer();
    ASSERT_NE(other, nullptr);
    AddNumberedPort(other, HDMI, ConnectorFlag::Output, 1)->Connect(input, false);
    ASSERT_TRUE(input->IsConnectedToProduct(other));
    // Key 3 is the controller's own, and the switcher's folder for it names the occupied input 40.
    // In the case of an ordinary source this would end in deletion.
    UseKey(3, "TV", controller);
    KeyItem(switcher, 3, "input")->SetValue(40);
    const std::size_t before = SystemProducts().size();

    // The update runs on the switcher, not on the controller, so the controller takes the part of
    // the source here.
    switcher->UpdateConnections();

    EXPECT_EQ(SystemProducts().size(), before);
    EXPECT_EQ(SystemProducts().front(), controller);
    EXPECT_EQ(SystemSources()[3].product, controller) << "the key stays as it is";
    EXPECT_TRUE(input->IsConnectedToProduct(other));
}
