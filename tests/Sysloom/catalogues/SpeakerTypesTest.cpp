#include "CatalogueTestSupport.h"

#include "model/system/Connection.h"
#include "model/system/SpeakerType.h"

#include <map>

namespace {

using SpeakerTypesTest = CataloguesTest;

std::string Shorthand(const CSpeakerType* row)
{
    std::string text;
    for (const CConnection* c : row->GetConnections())
        text += (text.empty() ? "" : " ") + c->GetName() + (c->IsInput() ? "<" : ">");
    return text;
}

TEST_F(SpeakerTypesTest, GenericRowsAndTerminator)
{
    struct Generic {
        int position;
        const char* code;
        std::uint32_t flags;
        const char* connectors;
        const char* longName;
    };
    const Generic generics[] = {
        {37, "Analogue [active]", 0x4012, "A<AUTO>< X<AUTO><", "Generic active analogue loudspeaker"},
        {38, "Analogue [passive]", 0x4112, "P<AUTO><", "Generic passive analogue loudspeaker"},
        {46, "Subwoofer", 0x4011, "A<AUTO>< X<AUTO><", "Generic active analogue subwoofer"},
    };
    const auto table = SpeakerTypes();
    ASSERT_EQ(table.size(), 62u);
    for (const Generic& g : generics) {
        const CSpeakerType* row = table[g.position];
        EXPECT_STREQ(row->GetCode(), g.code);
        EXPECT_EQ(row->GetFlags(), g.flags);
        EXPECT_EQ(row->GetFlags2(), 0u);
        EXPECT_EQ(Shorthand(row), g.connectors);
        EXPECT_EQ(row->GetLongName(), g.longName);
        EXPECT_EQ(CSpeakerType::Find(g.code), row);
    }
    const CSpeakerType* terminator = table.back();
    EXPECT_STREQ(terminator->GetCode(), "");
    EXPECT_EQ(terminator->GetFlags(), 0x4000u);
    EXPECT_EQ(terminator->GetConnections().GetCount(), 0);
    int walked = 0;
    while (table[walked]->GetFlags() != 0x4000)
        ++walked;
    EXPECT_EQ(walked, 61);
}

TEST_F(SpeakerTypesTest, EveryRowIsALoudspeakerWithSpeakerLevelInputs)
{
    std::map<int, int> setSizes;
    for (const CSpeakerType* row : SpeakerTypes()) {
        EXPECT_STREQ(row->GetShortCode(), "Spkr");
        EXPECT_EQ(row->GetSourceSlot(), 12);
        EXPECT_EQ(row->GetCommsType(), 0);
        EXPECT_EQ(row->GetFileName(), "");
        EXPECT_TRUE(row->HasFlag(0x4000));
        for (const CConnection* c : row->GetConnections()) {
            EXPECT_NE(c->IsInput(), c->IsOutput());
            EXPECT_EQ(c->HasFlags(0x800000), c->IsInput()) << row->GetCode() << ' ' << c->GetName();
        }
        ++setSizes[row->GetConnections().GetCount()];
    }
    EXPECT_EQ(setSizes, (std::map<int, int>{{0, 1}, {1, 9}, {2, 19}, {3, 2}, {4, 21}, {6, 10}}));
}

TEST_F(SpeakerTypesTest, VariantRowsAreFoundOnlyWithTheVariantFlag)
{
    int variants = 0;
    for (const CSpeakerType* row : SpeakerTypes()) {
        if (!row->IsVariant())
            continue;
        ++variants;
        const CSpeakerType* plain = CSpeakerType::Find(row->GetCode(), false);
        ASSERT_NE(plain, nullptr);
        EXPECT_NE(plain, row);
        EXPECT_EQ(plain->GetFlags2() & 0x800000, 0x800000u);
        EXPECT_EQ(CSpeakerType::Find(row->GetCode(), true), row);
        EXPECT_EQ(row->GetConnections().GetCount(), 4) << "the digital set alone";
        EXPECT_EQ(plain->GetConnections().GetCount(), 6);
    }
    EXPECT_EQ(variants, 5);
}

TEST_F(SpeakerTypesTest, DesignatedRows)
{
    const auto table = SpeakerTypes();
    const std::string subwooferCode = table[7]->GetCode();
    EXPECT_EQ(subwooferCode.size(), 3u);
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(std::string(table[i]->GetCode()).rfind(subwooferCode, 0) == 0, i == 7 || i == 8) << i;
    EXPECT_EQ(table[7]->GetLongName(), "Digital Subwoofer");
    EXPECT_EQ(table[8]->GetLongName(), "In-Wall Digital Subwoofer");
    EXPECT_TRUE(table[47]->IsSubwoofer() && table[47]->IsDSP());
    EXPECT_TRUE(table[27]->HasFlag(0x80) || table[28]->HasFlag(0x80));
    EXPECT_EQ(table[28]->GetFlags2(), 0x200000u);
    EXPECT_EQ(table[21]->GetFlags(), 0x142AAu);
    EXPECT_EQ(CSpeakerType::Find("Veltra"), table[20]);
    for (int row : {53, 54, 55})
        EXPECT_EQ(table[row]->GetCode()[0], 'A') << row;
    for (int row : {56, 57, 58, 59})
        EXPECT_EQ(table[row]->GetCode()[0], 'P') << row;
    const std::string yorrin = table[60]->GetCode();
    EXPECT_TRUE(table[60]->IsSubwoofer() && table[60]->HasFlag100());
    int sameName = 0;
    for (const CSpeakerType* row : table)
        sameName += yorrin == row->GetCode() ? 1 : 0;
    EXPECT_EQ(sameName, 1);
}

}  // namespace
