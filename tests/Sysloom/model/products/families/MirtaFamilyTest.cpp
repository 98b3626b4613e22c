/*
 * Checks how products of the Mirta, Sorvek and Vexa models fit their cards, refuse a transfer over
 * the wrong cable, and derive setup items from what is connected to them. A fixture serves small
 * generated definitions in place of real ones, and helpers build product rows, fed products and
 * item lookups. A typical test makes a product, links outputs or sets items, calls ApplyDefaults
 * or a menu update, and then reads values, visibility and writability back. Tests that make
 * several products in turn call DestroySystem between them, so that one product's links cannot
 * influence the next.
 */
#include "ProductTestSupport.h"

#include "catalogues/Roles.h"
#include "foundation/Exception.h"
#include "model/ModelTest.h"
#include "model/items/Item.h"
#include "model/products/families/Mirta.h"
#include "model/products/SourceKeys.h"
#include "model/products/families/Sorvek.h"
#include "model/products/families/Vexa.h"
#include "model/system/Card.h"
#include "model/system/CardType.h"
#include "model/system/Connection.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The position in this list is the item's byte address: "Kestra (main)" gets byte 0, "Analogue
// output" byte 2 and "EBA" byte 15. Inserting a name shifts the addresses of those after it.
constexpr const char* kMirtaSetupItems[] = {
    "Kestra (main)", "Kestra (aux)",       "Analogue output", "Bass",    "Treble",           "Axis",       "Start volume",
    "Relay mute",    "Input gain menu",    "Tessaro diagnostics", "Balance", "Gain offset menu", "Gain offset",
    "Tessaro",       "Tessaro reserved",   "EBA"};

// Builds one item that fills a whole byte, starting at bit 0. The name goes into the XML as it
// stands, so it must not contain characters that need escaping. The value is the one the item
// starts with, 0 unless the caller gives another.
std::string MirtaByte(const std::string& name, int byte, int value = 0)
{
    return "<item name=\"" + name + "\" type=\"Byte\"><address byte=\"" + std::to_string(byte) +
           "\" bit=\"0\" length=\"8\"/>" + std::to_string(value) + "</item>";
}

// The items these models' rules name: under "Setup" (bytes 0 to 15) the
// Kestra, analogue output and menu items, and twelve key folders with the
// audio input items and "Internal".
std::string MirtaFamilyDefinition(const std::string& model)
{
    std::string setup;
    int byte = 0;
    for (const char* name : kMirtaSetupItems)
        setup += MirtaByte(name, byte++);
    std::string sources;
    for (int key = 0; key < kSourceKeyCount; ++key) {
        // Each key owns a block of eight bytes and uses the first four, so the folders never
        // overlap each other or the Setup bytes. Key 2, for example, starts at 512 + 16 = 528 and
        // its "Internal" item sits at 531.
        const int base = 512 + 8 * key;
        sources += "<node name=\"Key " + std::to_string(key) + "\">" + MirtaByte("Audio input", base) +
                   MirtaByte("Audio input card type", base + 1) + MirtaByte("Audio input card number", base + 2) +
                   MirtaByte("Internal", base + 3) + "</node>";
    }
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<product>\n"
           "  <xinclude href=\"Common.ovl\" once=\"true\"/>\n"
           "  <node name=\"" + model + "\">\n"
           "    <node name=\"Setup\">" + setup + "</node>\n"
           "    <node name=\"Sources\">" + sources + "</node>\n"
           "  </node>\n</product>\n";
}

// Lists the card codes in the container's own order. The tests compare whole vectors, so a card in
// the wrong place fails just as a missing or surplus one does.
std::vector<std::string> MirtaCardCodes(const CProduct* product)
{
    std::vector<std::string> codes;
    for (const auto& info : product->GetCardContainer()->GetCards())
        codes.push_back(info.card->GetType()->GetCode().c_str());
    return codes;
}

class MirtaFamilyTest : public ModelTest {
protected:
    // The base fixture is set up first, and the definitions are put in place on top of it. The
    // three entries hold the same items and differ only in the name of the model node.
    void SetUp() override
    {
        ModelTest::SetUp();
        definitions.emplace(std::map<std::string, std::string>{{"Mirta.ovl", MirtaFamilyDefinition("Mirta")},
                                                               {"Sorvek.ovl", MirtaFamilyDefinition("Sorvek")},
                                                               {"Vexa.ovl", MirtaFamilyDefinition("Vexa")}});
    }
    void TearDown() override
    {
        // The base teardown must come first: products made from the rows below may still exist
        // until then, and they were created from raw pointers to those rows. Only afterwards are
        // the definitions and rows released.
        ModelTest::TearDown();
        definitions.reset();
        rows.clear();
    }

    // A row of the Mirta's kind under a code that has no row of its own.
    const CProductType* MirtaRow(const char* code)
    {
        // Flags, file name and comms type are taken from the Mirta row, so only the code sets the
        // new row apart. The row has no connections of its own. The returned pointer stays valid
        // until TearDown clears the rows, even when the vector grows, because each row is a
        // separate heap object.
        const CProductType* mirta = ProductRoles::Mirta();
        rows.push_back(std::make_unique<CProductType>(code, nullptr, mirta->GetFlags(), mirta->GetFlags2(), nullptr, 0,
                                                      12, code, mirta->GetFileName(), mirta->GetCommsType()));
        return rows.back().get();
    }
    // A product of a new row with one input, of the kind given.
    CProduct* MakeFed(std::uint32_t typeFlags, std::uint32_t kind = ConnectionKind::Analogue)
    {
        // The row receives a raw pointer to its connection type. Being static, this list outlives
        // each test's rows, so that pointer never dangles, and growth of the vector does not move
        // the objects it owns.
        static std::vector<std::unique_ptr<CConnectionType>> inputs;
        inputs.push_back(std::make_unique<CConnectionType>(kind, ConnectorFlag::Input, "<AUTO>", -1, -1, ""));
        rows.push_back(std::make_unique<CProductType>("TESTFED", nullptr, typeFlags, 0u, inputs.back().get(), 1, 12,
                                                      "TESTFED", WinUtil::CFileName(), 0));
        CProduct* fed = Make(rows.back().get());
        // An EXPECT is used because the fatal ASSERT macros cannot appear in a function that
        // returns a value.
        EXPECT_NE(fed, nullptr);
        // A loudspeaker stands in the loudspeaker table, where the teardown finds it.
        if (fed && fed->IsSpeaker())
            for (auto& place : SpeakerTable())
                if (!place[0]) {
                    place[0] = fed;
                    // Stops at the first free place; without the break the same loudspeaker would
                    // fill the remaining free places too.
                    break;
                }
        return fed;
    }
    // Finds an output through the type of the card it sits on; index counts within that card's
    // connections and is not range-checked here. A product without the card records a failure with
    // the card's code and yields null.
    static CConnection* Output(CProduct* product, const CCardType* cardType, int index)
    {
        CCard* card = product->GetCardContainer()->FindCard(cardType);
        EXPECT_NE(card, nullptr) << cardType->GetCode().c_str();
        return card ? card->GetConnections()[static_cast<std::size_t>(index)] : nullptr;
    }
    // Looks up an item by a path relative to the product's root item, with folders separated by
    // backslashes. A missing root or item records a failure naming the path and yields null.
    static CItem* Item(CProduct* product, const std::string& path)
    {
        CItem* item = product->GetRootItem() ? product->GetRootItem()->Find(path) : nullptr;
        if (!item)
            ADD_FAILURE() << "no item " << path;
        return item;
    }

    // Optional, so that the definitions can be created after the base SetUp and dropped at a
    // chosen point in TearDown rather than with the fixture object.
    std::optional<DefinitionFolder> definitions;
    // Owns the rows made by MirtaRow and MakeFed for the length of one test.
    std::vector<std::unique_ptr<CProductType>> rows;
};

TEST_F(MirtaFamilyTest, EachVariantHoldsItsBuiltInCards)
{
    using Codes = std::vector<std::string>;
    // The expected codes stand in container order. Rows made with MirtaRow cover codes that have
    // no row of their own, and these are owned by the fixture, so the table can hold plain
    // pointers.
    const std::vector<std::pair<const CProductType*, Codes>> cases = {
        {ProductRoles::Mirta(), {"MT70", "IEC", "DC38", "DD39", "DK41", "AS49", "DO54"}},
        {ProductRoles::MirtaI(), {"MT70", "IEC", "DC38", "DD39", "DK41", "AI36", "DI53", "AS49", "DO54"}},
        {MirtaRow(ProductRoles::MirtaDot2), {"MT70", "IEC", "CT60", "DK61", "AS62", "DO63"}},
        {MirtaRow(ProductRoles::MirtaIDot2), {"MT70", "IEC", "CT60", "DK61", "AI36", "DI53", "AS62", "DO63"}},
        {MirtaRow(ProductRoles::MirtaIP), {"MT70", "IEC", "CT60", "DK61", "AI36", "DI53", "PH11", "AS62", "DO63"}},
        {ProductRoles::MirtaV3(), {"MT70", "IEC", "CT60", "DK61", "AI61", "DI59", "DI51", "AS62", "DO63"}},
        {ProductRoles::MirtaV5(), {"MT70", "IEC", "CT60", "DK61", "AI61", "DI59", "DI05", "DI66", "AS62", "DO68"}},
        {ProductRoles::MirtaV6(), {"MT70", "IEC", "CT60", "DK61", "AI61", "DI70", "DI05", "AT49", "DO68"}},
        {ProductRoles::Sorvek(), {"MT70", "IEC", "AI61", "DI59", "DI65", "DI05", "AS62", "DO63"}},
        {ProductRoles::SorvekV2(), {"MT70", "IEC", "AI61", "DI59", "DI66", "DI05", "AS62", "DO68"}},
        {ProductRoles::SorvekV3(), {"MT70", "IEC", "AI61", "DI70", "DI05", "AT49", "DO68"}},
        {ProductRoles::Vexa(), {"MT70", "IEC", "CK74", "DI75", "DI70", "AS76", "DI05"}},
    };
    for (const auto& [row, codes] : cases) {
        SCOPED_TRACE(row->GetCode());
        CProduct* product = Make(row);
        ASSERT_NE(product, nullptr);
        EXPECT_EQ(MirtaCardCodes(product), codes);
        // The analogue input card that the Mirta and the Sorvek share.
        if (product->HasCardOfType(CardRoles::Analogue96Mirta())) {
            EXPECT_EQ(CardRoles::Analogue96Mirta()->GetDescription(), "Analogue input card (96k int.)");
        }
        DestroySystem();
    }
}

TEST_F(MirtaFamilyTest, AChangeOfVariantReplacesEveryCard)
{
    CProduct* mirta = Make(ProductRoles::Mirta());
    ASSERT_NE(mirta, nullptr);
    // The two variants share only the codes MT70 and IEC, so the expected list can come out right
    // only if the old cards are taken away and the new set is added in order.
    mirta->SetType(ProductRoles::MirtaV6());
    EXPECT_EQ(MirtaCardCodes(mirta),
              (std::vector<std::string>{"MT70", "IEC", "CT60", "DK61", "AI61", "DI70", "DI05", "AT49", "DO68"}));
    EXPECT_EQ(mirta->GetProductType(), ProductRoles::MirtaV6());
    DestroySystem();

    CProduct* vexa = Make(ProductRoles::Vexa());
    ASSERT_NE(vexa, nullptr);
    CCardContainer* cards = vexa->GetCardContainer();
    // One card is taken out and the type is then set to the one the product already has. CK74 must
    // be back in third place, which shows that SetType rebuilds the cards even when the type does
    // not change.
    cards->RemoveCard(cards->FindCard(CardRoles::Clock74()), false);
    vexa->SetType(ProductRoles::Vexa());
    EXPECT_EQ(MirtaCardCodes(vexa), (std::vector<std::string>{"MT70", "IEC", "CK74", "DI75", "DI70", "AS76", "DI05"}));
}

TEST_F(MirtaFamilyTest, ACableOnTheDvdControllerCardRefusesFetchAndStore)
{
    const std::pair<const CProductType*, const char*> cases[] = {
        {ProductRoles::MirtaV5(), "Mirta"}, {ProductRoles::SorvekV3(), "Sorvek"}, {ProductRoles::Vexa(), "Vexa"}};
    for (const auto& [row, model] : cases) {
        SCOPED_TRACE(model);
        CProduct* product = Make(row);
        ASSERT_NE(product, nullptr);
        link.identity = Util::ProductID("9MR50");
        // This property on the reported identity is what brings about the refusal; the same
        // identity without it is accepted further down.
        link.identity.SetProperty("Micro", "1");
        const std::string expected = std::string("The serial cable is connected to the ") + model +
                                     " DC38 card. Please connect the serial cable to the MT70 card and retry.";
        // Both directions must be refused with the same message. It names the model but mentions
        // the DC38 card for all three products.
        for (const bool store : {false, true}) {
            try {
                store ? product->Store(50) : product->Fetch(50);
                // Reached only when the call returns normally. An exception of another type is not
                // caught here and fails the test by itself.
                ADD_FAILURE() << "not refused";
            } catch (const Util::Exception& error) {
                EXPECT_EQ(std::string(error.what()), expected);
            }
        }
        // A refused transfer must leave the product's identity alone, so the name reported by the
        // link must not have been taken over.
        EXPECT_NE(product->GetIdentity().GetModelName(), "9MR50");

        // A fresh identity carries no "Micro" property. The fetch now goes through and the product
        // takes on the reported model name.
        link.identity = Util::ProductID("9MR50");
        product->Fetch(50);
        EXPECT_EQ(product->GetIdentity().GetModelName(), "9MR50");
        DestroySystem();
    }
}

TEST_F(MirtaFamilyTest, KestraItemsFollowTheDigitalOutputCard)
{
    CProduct* mirta = Make(ProductRoles::MirtaV5());
    ASSERT_NE(mirta, nullptr);
    CItem* main = Item(mirta, "Setup\\Kestra (main)");
    CItem* aux = Item(mirta, "Setup\\Kestra (aux)");
    // The two fed products differ only in bit 0x10000 of their type flags, so that bit alone
    // accounts for the different values expected of the main and aux items.
    CProduct* fixed = MakeFed(0x12000, ConnectionKind::DigitalCoax);
    CProduct* generic = MakeFed(0x2000, ConnectionKind::DigitalCoax);
    Output(mirta, CardRoles::TwoDigital68(), 0)->Connect(fixed->GetConnections()[0], false);
    Output(mirta, CardRoles::TwoDigital68(), 1)->Connect(generic->GetConnections()[0], false);
    // Starts aux at 1, the opposite of the expected result, so the 0 read later must have been
    // written by ApplyDefaults. Main starts at 0 from the definition and is expected to become 1.
    aux->SetValue(1);

    mirta->ApplyDefaults(true, false);
    EXPECT_EQ(main->GetValue(), 1);
    EXPECT_FALSE(main->IsWritable());
    EXPECT_EQ(aux->GetValue(), 0);
    EXPECT_FALSE(aux->IsWritable());

    // Unlinked, the aux output leaves the item to the user, as it stands.
    Output(mirta, CardRoles::TwoDigital68(), 1)->Disconnect();
    // Defaults are applied again because the items are recalculated there. Aux becomes writable
    // and keeps the 0 from the previous round, while main stays locked, its output still being
    // linked.
    mirta->ApplyDefaults(true, false);
    EXPECT_TRUE(aux->IsWritable());
    EXPECT_EQ(aux->GetValue(), 0);
    EXPECT_FALSE(main->IsWritable());
}

TEST_F(MirtaFamilyTest, InternalItemsFollowTheKeysOwnInput)
{
    CProduct* mirta = Make(ProductRoles::MirtaI());
    ASSERT_NE(mirta, nullptr);
    // The product's own default audio input, used as the reference that a key's three input items
    // are compared with.
    const CConnectionType::InputInfo disc = mirta->GetDefaultInputInfo(ConnectionKind::AudioMask);
    // Keys 0 and 2 get identical input items, but only key 0 is put to use below. Their different
    // results show that matching items are not enough: the key must also have a source.
    for (const int key : {0, 2}) {
        Item(mirta, "Sources\\Key " + std::to_string(key) + "\\Audio input")->SetValue(disc.inputNumber);
        Item(mirta, "Sources\\Key " + std::to_string(key) + "\\Audio input card type")->SetValue(disc.cardId);
        Item(mirta, "Sources\\Key " + std::to_string(key) + "\\Audio input card number")->SetValue(disc.cardInstance);
    }
    UseKey(0, "CD", mirta);
    UseKey(1, "AUX");
    mirta->SetInput(1, ConnectionKind::AudioMask, Output(mirta, CardRoles::TwoDigital53(), 0));
    mirta->ApplyDefaults(true, false);
    EXPECT_EQ(Item(mirta, "Sources\\Key 0\\Internal")->GetValue(), 1) << "the disc";
    EXPECT_EQ(Item(mirta, "Sources\\Key 1\\Internal")->GetValue(), 0) << "a digital input";
    EXPECT_EQ(Item(mirta, "Sources\\Key 2\\Internal")->GetValue(), 0) << "a free key";
}

TEST_F(MirtaFamilyTest, AnalogueOutputFollowsWhatTheOutputsFeed)
{
    enum Feeds { Amplifier, Loudspeaker, OtherProduct };
    struct Link {
        bool digital;  // the card's digital outputs, else its analogue ones
        int output;
        Feeds feeds;
    };
    struct Case {
        const char* what;
        const CProductType* row;
        std::vector<Link> links;
        int expected;  // the item starts at 5: kept when no output decides
    };
    // An analogue output gives 1 for an amplifier or loudspeaker and 0 for another product. On the
    // Mirta a digital output into a loudspeaker gives 0, while one into an amplifier decides
    // nothing, so the 5 survives or a later output settles it. On the Vexa a digital output into
    // an amplifier does count and gives 1.
    const Case cases[] = {
        {"Mirta: analogue into an amplifier", ProductRoles::MirtaV5(), {{false, 0, Amplifier}}, 1},
        {"Mirta: analogue into another product", ProductRoles::MirtaV5(), {{false, 1, OtherProduct}}, 0},
        {"Mirta: digital into a loudspeaker", ProductRoles::MirtaV5(), {{true, 0, Loudspeaker}}, 0},
        {"Mirta: digital into an amplifier is passed over", ProductRoles::MirtaV5(), {{true, 0, Amplifier}}, 5},
        {"Mirta: the walk goes on past it",
         ProductRoles::MirtaV5(),
         {{true, 0, Amplifier}, {true, 1, Loudspeaker}},
         0},
        {"Sorvek: analogue into a loudspeaker", ProductRoles::SorvekV3(), {{false, 0, Loudspeaker}}, 1},
        {"Vexa: analogue into another product", ProductRoles::Vexa(), {{false, 0, OtherProduct}}, 0},
        {"Vexa: digital into an amplifier", ProductRoles::Vexa(), {{true, 0, Amplifier}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CProduct* product = Make(c.row);
        ASSERT_NE(product, nullptr);
        // The Vexa has no digital output card: a digital output of its own.
        CConnection* vexaDigital =
            product->IsVexa() ? product->AddConnection(ConnectionKind::DigitalCoax, ConnectorFlag::Output) : nullptr;
        for (const Link& link : c.links) {
            const std::uint32_t typeFlags = link.feeds == Amplifier ? 0x1000000 : link.feeds == Loudspeaker ? 0x4000 : 0x2000;
            // The fed product's input is of the same kind as the output it will be connected to.
            CProduct* fed = MakeFed(typeFlags, link.digital ? ConnectionKind::DigitalCoax : ConnectionKind::Analogue);
            const CCardType* card = product->IsVexa() ? CardRoles::Single76()
                                    : link.digital    ? CardRoles::TwoDigital68()
                                    : product->IsSorvek() ? CardRoles::Single49b()
                                                          : CardRoles::Single62();
            // For a digital link on the Vexa the connection added above is used and the card
            // chosen before it is ignored.
            CConnection* output = vexaDigital && link.digital ? vexaDigital : Output(product, card, link.output);
            output->Connect(fed->GetConnections()[0], false);
        }
        CItem* analogue = Item(product, "Setup\\Analogue output");
        // 5 is neither of the values the rule can write, so an item left untouched can be told
        // from one set to 0 or 1.
        analogue->SetValue(5);
        // Starts the item in the opposite state to the one expected afterwards. With 1 expected it
        // begins visible and must end hidden, so the Vexa check below passes only if ApplyDefaults
        // really updates the menus.
        Item(product, "Setup\\Gain offset")->SetVisible(c.expected == 1);
        product->ApplyDefaults(true, false);
        EXPECT_EQ(analogue->GetValue(), c.expected);
        if (product->IsVexa()) {
            EXPECT_EQ(Item(product, "Setup\\Gain offset")->IsVisible(), c.expected == 0) << "the tone menus follow";
        }
        DestroySystem();
    }
}

TEST_F(MirtaFamilyTest, SetupAndToneMenusFollowTheAnalogueOutput)
{
    // Each case's shown list is matched to these names by position, so both need the same length
    // and order.
    const std::vector<std::string> menus = {"Bass", "Treble", "Axis", "Start volume", "Relay mute", "Input gain menu",
                                            "Tessaro diagnostics"};
    struct Case {
        const char* what;
        const CProductType* row;
        bool analogueOutput;
        std::vector<bool> shown;  // of the menus above
    };
    // Controllers on the Tessaro link, with no loudspeakers placed.
    const Case cases[] = {
        {"analogue output off", ProductRoles::MirtaV5(), false, {true, true, true, true, true, true, true}},
        {"analogue output on", ProductRoles::MirtaV5(), true, {false, false, true, true, false, true, true}},
        {"the firmware-6 Mirta keeps its tone", ProductRoles::MirtaV6(), true, {true, true, true, true, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CProduct* controller = Make(c.row);
        ASSERT_TRUE(controller && controller->IsController());
        // Calls the menu update directly with the state wanted, so no outputs need linking and the
        // "Analogue output" item plays no part.
        controller->UpdateSetupMenus(c.analogueOutput);
        for (std::size_t i = 0; i < menus.size(); ++i)
            EXPECT_EQ(Item(controller, "Setup\\" + menus[i])->IsVisible(), c.shown[i]) << menus[i];
        // Writability and visibility are checked apart: the lock follows the analogue output,
        // while the item stays hidden in all three cases because no loudspeaker is placed.
        CItem* eba = Item(controller, "Setup\\EBA");
        EXPECT_EQ(eba->IsWritable(), !c.analogueOutput) << "hidden and locked with the analogue output on";
        EXPECT_FALSE(eba->IsVisible()) << "no Front left loudspeaker on the Tessaro link";
        DestroySystem();
    }

    CProduct* vexa = Make(ProductRoles::Vexa());
    ASSERT_NE(vexa, nullptr);
    // Both states are applied to the same product, so an item that ignored the call would fail in
    // one of the two rounds. The gain offset items move opposite to the tone items.
    for (const bool on : {true, false}) {
        vexa->UpdateToneMenus(on);
        for (const char* name : {"Bass", "Treble", "Balance", "Start volume"})
            EXPECT_EQ(Item(vexa, std::string("Setup\\") + name)->IsVisible(), on) << name;
        for (const char* name : {"Gain offset menu", "Gain offset"})
            EXPECT_EQ(Item(vexa, std::string("Setup\\") + name)->IsVisible(), !on) << name;
    }
}

}  // namespace
