/*
 * Checks the loudspeaker catalogue by rules that its rows must keep, and spells out just a few
 * rows in full. Some tests walk the whole table and test flags, connectors and variants, while the
 * last one checks the rows that SpeakerRoles hands out for particular purposes. Rows are compared
 * by address, so a lookup, a role and a table position must all lead to the same object. Counts
 * such as 62 rows and 5 variants are fixed here and have to follow any change to the catalogue.
 */
#include "CatalogueTestSupport.h"

#include "catalogues/Roles.h"
#include "model/system/Connection.h"
#include "model/system/SpeakerType.h"

#include <map>

namespace {

using SpeakerTypesTest = CataloguesTest;

// Joins the connector names in list order and closes each with "<" for an input or ">" otherwise,
// so the generic passive row gives "P<AUTO><".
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
    // The constructor adds 0x4000 to the flags of every loudspeaker row, so a row given no flags
    // of its own ends up with exactly this value.
    EXPECT_EQ(terminator->GetFlags(), 0x4000u);
    EXPECT_EQ(terminator->GetConnections().GetCount(), 0);
    int walked = 0;
    // Walks the table as code that knows no length would, up to the first row whose flags are
    // exactly 0x4000. Reaching 61 shows that none of the real rows has that value and would end
    // such a walk early.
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
            // A connector here has exactly one direction, never both and never neither. The next
            // check ties the flag 0x800000 to the inputs in both senses: each input has it and no
            // output does.
            EXPECT_NE(c->IsInput(), c->IsOutput());
            EXPECT_EQ(c->HasFlags(0x800000), c->IsInput()) << row->GetCode() << ' ' << c->GetName();
        }
        ++setSizes[row->GetConnections().GetCount()];
    }
    // Maps the number of connectors to the number of rows that have it. The counts add up to the
    // 62 rows of the table, and the single row without connectors is the terminator.
    EXPECT_EQ(setSizes, (std::map<int, int>{{0, 1}, {1, 9}, {2, 19}, {3, 2}, {4, 21}, {6, 10}}));
}

TEST_F(SpeakerTypesTest, VariantRowsAreFoundOnlyWithTheVariantFlag)
{
    int variants = 0;
    for (const CSpeakerType* row : SpeakerTypes()) {
        if (!row->IsVariant())
            continue;
        ++variants;
        // A variant and its plain row have the same code, so the code alone cannot tell them apart
        // and the second argument of Find decides which one comes back. The plain row shows by
        // 0x800000 in its second flag word that it has a variant.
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
    using namespace SpeakerRoles;
    const std::string subwooferCode = DigitalSubwoofer()->GetCode();
    EXPECT_EQ(subwooferCode.size(), 3u);
    for (const CSpeakerType* row : SpeakerTypes()) {
        const bool digitalSubwoofer = row == DigitalSubwoofer() || row == InWallDigitalSubwoofer();
        // A call of rfind with position 0 can match at the start alone, so this tests whether the
        // code begins with the three characters. Both digital subwoofers must, and no other row
        // may.
        EXPECT_EQ(std::string(row->GetCode()).rfind(subwooferCode, 0) == 0, digitalSubwoofer) << row->GetCode();
    }
    EXPECT_EQ(DigitalSubwoofer()->GetLongName(), "Digital Subwoofer");
    EXPECT_EQ(InWallDigitalSubwoofer()->GetLongName(), "In-Wall Digital Subwoofer");
    EXPECT_TRUE(DefaultDigitalSubwoofer()->IsSubwoofer() && DefaultDigitalSubwoofer()->IsDSP());

    struct Pair {
        const CSpeakerType* main;
        const CSpeakerType* centre;
        int connectors;
    };
    // Each pair joins a main loudspeaker with its centre. The flag 0x200 tells them apart: the
    // centre must have it and the main loudspeaker must not. The number is the main loudspeaker's
    // connector count.
    for (const Pair& pair : {Pair{DefaultDigitalLoudspeaker(), DefaultDigitalCentre(), 4},
                             Pair{DefaultTessaroLoudspeaker(), DefaultTessaroCentre(), 6},
                             Pair{Flagship(), FlagshipCentre(), 6}}) {
        EXPECT_TRUE(pair.main->IsDSP() && !pair.main->HasFlag(0x200)) << pair.main->GetCode();
        EXPECT_TRUE(pair.centre->HasFlag(0x200)) << pair.centre->GetCode();
        EXPECT_EQ(pair.main->GetConnections().GetCount(), pair.connectors);
        EXPECT_EQ(CSpeakerType::Find(pair.main->GetCode()), pair.main);
    }
    EXPECT_TRUE(DefaultDigitalCentre()->HasFlag(0x80) && DefaultTessaroCentre()->HasFlag(0x80));
    EXPECT_EQ(DefaultTessaroCentre()->GetFlags2(), 0x200000u);
    EXPECT_EQ(CSpeakerType::Find("Veltra"), DefaultDigitalLoudspeaker());
    EXPECT_EQ(GenericActive(), CSpeakerType::Find("Analogue [active]"));
    EXPECT_EQ(GenericSubwoofer(), CSpeakerType::Find("Subwoofer"));

    // Module rows by their first letter, passive rows by the Truvel prefix.
    const auto table = SpeakerTypes();
    for (const CSpeakerType* row : table) {
        const std::string code = row->GetCode();
        if (row->HasFlag(0x400)) {
            EXPECT_EQ(code[0], 'A') << code;
        }
        if (row->HasFlag(0x10000) && !row->IsSubwoofer() && !code.empty() && code[0] == 'P') {
            // 0x14112 is the generic passive row's 0x4112 with 0x10000 added. It does not contain
            // 0x200, the flag that the centres above must have.
            EXPECT_EQ(row->GetFlags(), 0x14112u) << code << " is exempt from the centre rule";
        }
    }
    // The three passive modules must begin with the prefix, and the ceiling loudspeaker must not,
    // although its long name also calls it passive and module-based. Code that goes by the prefix
    // therefore leaves it out.
    for (const CSpeakerType* passive : {FirstPassiveModule(), SecondPassiveModule(), ThirdPassiveModule()})
        EXPECT_EQ(std::string(passive->GetCode()).rfind(ProductRoles::TruvelPrefix, 0), 0u);
    EXPECT_NE(std::string(CeilingLoudspeaker()->GetCode()).rfind(ProductRoles::TruvelPrefix, 0), 0u);
    EXPECT_EQ(CeilingLoudspeaker()->GetLongName(), "Orvane module-based passive analogue ceiling loudspeaker");
    EXPECT_TRUE(FirstModule()->HasFlag(0x400));

    // "PeakyHighPass" tells rows apart by the beginning of their codes.
    const std::string first = FirstPassiveModule()->GetCode();
    // If another row's code began with this one, a comparison by beginning would take that row for
    // the first passive module.
    for (const CSpeakerType* row : table) {
        const std::string code = row->GetCode();
        if (row != FirstPassiveModule()) {
            EXPECT_NE(code.rfind(first, 0), 0u) << code;
        }
    }

    const CSpeakerType* yorrin = YorrinSubwoofer();
    EXPECT_TRUE(yorrin->IsSubwoofer() && yorrin->HasFlag100() && yorrin->IsAnalogue());
    EXPECT_EQ(yorrin->GetLongName(), "Orvane subwoofer");
    int sameName = 0;
    // The role's code must occur once in the table, so that a search by code cannot end at a
    // different row.
    for (const CSpeakerType* row : table)
        sameName += std::string(yorrin->GetCode()) == row->GetCode() ? 1 : 0;
    EXPECT_EQ(sameName, 1);
}

}  // namespace
