/*
 * Compares the generic amplifier rows, the user source row and the terminator with values written
 * out here. kAmplifiers holds the expected amplifiers, which the first test matches by position
 * with the built table, passing the connectors of each row to ExpectConnectors. The last test
 * looks the amplifiers up by code and shows which loose spellings reach them. CataloguesTest
 * builds the tables before the tests run.
 */
#include "CatalogueTestSupport.h"

#include "model/system/Connection.h"

namespace {

struct Connector {
    std::uint32_t kind;
    std::uint64_t flags;
    const char* name;
};

// Connectors are listed in the order the row holds them, as they are compared index by index.
struct AmplifierRow {
    const char* code;
    const char* shortCode;
    std::uint32_t flags;
    std::uint32_t flags2;
    const char* longName;
    std::vector<Connector> connectors;
};

// The order must be that of GenericAmplifierTypes. The connector flags follow a pattern: a name
// with a single output adds 0x800000 to the flags of a pair, so A1-2 has 0x1400000 and A3 has
// 0x1C00000. The P connectors share 0x2000000 and add a bit that moves up by one per pair:
// 0x4000000 for P1-2, 0x8000000 for P3-4, 0x10000000 for P5-6. P7 has 0x2000000, 0x20000000 and
// 0x800000, together 0x22800000.
const AmplifierRow kAmplifiers[] = {
    {"Monoblock Amplifier", "Mono", 0x01008000, 0, "Generic monoblock amplifier",
     {{0x1, 0x1C00000, "A<AUTO>"}, {0x800, 0x6800000, "P<AUTO>"}}},
    {"Stereo Amplifier", "stAmp", 0x01000000, 0, "Generic stereo amplifier",
     {{0x1, 0x1400000, "A1-2"}, {0x800, 0x6000000, "P1-2"}}},
    {"3-channel Amplifier", "3cAmp", 0x21000000, 0, "Generic multichannel 3-output amplifier",
     {{0x1, 0x1400000, "A1-2"}, {0x1, 0x1C00000, "A3"}, {0x800, 0x6000000, "P1-2"}, {0x800, 0xA800000, "P3"}}},
    {"5-channel Amplifier", "5cAmp", 0x21000000, 0, "Generic multichannel 5-output amplifier",
     {{0x1, 0x1400000, "A1-2"},
      {0x1, 0x1400000, "A3-4"},
      {0x1, 0x1C00000, "A5"},
      {0x800, 0x6000000, "P1-2"},
      {0x800, 0xA000000, "P3-4"},
      {0x800, 0x12800000, "P5"}}},
    {"6-channel Amplifier", "6cAmp", 0x21000000, 0, "Generic multichannel 6-output amplifier",
     {{0x1, 0x1400000, "A1-2"},
      {0x1, 0x1400000, "A3-4"},
      {0x1, 0x1400000, "A5-6"},
      {0x800, 0x6000000, "P1-2"},
      {0x800, 0xA000000, "P3-4"},
      {0x800, 0x12000000, "P5-6"}}},
    {"7-channel Amplifier", "7cAmp", 0x21000000, 0, "Generic multichannel 7-output amplifier",
     {{0x1, 0x1400000, "A1-2"},
      {0x1, 0x1400000, "A3-4"},
      {0x1, 0x1400000, "A5-6"},
      {0x1, 0x1C00000, "A7"},
      {0x800, 0x6000000, "P1-2"},
      {0x800, 0xA000000, "P3-4"},
      {0x800, 0x12000000, "P5-6"},
      {0x800, 0x22800000, "P7"}}},
    {"Integrated Amplifier", "2IAmp", 0x01040000, 0x04, "Generic integrated stereo amplifier",
     {{0x1, 0x1400000, "A1-2"}, {0x800, 0x6000000, "P1-2"}}},
};

void ExpectConnectors(const CProductType* row, const std::vector<Connector>& expected)
{
    const CConnections& connectors = row->GetConnections();
    // The assertion guards the indexing below. When it fails it leaves this helper alone, and the
    // caller goes on with its next row.
    ASSERT_EQ(connectors.GetCount(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const CConnection* c = connectors[i];
        EXPECT_EQ(c->GetKind(), expected[i].kind);
        EXPECT_EQ(c->GetType().GetFlags(), expected[i].flags);
        EXPECT_EQ(c->GetName(), expected[i].name);
        EXPECT_EQ(c->GetConnectorNumber(), -1);
        EXPECT_EQ(c->GetType().GetGroupNumber(), -1);
        EXPECT_EQ(c->GetType().GetGroupLabel(), "");
        // A catalogue connector describes a type of product, so it belongs to no product and has
        // no connection.
        EXPECT_EQ(c->GetProduct(), nullptr);
        EXPECT_FALSE(c->IsConnected());
    }
}

using GivenProductRowsTest = CataloguesTest;

TEST_F(GivenProductRowsTest, GenericAmplifiersFieldByField)
{
    const auto table = GenericAmplifierTypes();
    // kAmplifiers is indexed with the table's positions, so a longer table must stop the test
    // here.
    ASSERT_EQ(table.size(), std::size(kAmplifiers));
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(kAmplifiers[i].code);
        const CProductType* row = table[i];
        EXPECT_STREQ(row->GetCode(), kAmplifiers[i].code);
        EXPECT_STREQ(row->GetShortCode(), kAmplifiers[i].shortCode);
        EXPECT_EQ(row->GetFlags(), kAmplifiers[i].flags);
        EXPECT_EQ(row->GetFlags2(), kAmplifiers[i].flags2);
        EXPECT_EQ(row->GetLongName(), kAmplifiers[i].longName);
        EXPECT_EQ(row->GetSourceSlot(), 12);
        EXPECT_EQ(row->GetFileName(), "");
        EXPECT_EQ(row->GetCommsType(), 0);
        ExpectConnectors(row, kAmplifiers[i].connectors);
    }
}

TEST_F(GivenProductRowsTest, UserSourceAndTerminatorRows)
{
    const auto table = ProductTypes();
    const CProductType* user = CProductType::Find("Other...");
    ASSERT_NE(user, nullptr);
    EXPECT_STREQ(user->GetCode(), "Other...");
    EXPECT_STREQ(user->GetShortCode(), "User");
    EXPECT_EQ(user->GetFlags(), 0x2000u);
    EXPECT_EQ(user->GetFlags2(), 0u);
    EXPECT_EQ(user->GetConnections().GetCount(), 0);
    EXPECT_EQ(user->GetSourceSlot(), 12);
    EXPECT_EQ(user->GetLongName(), "Non-Orvane source");
    EXPECT_EQ(user->GetFileName(), "");
    EXPECT_EQ(user->GetCommsType(), 0);
    EXPECT_EQ(CProductType::GetDefault(), user);

    // The last row of the table: zero flags mark it, while its source slot is 12, as in the user
    // row.
    const CProductType* terminator = table.back();
    EXPECT_STREQ(terminator->GetCode(), "");
    EXPECT_STREQ(terminator->GetShortCode(), "");
    EXPECT_EQ(terminator->GetFlags(), 0u);
    EXPECT_EQ(terminator->GetFlags2(), 0u);
    EXPECT_EQ(terminator->GetConnections().GetCount(), 0);
    EXPECT_EQ(terminator->GetSourceSlot(), 12);
    EXPECT_EQ(terminator->GetLongName(), "");
    EXPECT_EQ(terminator->GetFileName(), "");
    EXPECT_EQ(terminator->GetCommsType(), 0);
}

TEST_F(GivenProductRowsTest, GenericAmplifiersAreFoundAfterTheProductRowsByLooseCode)
{
    // Position 1 is the stereo row, as in kAmplifiers.
    const CProductType* stereo = GenericAmplifierTypes()[1];
    EXPECT_EQ(CProductType::Find("Stereo Amplifier"), stereo);
    EXPECT_EQ(CProductType::Find("stereo-Amp"), stereo);
    EXPECT_EQ(CProductType::Find("stereo-amp"), nullptr) << "only \"Amp\" in that case is extended";
    EXPECT_EQ(CProductType::Find("StereoAmp"), stereo);
    // Product rows, in contrast, are found by their short codes as well.
    EXPECT_EQ(CProductType::Find("stAmp"), nullptr) << "generic short codes are not searched";
    EXPECT_TRUE(CProductType::Exists("7-channel Amplifier"));
    EXPECT_TRUE(stereo->Is("Stereo Amplifier"));
    EXPECT_FALSE(stereo->Is("Monoblock Amplifier"));
}

}  // namespace
