/*
 * Checks how the cards fitted in a product are mirrored in its items: the card folders, the
 * presence flags and the inputs of the source keys. Each fixture writes a small product definition
 * with just the items needed, makes cards through the container and compares item values found by
 * path. Data runs both ways, since setting an input fills the items and looking one up starts from
 * them. The definition has to be in place before the product is made.
 */
#include "ProductTestSupport.h"

#include "catalogues/Roles.h"
#include "model/CardProducts.h"
#include "model/ModelTest.h"
#include "model/items/FolderItem.h"
#include "model/items/IntegerItem.h"
#include "model/system/Card.h"
#include "model/system/Connection.h"
#include "model/system/InteractiveConnection.h"

#include <optional>

using namespace CardRoles;

namespace {

// Name and value go into the XML as they stand, so they must not hold characters with a meaning
// there, such as & or <.
std::string ByteAt(const std::string& name, int byte, const std::string& value = "")
{
    return "<item name=\"" + name + "\" type=\"Byte\"><address byte=\"" + std::to_string(byte) +
           "\" bit=\"0\" length=\"8\"/>" + value + "</item>";
}

std::string CardFolder(int n)
{
    // Card 1 has its flag in byte 20, its type in 21 and its address in 22. Card 3 ends at byte
    // 30, well below the presence items from 40 on.
    const int byte = 16 + 4 * n;
    return "<node name=\"Card " + std::to_string(n) + "\" optional=\"true\" type=\"Yes/No\">Yes<address byte=\"" +
           std::to_string(byte) + "\" bit=\"0\" length=\"1\"/>" + ByteAt("Type", byte + 1) +
           ByteAt("Address", byte + 2) + "</node>";
}

// A Mirta with three card folders, presence items and one source key.
std::string CardDefinition()
{
    // The presence items start out opposite to what the saved defaults should give: 1 for the two
    // that must fall to 0, and no value for the one that must rise to 1.
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<product>\n"
           "  <xinclude href=\"Common.ovl\" once=\"true\"/>\n"
           "  <node name=\"Mirta\">\n"
           "    <node name=\"Setup\"><node name=\"Cards\">" +
           CardFolder(1) + CardFolder(2) + CardFolder(3) + "</node>" + ByteAt("RC52Present", 40, "1") +
           ByteAt("TP29present", 41) + ByteAt("DI51present", 42, "1") +
           "</node>\n"
           "    <node name=\"System\"/>\n"
           "    <node name=\"Sources\"><node name=\"Key\">" +
           ByteAt("Audio input", 512) + ByteAt("Audio input card type", 513) +
           ByteAt("Audio input card number", 514) + ByteAt("Video input", 515) + ByteAt("RZ40 input", 516) +
           "</node></node>\n"
           "  </node>\n</product>\n";
}

class ProductCardsTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // Built here and not with the fixture, so that the base setup has run first; the product
        // made next takes its items from it.
        definitions.emplace(std::map<std::string, std::string>{{"Mirta.ovl", CardDefinition()}});
        product = Make(ProductRoles::MirtaV5());
        // A fatal failure during setup keeps the test body from running, so the tests can use both
        // pointers unchecked.
        ASSERT_NE(product, nullptr);
        cards = CardsOf(product);
        ASSERT_NE(cards, nullptr);
    }
    // Paths start below the root item and are split by backslashes. A wrong path is recorded as a
    // failure with its text, and the caller gets null.
    CItem* Item(const std::string& path) const
    {
        CItem* item = product->GetRootItem() ? product->GetRootItem()->Find(path) : nullptr;
        if (!item)
            ADD_FAILURE() << "no item " << path;
        return item;
    }
    // A missing item gives -1, which no byte item can hold, so it cannot pass for a real value.
    int Value(const std::string& path) const { return Item(path) ? Item(path)->GetValue() : -1; }
    // Asks the Type item inside the folder, since an absent card shows in what its folder
    // contains.
    bool Present(int n) const
    {
        CItem* type = Item("Setup\\Cards\\Card " + std::to_string(n) + "\\Type");
        return type && type->IsPresent();
    }

    CardMakers makers;
    std::optional<DefinitionFolder> definitions;
    CProduct* product = nullptr;
    CCardContainer* cards = nullptr;
};

}  // namespace

TEST_F(ProductCardsTest, SavedDefaultsListTheCardsWithNumbersIdZeroFirst)
{
    // Added first, yet it lands in the second folder, because the card with type 0 is put ahead of
    // it.
    ASSERT_TRUE(cards->AddCard(Digital5(), 1));
    // This card takes no folder: after the two removals below it is still fitted next to the
    // digital card, and just one folder is present.
    ASSERT_TRUE(cards->AddCard(Decrypting(), 0));
    ASSERT_TRUE(cards->AddCard(MultiAnalogue0(), 0));
    ASSERT_TRUE(cards->AddCard(Tape(), 0));
    // The first argument tells saving from loading; with true the folders and presence items are
    // written from the cards.
    product->ApplyDefaults(true, false);
    EXPECT_TRUE(Present(1));
    EXPECT_EQ(Value("Setup\\Cards\\Card 1\\Type"), 0);
    EXPECT_EQ(Value("Setup\\Cards\\Card 1\\Address"), 0);
    EXPECT_TRUE(Present(2));
    EXPECT_EQ(Value("Setup\\Cards\\Card 2\\Type"), 5);
    EXPECT_EQ(Value("Setup\\Cards\\Card 2\\Address"), 1);
    EXPECT_TRUE(Present(3));
    EXPECT_EQ(Value("Setup\\Cards\\Card 3\\Type"), 29);
    // Presence by role, with the lower-case items too.
    EXPECT_EQ(Value("Setup\\RC52Present"), 0);
    EXPECT_EQ(Value("Setup\\TP29present"), 1);
    EXPECT_EQ(Value("Setup\\DI51present"), 0);

    // Fewer cards leave the remaining folders absent; loading writes nothing.
    cards->RemoveCard(cards->FindCard(Tape()), false);
    cards->RemoveCard(cards->FindCard(MultiAnalogue0()), false);
    product->ApplyDefaults(false, false);
    // Two cards are left, but the third folder still stands from the earlier save.
    EXPECT_TRUE(Present(3));
    product->ApplyDefaults(true, false);
    EXPECT_TRUE(Present(1));
    // The digital card moves up from the second folder to the first, with no gap left for the
    // removed one.
    EXPECT_EQ(Value("Setup\\Cards\\Card 1\\Type"), 5);
    EXPECT_FALSE(Present(2));
    EXPECT_FALSE(Present(3));
    EXPECT_EQ(Value("Setup\\TP29present"), 0);
}

TEST_F(ProductCardsTest, SourceInputsOnCardsKeepTheCardInTheirItems)
{
    CCard* card = nullptr;
    // The second argument is the card's number within its type, and the third hands back the card
    // made.
    ASSERT_TRUE(cards->AddCard(Digital5(), 2, &card));
    const CConnection* input = card->GetConnections()[1];
    // One call fills three items: the connector number, the card type 5 and the card number 2.
    product->SetInput(0, ConnectionKind::AudioMask, input);
    EXPECT_EQ(Value("Sources\\Key\\Audio input"), input->GetConnectorNumber());
    EXPECT_EQ(Value("Sources\\Key\\Audio input card type"), 5);
    EXPECT_EQ(Value("Sources\\Key\\Audio input card number"), 2);

    // Now the way back: the description of the input is put together from the items just written,
    // and the connection is then found from it.
    const CConnectionType::InputInfo spec = product->GetInputSpec(0, ConnectionKind::AudioMask);
    EXPECT_EQ(spec.inputNumber, input->GetConnectorNumber());
    EXPECT_EQ(spec.cardId, 5);
    EXPECT_EQ(spec.cardInstance, 2);
    EXPECT_EQ(product->FindInputConnection(0, ConnectionKind::AudioMask), input);

    // The same input on a second card of the type is told apart by its number.
    CCard* other = nullptr;
    ASSERT_TRUE(cards->AddCard(Digital5(), 0, &other));
    // Both cards have the same connectors and the same type 5, so the stored number 2 alone keeps
    // the lookup on the first card.
    EXPECT_EQ(product->FindInputConnection(0, ConnectionKind::AudioMask), input);
    product->SetInput(0, ConnectionKind::AudioMask, other->GetConnections()[1]);
    EXPECT_EQ(Value("Sources\\Key\\Audio input card number"), 0);
    EXPECT_EQ(product->FindInputConnection(0, ConnectionKind::AudioMask), other->GetConnections()[1]);
}

TEST_F(ProductCardsTest, DefaultInputsWriteTheirCard)
{
    const CConnectionType::InputInfo byDefault = product->GetDefaultInputInfo(ConnectionKind::AudioMask);
    // The default must lie on a card, or the check of the card items below would mean little.
    ASSERT_GE(byDefault.cardId, 0);
    // Stale values that the defaults have to overwrite; left in place, they would send the lookup
    // to another card.
    Item("Sources\\Key\\Audio input card type")->SetValue(9);
    Item("Sources\\Key\\Audio input card number")->SetValue(9);
    UseKey(0, "CD", product);
    product->ApplySourceInputDefaults(product->GetSourcesItem());
    EXPECT_EQ(Value("Sources\\Key\\Audio input"), byDefault.inputNumber);
    EXPECT_EQ(Value("Sources\\Key\\Audio input card type"), byDefault.cardId);
    EXPECT_EQ(Value("Sources\\Key\\Audio input card number"), byDefault.cardInstance);
}

TEST_F(ProductCardsTest, TheVideoInputCardTakesTheVideoInputItem)
{
    const std::uint32_t video = ConnectionKind::VideoMask;
    // With no video card fitted, this item decides, and its 3 comes back as the input number.
    Item("Sources\\Key\\Video input")->SetValue(3);
    EXPECT_EQ(product->GetInputLabel(0, video)->GetName(), "Video input");
    EXPECT_EQ(product->GetInputSpec(0, video).inputNumber, 3);

    CCard* card = nullptr;
    ASSERT_TRUE(cards->AddCard(VideoInput(), 0, &card));
    // Fitting the card moves the key over to another item, so the 3 stored above no longer has a
    // say.
    EXPECT_EQ(product->GetInputLabel(0, video)->GetName(), "RZ40 input");
    // 0 is the product's own input.
    CConnectionType::InputInfo spec = product->GetInputSpec(0, video);
    EXPECT_TRUE(spec.internal);
    // The card is named even for the internal input, so the internal flag and not the card id
    // tells the two apart.
    EXPECT_EQ(spec.cardId, card->GetCardId());
    EXPECT_EQ(spec.inputNumber, 0);
    // Any other number names the card's input.
    const CConnection* input = card->GetConnections()[2];
    // The item holds the connector's number, not its index 2 in the card's list.
    Item("Sources\\Key\\RZ40 input")->SetValue(input->GetConnectorNumber());
    spec = product->GetInputSpec(0, video);
    EXPECT_FALSE(spec.internal);
    EXPECT_EQ(spec.inputNumber, input->GetConnectorNumber());
    EXPECT_EQ(spec.name, input->GetName());
}

TEST_F(ProductCardsTest, FullNamesOfCardConnectorsBeginWithTheCard)
{
    CCard* card = nullptr;
    ASSERT_TRUE(cards->AddCard(Digital5(), 2, &card));
    const CConnection* input = card->GetConnections()[0];
    // The number shown counts from one: card number 2 reads as #3.
    EXPECT_EQ(input->GetFullName(), "DI05#3:" + input->GetName());
    // The long form puts the product's description in front and the short form in brackets.
    EXPECT_EQ(input->GetFullName(true), product->GetDescription() + "[DI05#3:" + input->GetName() + "]");
}

namespace {

// A Hovan controller whose first source key keeps one input with its card items.
class HovanCardInputsTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // The card number and card type sit in the opposite order to the Mirta definition, at
        // bytes 513 and 514. The code finds them by name, so the order does not matter.
        definitions.emplace(std::map<std::string, std::string>{
            {"Hovan.ovl", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<product>\n"
                          "  <xinclude href=\"Common.ovl\" once=\"true\"/>\n"
                          "  <node name=\"Hovan\"><node name=\"Setup\"/><node name=\"System\"/>"
                          "<node name=\"Sources\"><node name=\"Key\">" +
                              ByteAt("Audio input", 512) + ByteAt("Audio input card number", 513) +
                              ByteAt("Audio input card type", 514) + "</node></node></node>\n</product>\n"}});
    }

    CardMakers makers;
    std::optional<DefinitionFolder> definitions;
};

}  // namespace

TEST_F(HovanCardInputsTest, UnlinkingTheControllersCardInputClearsTheKeysCardItems)
{
    CProduct* hovan = Make(ProductRoles::Hovan());
    ASSERT_NE(hovan, nullptr);
    // Confirms that the product is the kind this test is about before anything is linked to it.
    ASSERT_TRUE(hovan->IsController() && hovan->IsHovanFamily());
    CCard* card = nullptr;
    ASSERT_TRUE(CardsOf(hovan)->AddCard(HovanAnalogueIn(), 0, &card));
    CConnection* input = card->GetConnections()[2];
    // A single analogue output, so the front connection taken below is the one to link.
    const CConnectionType player[] = {CConnectionType(ConnectionKind::Analogue, ConnectorFlag::Output, "<AUTO>", -1, -1, "")};
    const CProductType row("TESTCD", nullptr, 0x2000, 0u, player, 1, 12, "TESTCD", WinUtil::CFileName(), 0);
    CProduct* source = Make(&row);
    ASSERT_NE(source, nullptr);
    UseKey(0, "CD", source);
    CConnection* output = source->GetConnections().front();
    output->Connect(input, false);
    ASSERT_TRUE(input->IsConnected());
    CItem* folder = hovan->GetSourceFolder(0);
    ASSERT_NE(folder, nullptr);
    // The link was made directly and not through SetInput, so the key's items are filled by hand
    // to name the same input.
    folder->Find("Audio input")->SetValue(input->GetConnectorNumber());
    folder->Find("Audio input card number")->SetValue(0);
    folder->Find("Audio input card type")->SetValue(card->GetCardId());

    // Works from the input alone: the link is cut, and the key folder that names this input has
    // its card type set from the card's id back to 0.
    ValidateSourceInputs(input);
    EXPECT_FALSE(input->IsConnected());
    EXPECT_EQ(folder->Find("Audio input card type")->GetValue(), 0);
    EXPECT_EQ(folder->Find("Audio input card number")->GetValue(), 0);
    DestroySystem();  // before the row goes
}
