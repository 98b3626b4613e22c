/*
 * Tests what follows when connectors are linked, unlinked or re-read: which questions are put to
 * the user, which links result and which source input items change. The base fixture builds a
 * system of a Mirta controller and a disc player on key 0, with definitions made here so that the
 * item addresses are known. A test adds connectors, scripts the expected prompt, calls the
 * operation, then checks links, items and recorded prompts. The first product made in an empty
 * system becomes the controller, so tests that need another controller destroy the system first.
 * The Hovan video tests rebuild it for each row and video kind.
 */
#include "SourceFixture.h"

#include "catalogues/Roles.h"
#include "model/CardProducts.h"
#include "model/items/IntegerItem.h"
#include "model/items/Item.h"
#include "model/products/SourceKeys.h"
#include "model/system/Card.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "model/system/InteractiveConnection.h"

#include <algorithm>
#include <memory>

using namespace ConnectionKind;

namespace {

// The flags are 64 bits wide because channel bits share the word with the direction and group
// bits; the front pair test combines them all in one value.
constexpr std::uint64_t In = ConnectorFlag::Input;
constexpr std::uint64_t Out = ConnectorFlag::Output;
constexpr std::uint64_t Group = ConnectorFlag::MultichannelGroup;

// An input number with an undefined value, as the models' source input items have.
const std::string kInputType =
    "<type name=\"Fixture input\" display=\"int\" min=\"0\" max=\"14\" undefined=\"15\" undefinedname=\"None\"/>";

// Makes an item that fills one whole byte. The value is the text written in the definition, so it
// may be a number, a choice's name such as "Surround", or the undefined name "None".
std::string Item(const char* name, const char* type, int byte, const char* value)
{
    return "<item name=\"" + std::string(name) + "\" type=\"" + type + "\"><address byte=\"" + std::to_string(byte) +
           "\" bit=\"0\" length=\"8\"/>" + value + "</item>";
}

// The application items of a Falvo or Grelt unit.
const std::string kApplicationItems =
    "<type name=\"Fixture application\" display=\"enum\"><choice name=\"Two-channel analogue\" value=\"0\"/>"
    "<choice name=\"Aux\" value=\"1\"/><choice name=\"Two-channel digital\" value=\"2\"/>"
    "<choice name=\"Multichannel digital\" value=\"3\"/><choice name=\"Surround\" value=\"4\"/>"
    "<choice name=\"Multichannel analogue\" value=\"5\"/></type>"
    "<node name=\"Audio\">" +
    Item("Application", "Fixture application", 30, "Surround") +
    Item("Multichannel internal decode", "Byte", 31, "0") +
    "</node><node name=\"Video\">" + Item("HDMI switch", "Byte", 32, "0") + "</node>";

// A Hovan whose key folders hold the main audio and video inputs and the
// zone 2 and zone 3 audio inputs with the card each lies on.
std::string HovanDefinition()
{
    std::string sources = "<node name=\"Sources\">";
    for (int key = 0; key < kSourceKeyCount; ++key) {
        // Twenty bytes are exactly what one folder uses: the flag, the legend, and six inputs of
        // three bytes each, 2 + 6 * 3 = 20. Key 0 fills 600 to 619 and key 1 starts at 620, so
        // another input here needs a larger stride.
        int byte = 600 + key * 20;
        sources += "<node namenode=\"Legend\" optional=\"true\" type=\"bool\"><address byte=\"" +
                   std::to_string(byte++) + "\" bit=\"0\" length=\"1\"/>No";
        sources += Item("Legend", "Byte", byte++, "0");
        for (const char* zone : {"Audio input", "Component video input", "S-video input", "Composite video input",
                                 "Zone 2 audio input", "Zone 3 audio input"}) {
            // The input, its card number and its card type take consecutive bytes through the
            // running address. For key 0 the audio input is at 602, its card number at 603 and its
            // card type at 604.
            sources += Item(zone, "Fixture input", byte++, "None");
            sources += Item((std::string(zone) + " card number").c_str(), "Byte", byte++, "0");
            sources += Item((std::string(zone) + " card type").c_str(), "Byte", byte++, "0");
        }
        sources += "</node>";
    }
    sources += "</node>";
    // The input type is declared in the Setup node, ahead of the source folders whose items refer
    // to it by name.
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><product><xinclude href=\"Common.ovl\" once=\"true\"/>"
           "<node name=\"Hovan\"><node name=\"Setup\">" +
           kInputType + "</node>" + sources + "</node></product>";
}

// Puts a new connector on a product without any card or definition behind it. The number stays -1
// and the name unset unless the test needs them, as when the number should turn up in an input
// item or the name in a prompt.
CConnection* AddConnector(CProduct* product, std::uint32_t kind, std::uint64_t flags, int number = -1,
                          const char* name = nullptr, const char* groupLabel = "")
{
    auto* connection = new CConnection(CConnectionType(kind, flags, "", number, -1, groupLabel));
    if (name)
        connection->SetName(name);
    connection->SetProduct(product);
    product->GetConnections().push_back(connection);
    return connection;
}

// Three grouped connectors of the kind, numbered from first.
std::vector<CConnection*> AddGroup(CProduct* product, std::uint32_t kind, std::uint64_t direction, int first = 1)
{
    // What ties the three together is the Group flag with the common label "1". Their numbers run
    // on from the first, so outputs[i] and inputs[i] of two such groups are counterparts.
    std::vector<CConnection*> group;
    for (int i = 0; i < 3; ++i)
        group.push_back(AddConnector(product, kind, direction | Group, first + i, nullptr, "1"));
    return group;
}

class InteractiveConnectionTest : public SourcesTest {
protected:
    void SetUp() override
    {
        SourcesTest::SetUp();
        // The base has already set up a system from its own definitions. That system goes before
        // its folder is replaced, so no product outlives the definitions it was made from.
        DestroySystem();
        // Releasing the old folder first makes its destructor run before the new folder's
        // constructor. Plain assignment would run them the other way round.
        folder.reset();
        folder = std::make_unique<DefinitionFolder>(std::map<std::string, std::string>{
            {"Mirta.ovl", SourcesDefinition("Mirta", kInputType, {}, "Fixture input")},
            {"Falvo.ovl", SourcesDefinition("Falvo", kInputType + kApplicationItems, {}, "Fixture input")},
            {"Cindro.ovl", SourcesDefinition("Cindro", kInputType, {}, "Fixture input")},
            {"Kemro.ovl", SourcesDefinition("Kemro", kInputType, {}, "Fixture input")},
            {"Tavin.ovl", SourcesDefinition("Tavin", kInputType, {}, "Fixture input")},
            {"Hovan.ovl", HovanDefinition()},
        });
        // The text-protocol model keeps a short image of its own; the fixture's
        // key folders need a full one.
        SetProductMaker(ProductClass::Cindro, [](const CProductType* type) { return MakePlainProduct(type, 1024); });
        // Made first, so this product is the controller and those that follow are not.
        controller = Make(ProductRoles::Mirta());
        ASSERT_NE(controller, nullptr);
        // Each key gets its default legend before a product claims one, since prompts quote the
        // legend and the tests compare whole sentences.
        for (int key = 0; key < kSourceKeyCount; ++key)
            SystemSources()[key].legend = DefaultSourceLegends[key];
        player = MakeDiscPlayer();
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(player->AssignKeyLegend(0));
        playerKey = player->GetSourceIndex();
        // Tests use key 0 for the player and other keys, such as 5 and 7, for settings with no
        // product of their own, so the player must really have landed on 0.
        ASSERT_EQ(playerKey, 0);
    }
    void TearDown() override
    {
        // The base teardown comes first, while the maker and the Kemro's row still exist. The row
        // was passed to Make as a raw pointer and must stay alive as long as a product may refer
        // to it.
        SourcesTest::TearDown();
        // An empty maker takes back the one SetUp installed, so that it does not carry over into
        // other tests.
        SetProductMaker(ProductClass::Cindro, {});
        kemroRow.reset();
    }

    // The integer form is needed to ask whether the input is undefined. The item is used without a
    // null check, so the product's definition must have an input in that key's folder.
    CIntegerItem* InputItem(CProduct* product, int key) { return KeyItem(product, key, "input")->AsInteger(); }
    CProduct* MakeKemro()
    {
        // A Kemro that is not the controller: a source of the Kemro's code.
        kemroRow = std::make_unique<CProductType>(ProductRoles::Kemro()->GetCode(), "Kemro", 0x12000u, 0u, nullptr, 0,
                                                  12, "Kemro", WinUtil::CFileName("Kemro.ovl"), 0);
        return Make(kemroRow.get());
    }

    CProduct* player = nullptr;
    // Holds no key until SetUp has placed the player; tests that rebuild the system use the same
    // key for the new player.
    int playerKey = kNoSourceKey;
    std::unique_ptr<CProductType> kemroRow;
};

}  // namespace

TEST_F(InteractiveConnectionTest, ConnectGroupAsksAndLinksAsAnswered)
{
    struct Case {
        int answer;
        int expectedResult;
        int expectedLinks;
    };
    // Yes links the whole group, No just the pair that was asked about, and Cancel nothing. Cancel
    // is also told apart by its result, 2 instead of 1.
    for (const Case test : {Case{WinUtil::IDYES, 1, 3}, Case{WinUtil::IDNO, 1, 1}, Case{WinUtil::IDCANCEL, 2, 0}}) {
        CProduct* target = Make(ProductRoles::Wendal());
        const std::vector<CConnection*> outputs = AddGroup(player, DigitalCoax, Out);
        const std::vector<CConnection*> inputs = AddGroup(target, DigitalCoax, In);
        prompt.Expect("Connect Group", test.answer);

        // The middle pair is the one linked, so three links after a Yes show that the group was
        // followed in both directions from it. The -1 leaves the group choice open, which is what
        // brings up the question.
        EXPECT_EQ(outputs[1]->ConnectInteractive(inputs[1], -1, false), test.expectedResult);
        int links = 0;
        for (int i = 0; i < 3; ++i)
            links += outputs[i]->IsConnectedTo(inputs[i]) ? 1 : 0;
        EXPECT_EQ(links, test.expectedLinks) << "answer " << test.answer;
        EXPECT_EQ(outputs[1]->IsActive(), test.answer == WinUtil::IDYES) << "a group link is a multichannel connection";
        ASSERT_FALSE(prompt.asked.empty());
        EXPECT_EQ(prompt.asked.back().style & WinUtil::MB_TYPEMASK, WinUtil::MB_YESNOCANCEL);
        // Taking the outputs off the player and destroying the target lets the next answer start
        // with a single group on each side.
        for (CConnection* output : outputs)
            player->RemoveConnection(output);
        CProduct::Destroy(target);
    }
}

TEST_F(InteractiveConnectionTest, GroupModesOfTheWizardAndKestruxNeverAsk)
{
    CProduct* target = Make(ProductRoles::Wendal());
    const std::vector<CConnection*> outputs = AddGroup(player, DigitalCoax, Out);
    const std::vector<CConnection*> inputs = AddGroup(target, DigitalCoax, In);
    // A mode of 0 or 1 stands in for the user's answer: 0 acts like No and 1 like Yes.
    EXPECT_EQ(outputs[0]->ConnectInteractive(inputs[0], 0, true), 1);
    EXPECT_TRUE(outputs[0]->IsConnectedTo(inputs[0]));
    EXPECT_FALSE(outputs[1]->IsConnected()) << "mode 0 links the pair alone";
    // The first pair is already linked alone at this point. Linking the group from the third
    // connector must take that pair in too, so all three end up active.
    EXPECT_EQ(outputs[2]->ConnectInteractive(inputs[2], 1, true), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(outputs[i]->IsConnectedTo(inputs[i]) && outputs[i]->IsActive()) << i;

    CConnection* kestrux = AddConnector(player, Kestrux, Out);
    CConnection* kestruxIn = AddConnector(target, Kestrux, In);
    // Here the mode is -1, which makes a coax group ask, yet this kind is linked without a
    // question.
    EXPECT_EQ(kestrux->ConnectInteractive(kestruxIn, -1, false), 1);
    EXPECT_TRUE(kestrux->IsConnectedTo(kestruxIn));
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_TRUE(document.modified);
    EXPECT_GE(document.systemChanges, 1);
}

TEST_F(InteractiveConnectionTest, SwitchingProductsTakeTheSourcesHdmiInput)
{
    struct Case {
        const char* name;
        bool kemro;
        int expected;
    };
    // Both switchers are wired at connector 3, but the Cindro's item must read 4, one above the
    // connector number, while the Kemro's holds the 3 itself.
    for (const Case& test : {Case{"Cindro", false, 4}, Case{"Kemro", true, 3}}) {
        CProduct* switcher = test.kemro ? MakeKemro() : Make(ProductRoles::Cindro());
        ASSERT_NE(switcher, nullptr) << test.name;
        CConnection* output = AddConnector(player, HDMI, Out);
        CConnection* input = AddConnector(switcher, HDMI, In, 3);
        EXPECT_EQ(output->ConnectInteractive(input, -1, false), 1);
        EXPECT_EQ(InputItem(switcher, playerKey)->GetValue(), test.expected) << test.name;
        // The player's output is unlinked so that the second switcher is tested with one linked
        // route from the player.
        output->Disconnect();
    }
}

TEST_F(InteractiveConnectionTest, FalvoApplicationFollowsTheLink)
{
    CProduct* falvo = Make(ProductRoles::Falvo());
    ASSERT_NE(falvo, nullptr);
    // The fixture's Mirta is the controller, so the Falvo is an ordinary product fed by the
    // player.
    ASSERT_FALSE(falvo->IsController());
    CItem* application = falvo->GetItem("Audio\\Application");
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(GetAudioApplication(falvo), 4) << "the value, not the choice's text";

    struct Case {
        const char* name;
        std::uint32_t kind;
        bool group;
        const char* inputName;
        int expected;
    };
    // The expected numbers are the choice values of the fixture's application type. A single coax
    // link gives 2, "Two-channel digital", and the same kind linked as a group gives 3,
    // "Multichannel digital".
    const Case cases[] = {
        {"coax", DigitalCoax, false, nullptr, 2},
        {"coax as a group", DigitalCoax, true, nullptr, 3},
        {"analogue", Analogue, false, nullptr, 0},
        {"analogue as a group", Analogue, true, nullptr, 5},
        {"coax to DAux", DigitalCoax, false, "DAux", 1},
    };
    for (const Case& test : cases) {
        // Starts from "Surround", a value no case expects, so a link that failed to set the
        // application cannot pass by leaving an old value.
        application->SetValue(4);
        if (test.group) {
            const std::vector<CConnection*> outputs = AddGroup(player, test.kind, Out);
            const std::vector<CConnection*> inputs = AddGroup(falvo, test.kind, In);
            // Mode 1 links the group without a prompt, which keeps this test to the application
            // alone.
            EXPECT_EQ(outputs[0]->ConnectInteractive(inputs[0], 1, true), 1);
            EXPECT_EQ(falvo->GetItem("Audio\\Multichannel internal decode")->GetValue(), 0)
                << "decoding follows the Falvo's own outputs";
            for (CConnection* output : outputs)
                player->RemoveConnection(output);
        } else {
            CConnection* output = AddConnector(player, test.kind, Out);
            // The connector's name decides the last case: the same coax link sets 2 when the input
            // has no name and 1 when it is called "DAux".
            CConnection* input = AddConnector(falvo, test.kind, In, 2, test.inputName);
            EXPECT_EQ(output->ConnectInteractive(input, -1, false), 1);
            player->RemoveConnection(output);
        }
        EXPECT_EQ(GetAudioApplication(falvo), test.expected) << test.name;
    }

    // With a key of its own the Falvo becomes a source, now sending to the Cindro instead of
    // receiving from the player.
    ASSERT_TRUE(falvo->AssignKeyLegend(3));
    CConnection* hdmi = AddConnector(falvo, HDMI, Out);
    CProduct* cindro = Make(ProductRoles::Cindro());
    CConnection* cindroIn = AddConnector(cindro, HDMI, In, 1);
    EXPECT_EQ(hdmi->ConnectInteractive(cindroIn, -1, false), 1);
    EXPECT_EQ(falvo->GetItem("Video\\HDMI switch")->GetValue(), 1) << "an HDMI link to a Cindro";
    // One call does both halves of the undoing: it sets the switch back to 0 and breaks the link.
    ValidateSourceInputs(hdmi);
    EXPECT_EQ(falvo->GetItem("Video\\HDMI switch")->GetValue(), 0);
    EXPECT_FALSE(hdmi->IsConnected());
}

TEST_F(InteractiveConnectionTest, MultipleRoutesTakeTheBestPathAndSaySo)
{
    CConnection* coaxIn = AddConnector(controller, DigitalCoax, In, 6, "In 6");
    CConnection* analogueIn = AddConnector(controller, Analogue, In, 2, "In 2");
    CConnection* analogue = player->GetConnections().Find(Analogue, static_cast<std::uint32_t>(Out));
    CConnection* coax = player->GetConnections().Find(DigitalCoax, static_cast<std::uint32_t>(Out));
    ASSERT_TRUE(analogue && coax);

    // Analogue is linked first so that the better path arrives second. The key's input then has to
    // move from 2 to 6, which shows that an earlier choice is replaced and not just kept.
    EXPECT_EQ(analogue->ConnectInteractive(analogueIn, -1, false), 1);
    EXPECT_EQ(InputItem(controller, playerKey)->GetValue(), 2) << "one path: taken without a word";
    EXPECT_TRUE(prompt.asked.empty());

    prompt.Expect("Multiple Routes", WinUtil::IDOK);
    EXPECT_EQ(coax->ConnectInteractive(coaxIn, -1, false), 1);
    EXPECT_EQ(InputItem(controller, playerKey)->GetValue(), 6) << "coax before analogue";
    ASSERT_EQ(prompt.asked.size(), 1u);
    const Util::String legend = SystemSources()[playerKey].legend;
    // The whole text is compared, so it pins where each part comes from: the two products' names,
    // the key's legend and the name "In 6" given to the chosen connector.
    EXPECT_EQ(prompt.asked[0].text,
              "There is more than one Audio connection path between the CDP10 and the 9MR10.\nThe " + legend +
                  " source input property for the 9MR10 will be set to In 6.\nThis setting can be changed from the "
                  "Sources page of the 9MR10's properties dialog.");
    EXPECT_EQ(prompt.asked[0].style & WinUtil::MB_TYPEMASK, WinUtil::MB_OK);
}

TEST_F(InteractiveConnectionTest, SourceWithoutKeyIsConfiguredByHand)
{
    // From here on the fixture's player pointer must not be used; the test works with the new
    // player instead.
    CProduct::Destroy(player);
    CProduct* keyless = MakeDiscPlayer();
    // Assigning the "no key" value takes the key away, so there is no key folder in which linking
    // could set an input.
    keyless->AssignKeyLegend(kNoSourceKey);
    ASSERT_FALSE(keyless->IsSource());
    CConnection* input = AddConnector(controller, Analogue, In, 2, "In 2");
    CConnection* output = keyless->GetConnections().Find(Analogue, static_cast<std::uint32_t>(Out));
    prompt.Expect("Configure Connection", WinUtil::IDYES);
    // Answering Yes opens the controller's properties. The fake shell accepts the sheet and
    // records which product and page were asked for.
    prompt.acceptPropertySheets = true;
    EXPECT_EQ(output->ConnectInteractive(input, -1, false), 1);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_NE(prompt.asked[0].text.find("select the appropriate Audio input (In 2)"), std::string::npos);
    // The mask has one bit per answer, and here Yes is the sole answer that may not be remembered.
    EXPECT_EQ(prompt.asked[0].neverRemember, 1u << WinUtil::IDYES);
    ASSERT_EQ(prompt.propertySheets.size(), 1u);
    EXPECT_EQ(prompt.propertySheets[0].first, controller);
    EXPECT_EQ(prompt.propertySheets[0].second, "Sources");

    CProduct* wendal = Make(ProductRoles::Wendal());
    CProduct* falvo = Make(ProductRoles::Falvo());
    CConnection* falvoIn = AddConnector(falvo, Analogue, In, 1, "In 1");
    prompt.Expect("Manually Configure Connection", WinUtil::IDOK);
    // Neither end is the controller in this link and the Wendal has been given no key, so the user
    // gets a plain warning with an OK button in place of the offer to open the properties.
    EXPECT_EQ(AddConnector(wendal, Analogue, Out)->ConnectInteractive(falvoIn, -1, false), 1);
    EXPECT_EQ(prompt.asked.back().style, WinUtil::MB_OK | WinUtil::MB_ICONEXCLAMATION);
}

TEST_F(InteractiveConnectionTest, HiddenLineSwitchesItsViewOn)
{
    // The view must be off before linking, because the test counts the command sent when a new
    // link would otherwise be drawn on a hidden line.
    shell.viewOptions[ViewOption::AudioSource] = false;
    CConnection* input = AddConnector(controller, Analogue, In, 2);
    player->GetConnections().Find(Analogue, static_cast<std::uint32_t>(Out))->ConnectInteractive(input, -1, false);
    EXPECT_EQ(shell.CountCalls("Command 32279"), 1);
    EXPECT_EQ(shell.CountCalls("Command 32238"), 0);
}

TEST_F(InteractiveConnectionTest, UnlinkingThePhantomsOnlyInputOffersToDisableIt)
{
    constexpr int kPhantom = 5;
    // Both answers must unlink the connector and clear the item; they differ in whether the key
    // stays in use. Each pass marks the key as used again before it asks.
    for (int answer : {WinUtil::IDNO, WinUtil::IDYES}) {
        CConnection* input = AddConnector(controller, Analogue, In, 3);
        CProduct* feeder = Make(ProductRoles::Wendal());
        // Connect makes the link without questions, and the key's input is then set by hand. No
        // product has this key, so the Wendal on the wire is what made input 3 valid.
        AddConnector(feeder, Analogue, Out)->Connect(input, false);
        CProduct::UpdateSourceItems(kPhantom, true);
        InputItem(controller, kPhantom)->SetValue(3);
        prompt.Expect("Disable Source", answer);

        ValidateSourceInputs(input);
        EXPECT_FALSE(input->IsConnected());
        EXPECT_TRUE(InputItem(controller, kPhantom)->IsUndefined());
        EXPECT_EQ(SystemSources()[kPhantom].used, answer == WinUtil::IDNO) << "No keeps the key";
        ASSERT_FALSE(prompt.asked.empty());
        EXPECT_EQ(prompt.asked.back().text, "The 9MR10 " + SystemSources()[kPhantom].legend +
                                                " source no longer has a valid input.\nDo you wish to disable it?");
        // The feeder and the input are removed so that the next pass has a single connector
        // numbered 3.
        CProduct::Destroy(feeder);
        controller->RemoveConnection(input);
    }
}

TEST_F(InteractiveConnectionTest, DeletingAProductClearsTheInputsItFed)
{
    CConnection* input = AddConnector(controller, Analogue, In, 3);
    CProduct* feeder = Make(ProductRoles::Wendal());
    AddConnector(feeder, Analogue, Out)->Connect(input, false);
    // The player is not wired to input 3; its key just names it. Clearing therefore has to go by
    // the input number the item holds, not by which product was deleted.
    InputItem(controller, playerKey)->SetValue(3);
    InputItem(controller, 7)->SetValue(4);

    // The feeder must not be used after this call.
    feeder->ConfirmDelete();
    EXPECT_FALSE(input->IsConnected());
    EXPECT_TRUE(InputItem(controller, playerKey)->IsUndefined()) << "the player's key named the fed input";
    EXPECT_EQ(InputItem(controller, 7)->GetValue(), 4) << "another input stays";
}

TEST_F(InteractiveConnectionTest, FalvoControllerFeedsTheFrontPairByApplication)
{
    // Without this the Mirta would stay the controller, and the Falvo's outputs would not be
    // judged as a controller's.
    DestroySystem();
    CProduct* falvo = Make(ProductRoles::Falvo());
    ASSERT_TRUE(falvo && falvo->IsController());
    // The pair is two bits, 0x80 and 0x02. Channels adds bit 0x01 and the subwoofer bit, so a mask
    // cut down to the pair can be told from a full one.
    constexpr std::uint64_t FrontPair = 0x82;
    constexpr std::uint64_t Channels = FrontPair | 0x1 | (1ull << ConnectorFlag::SubwooferShift);
    CConnection* analogue = AddConnector(falvo, Analogue, Out | Channels);
    CConnection* coax = AddConnector(falvo, DigitalCoax, Out | Channels);
    // Differs from the connector before it by the Group flag alone, which is what separates
    // applications 1 and 2 below.
    CConnection* grouped = AddConnector(falvo, DigitalCoax, Out | Group | Channels);

    struct Case {
        int application;
        std::uint64_t analogue, coax, grouped;
    };
    // Applications 0, 1 and 2 leave the front pair on one of the three outputs and nothing on the
    // other two. Application 4 leaves the channels as they were declared.
    const Case cases[] = {
        {0, FrontPair, 0, 0},
        {1, 0, FrontPair, 0},
        {2, 0, 0, FrontPair},
        {4, Channels, Channels, Channels},
    };
    for (const Case& test : cases) {
        // The connectors are not rebuilt between cases, so the mask has to follow the item's
        // present value.
        falvo->GetItem("Audio\\Application")->SetValue(test.application);
        EXPECT_EQ(analogue->GetChannelMask(), test.analogue) << test.application;
        EXPECT_EQ(coax->GetChannelMask(), test.coax) << test.application;
        EXPECT_EQ(grouped->GetChannelMask(), test.grouped) << test.application;
    }
}

TEST_F(InteractiveConnectionTest, FalvoTakesVideoThroughAHovan)
{
    CProduct* falvo = Make(ProductRoles::Falvo());
    CProduct* hovan = Make(ProductRoles::Hovan());
    ASSERT_TRUE(falvo && hovan && hovan->IsHovanFamily());
    CConnection* direct = AddConnector(player, Composite, Out);
    CConnection* toHovan = AddConnector(player, Composite, Out);
    CConnection* hovanIn = AddConnector(hovan, Composite, In, 1);
    CConnection* hovanOut = AddConnector(hovan, Composite, Out);
    CConnection* directIn = AddConnector(falvo, Composite, In, 4);
    CConnection* viaHovanIn = AddConnector(falvo, Composite, In, 6);
    // These two links leave the Hovan's path half built: its output reaches the Falvo at 6, but
    // the player does not feed it yet. The direct path to 4 is complete.
    direct->Connect(directIn, false);
    hovanOut->Connect(viaHovanIn, false);

    // This link completes the second path, and the Falvo's input must become 6 although the link
    // itself ends at the Hovan. Two paths would normally bring up the routes message, so the empty
    // prompt list matters.
    EXPECT_EQ(toHovan->ConnectInteractive(hovanIn, -1, false), 1);
    EXPECT_EQ(InputItem(falvo, playerKey)->GetValue(), 6) << "the path through the Hovan, without a word";
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(InteractiveConnectionTest, DemodulatorInputIsChosenAsAuto)
{
    // Must exist before the system is rebuilt, because adding the card depends on the makers it
    // sets up.
    CardMakers makers;
    DestroySystem();
    controller = Make(ProductRoles::TavinV4());
    ASSERT_TRUE(controller && controller->IsController());
    ASSERT_TRUE(CardsOf(controller)->AddCard(CardRoles::RfDemodulator(), 0));
    player = MakeDiscPlayer();
    ASSERT_TRUE(player->AssignKeyLegend(playerKey));
    // The controller gets this input from the demodulator card, so it is looked up by kind instead
    // of being added by the test.
    CConnection* rf = controller->GetConnections().Find(RF, static_cast<std::uint32_t>(In));
    ASSERT_NE(rf, nullptr);
    CConnection* rfOut = AddConnector(player, RF, Out);
    CConnection* laserdisc = AddConnector(player, LaserdiscRF, Out);
    // Both links are made with Connect so that the choice can be started once, by hand, when the
    // two routes are already in place.
    rfOut->Connect(rf, false);
    laserdisc->Connect(AddConnector(controller, LaserdiscRF, In, 9), false);
    ASSERT_TRUE(rfOut->IsConnected() && laserdisc->IsConnected());

    prompt.Expect("Multiple Routes", WinUtil::IDOK);
    rfOut->ChooseSourceInput();
    ASSERT_EQ(prompt.asked.size(), 1u);
    const std::string& text = prompt.asked[0].text;
    EXPECT_NE(text.find("input property for the 9TV40 will be set to Auto.\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nwhere you may choose one the inputs or between one of the following modes:\n\n"
                        "    Auto (Tavin will select between AC-3 RF, O and D).\n"),
              std::string::npos)
        << text;
    // The message says Auto, but the item holds the number of the demodulator's own connector.
    EXPECT_EQ(InputItem(controller, playerKey)->GetValue(), rf->GetConnectorNumber());
}

TEST_F(InteractiveConnectionTest, UnlinkingAHovanCardInputClearsTheZoneInputsOnIt)
{
    CardMakers makers;
    DestroySystem();
    controller = Make(ProductRoles::Hovan());
    ASSERT_TRUE(controller && controller->IsController());
    CCard* card = nullptr;
    ASSERT_TRUE(CardsOf(controller)->AddCard(CardRoles::HovanAnalogueIn(), 2, &card));
    ASSERT_NE(card, nullptr);
    CConnection* input = nullptr;
    // The connectors belong to the card just added, so the wanted one is picked by kind, direction
    // and number.
    for (CConnection* connection : controller->GetConnections())
        if (connection->GetKind() == Analogue && connection->IsInput() && connection->GetConnectorNumber() == 3)
            input = connection;
    ASSERT_NE(input, nullptr);
    player = MakeDiscPlayer();
    ASSERT_TRUE(player->AssignKeyLegend(playerKey));
    player->GetConnections().Find(Analogue, static_cast<std::uint32_t>(Out))->Connect(input, false);
    ASSERT_TRUE(input->IsConnected());

    ConnectorCard where;
    ASSERT_TRUE(controller->FindCardOfConnection(*input, where));
    CItem* folder = controller->GetSourceFolder(playerKey);
    const struct {
        const char* prefix;
        int number;
        int instance;
        // Both zones name connector 3 on the same type of card, but zone 3 names the next
        // instance. Only zone 2 therefore matches the unlinked input, which shows that the
        // connector number alone is not enough.
        bool cleared;
    } zones[] = {{"Zone 2", 3, where.instance, true}, {"Zone 3", 3, where.instance + 1, false}};
    for (const auto& zone : zones) {
        folder->Find(std::string(zone.prefix) + " audio input")->SetValue(zone.number);
        folder->Find(std::string(zone.prefix) + " audio input card number")->SetValue(zone.instance);
        folder->Find(std::string(zone.prefix) + " audio input card type")->SetValue(where.type->GetCardId());
    }

    // Clearing a zone means all three of its items: the input becomes undefined and the card
    // number and type go to 0. Zone 3 must keep every value it was given.
    ValidateSourceInputs(input);
    EXPECT_FALSE(input->IsConnected());
    for (const auto& zone : zones) {
        EXPECT_EQ(folder->Find(std::string(zone.prefix) + " audio input")->AsInteger()->IsUndefined(), zone.cleared)
            << zone.prefix;
        EXPECT_EQ(folder->Find(std::string(zone.prefix) + " audio input card number")->GetValue(),
                  zone.cleared ? 0 : zone.instance)
            << zone.prefix;
        EXPECT_EQ(folder->Find(std::string(zone.prefix) + " audio input card type")->GetValue() == 0, zone.cleared)
            << zone.prefix;
    }
}

namespace {

// A Hovan controller of the row with both video switch cards, and the disc
// player on key 0.
class HovanVideoTest : public InteractiveConnectionTest {
protected:
    // Starts again from an empty system so that the Hovan becomes the controller, and puts the new
    // player on the key chosen in SetUp. It returns nothing because the ASSERT macros need a void
    // function.
    void MakeHovan(const char* code)
    {
        DestroySystem();
        controller = MakeOfCode(code);
        ASSERT_TRUE(controller && controller->IsController() && controller->IsHovanFamily());
        for (const CCardType* type : {CardRoles::SwitchCompositeS(), CardRoles::SwitchComponent()})
            ASSERT_TRUE(CardsOf(controller)->AddCard(type, 0));
        player = MakeDiscPlayer();
        ASSERT_TRUE(player->AssignKeyLegend(playerKey));
    }
    // The controller's inputs of the kind, in connector order.
    std::vector<CConnection*> Inputs(std::uint32_t kind) const
    {
        std::vector<CConnection*> inputs;
        for (CConnection* connection : controller->GetConnections())
            if (connection->IsInput() && connection->GetKind() == kind)
                inputs.push_back(connection);
        return inputs;
    }
    // The item's name is put together from the controller's own name for the kind, as in
    // "Composite video input card type". A suffix must therefore begin with a space.
    CItem* KindItem(int key, std::uint32_t kind, const char* suffix = "")
    {
        return KeyItem(controller, key, (controller->GetInputName(kind, 1) + " input" + suffix).c_str());
    }
    // Names the input in the key's items of the kind, as the front panel would.
    void Name(int key, std::uint32_t kind, const CConnection& input)
    {
        // Connector numbers repeat from card to card, so the input is named by three values
        // together. Setting one without the others would point at a connector on another card or
        // at none.
        ConnectorCard card;
        ASSERT_TRUE(controller->FindCardOfConnection(input, card));
        KindItem(key, kind)->SetValue(input.GetConnectorNumber());
        KindItem(key, kind, " card number")->SetValue(card.instance);
        KindItem(key, kind, " card type")->SetValue(card.type->GetCardId());
    }
    bool Undefined(int key, std::uint32_t kind) { return KindItem(key, kind)->AsInteger()->IsUndefined(); }

    // As a member it is made before SetUp and destroyed after TearDown, so it covers each system a
    // test builds.
    CardMakers makers;
};

TEST_F(HovanVideoTest, EachRowFollowsTheVideoKindsItKeeps)
{
    const std::vector<std::uint32_t> allVideo{Component, SVideo, Composite};
    // A kind listed for a row is one whose items follow the wiring; for the other kinds the link
    // is made but the items stay untouched. HVN17, for instance, follows component video and
    // ignores S-video and composite.
    const struct {
        const char* code;
        std::vector<std::uint32_t> follows;
    } rows[] = {
        {"HVN12", allVideo}, {"HVN13", allVideo}, {"HVN14", allVideo}, {"HVN17", {Component}},
        {"HVN11", {}},       {"HVN15", {}},       {"HVN16", {}},       {"HVN18", {}},
        {"PIR20", {}},       {"TSM20T", {}},      {"TSM25TR", {}},     {"H2VN22", {}},
        {"HVX30", {}},
    };
    for (const auto& row : rows) {
        for (std::uint32_t kind : allVideo) {
            SCOPED_TRACE(std::string(row.code) + " kind " + std::to_string(kind));
            MakeHovan(row.code);
            const bool follows = std::count(row.follows.begin(), row.follows.end(), kind) > 0;
            const std::vector<CConnection*> inputs = Inputs(kind);
            // Two inputs are needed because the link starts on the first and is later asked to
            // move to the second.
            ASSERT_GE(inputs.size(), 2u);
            ConnectorCard card;
            ASSERT_TRUE(controller->FindCardOfConnection(*inputs[0], card));

            // Linking the source sets the key's input and its card.
            CConnection* output = AddConnector(player, kind, Out);
            // The result is 1 on each row, since the link is made whether or not the key's items
            // follow it.
            EXPECT_EQ(output->ConnectInteractive(inputs[0], -1, false), 1);
            EXPECT_EQ(Undefined(playerKey, kind), !follows);
            if (follows) {
                EXPECT_EQ(KindItem(playerKey, kind)->GetValue(), inputs[0]->GetConnectorNumber());
                EXPECT_EQ(KindItem(playerKey, kind, " card type")->GetValue(), card.type->GetCardId());
                EXPECT_EQ(KindItem(playerKey, kind, " card number")->GetValue(), card.instance);
            }

            // A Hovan's own defaults give it no video input.
            ASSERT_TRUE(controller->AssignKeyLegend(1));
            // The defaults are applied to the whole Sources item, so key 1 must gain nothing and
            // key 0 must keep what linking gave it.
            controller->ApplySourceInputDefaults(controller->GetSourcesItem());
            EXPECT_TRUE(Undefined(1, kind));
            EXPECT_EQ(Undefined(playerKey, kind), !follows);

            // Settings read back that name another input move the link, when asked.
            Name(playerKey, kind, *inputs[1]);
            // A question is scripted just for kinds that follow. For the others the update must
            // ask nothing and leave the link on the first input, even though the items now name
            // the second.
            if (follows)
                prompt.Expect("Modify Connection", WinUtil::IDYES);
            controller->UpdateConnections();
            EXPECT_EQ(output->IsConnectedTo(inputs[1]), follows);
            EXPECT_EQ(output->IsConnectedTo(inputs[0]), !follows);
            // Makes sure that the scripted question was really asked, not merely allowed.
            prompt.ExpectScriptDone();

            // Unlinking leaves the key without that input.
            ValidateSourceInputs(output);
            EXPECT_FALSE(output->IsConnected());
            // With HVN11 and composite, the item was undefined after linking, then named the
            // second input by hand, and still names it after the unlinking. With HVN12 the
            // unlinking clears it.
            EXPECT_EQ(Undefined(playerKey, kind), follows) << "a kind the row does not follow is left alone";
            prompt.asked.clear();
        }
    }
}

TEST_F(HovanVideoTest, AnInputOnACardThatAnotherKeyNamesStaysAsWired)
{
    MakeHovan("HVN12");
    const std::vector<CConnection*> inputs = Inputs(Composite);
    ASSERT_GE(inputs.size(), 2u);
    CConnection* output = AddConnector(player, Composite, Out);
    EXPECT_EQ(output->ConnectInteractive(inputs[0], -1, false), 1);
    CProduct* recorder = MakeDiscPlayer();
    // The recorder needs no wire of its own; what counts is that its key's folder names an input.
    ASSERT_TRUE(recorder->AssignKeyLegend(1));
    // The recorder's zone 2 audio is set to the input the player is wired to.
    ConnectorCard card;
    ASSERT_TRUE(controller->FindCardOfConnection(*inputs[0], card));
    // This is an audio item naming a composite connector. It still holds the link in place, so the
    // match goes by connector number, card number and card type, not by kind.
    KeyItem(controller, 1, "Zone 2 audio input")->SetValue(inputs[0]->GetConnectorNumber());
    KeyItem(controller, 1, "Zone 2 audio input card number")->SetValue(card.instance);
    KeyItem(controller, 1, "Zone 2 audio input card type")->SetValue(card.type->GetCardId());

    Name(playerKey, Composite, *inputs[1]);
    // The player's key now names the second input, which would normally raise the question to move
    // the link. Key 1 still names the first, so nothing is asked and the wire stays.
    controller->UpdateConnections();
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_TRUE(output->IsConnectedTo(inputs[0]));

    // Named by no other key, the link is the user's to move.
    KeyItem(controller, 1, "Zone 2 audio input card type")->SetValue(0);
    prompt.Expect("Modify Connection", WinUtil::IDNO);
    controller->UpdateConnections();
    EXPECT_EQ(prompt.asked.size(), 1u);
    // The question came this time, and the answer No leaves the link where it was.
    EXPECT_TRUE(output->IsConnectedTo(inputs[0]));
}

}  // namespace
