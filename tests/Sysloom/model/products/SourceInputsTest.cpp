/*
 * Checks the way from a key's input item to a connector of the controller and back: GetInputSpec
 * turns the stored number into a description, the Find calls turn that into a connection, and
 * SetInput writes a connection's number into the item.
 */
#include "SourceFixture.h"

#include "model/items/IntegerItem.h"
#include "model/system/Connection.h"

namespace {

CConnection* AddInput(CProduct* product, std::uint32_t kind, int number)
{
    auto* connection = new CConnection(CConnectionType(kind, ConnectorFlag::Input, "", number, -1, ""));
    connection->SetName(Util::String::Format("In %d", number));
    connection->SetProduct(product);
    product->GetConnections().push_back(connection);
    return connection;
}

}  // namespace

TEST_F(SourcesTest, SourceInputsNameTheControllersConnectors)
{
    // This connector shares number 5 with the next one and comes first in the list, so a search by
    // number alone would return the wrong one.
    AddInput(controller, ConnectionKind::Composite, 5);
    CConnection* second = AddInput(controller, ConnectionKind::Analogue, 5);
    CConnection* third = AddInput(controller, ConnectionKind::Analogue, 6);
    CIntegerItem* input = KeyItem(controller, 2, "input")->AsInteger();
    ASSERT_NE(input, nullptr);

    input->SetValue(5);
    const CConnectionType::InputInfo spec = controller->GetInputSpec(2, ConnectionKind::AudioMask);
    EXPECT_EQ(spec.inputNumber, 5);
    EXPECT_EQ(spec.kind, ConnectionKind::AudioMask);
    EXPECT_FALSE(spec.group);
    EXPECT_EQ(spec.name, "In 5");
    EXPECT_EQ(controller->FindInputConnection(2, ConnectionKind::AudioMask), second) << "the kind must meet";

    // No connector has number 9, so the description comes back marked as a group, without a name,
    // and no connection is found.
    input->SetValue(9);
    const CConnectionType::InputInfo missing = controller->GetInputSpec(2, ConnectionKind::AudioMask);
    EXPECT_TRUE(missing.group) << "tried as a group last";
    EXPECT_EQ(missing.name, "");
    EXPECT_EQ(controller->FindInputConnection(2, ConnectionKind::AudioMask), nullptr);

    // Without a source key there is no item to read, and the number is -1.
    const CConnectionType::InputInfo none = controller->GetInputSpec(kNoSourceKey, ConnectionKind::AudioMask);
    EXPECT_EQ(none.inputNumber, -1);
    EXPECT_EQ(none.kind, 1u);

    // The item takes the connector's number, here 6, which the last expectation reads back to the
    // same connector.
    controller->SetInput(2, ConnectionKind::AudioMask, third);
    EXPECT_EQ(input->GetValue(), 6);
    controller->SetInput(2, ConnectionKind::AudioMask, nullptr);
    EXPECT_EQ(input->GetValue(), 6) << "an item without an undefined value keeps its input";
    EXPECT_EQ(controller->FindConnectionForInput(controller->GetInputSpec(2, ConnectionKind::AudioMask)), third);
}
