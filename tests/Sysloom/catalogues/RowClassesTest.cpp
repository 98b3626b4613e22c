/*
 * Checks the building blocks of catalogue rows on objects made inside each test, without taking a
 * row from a built catalogue. Expected values are written out as literals, so a change in how a
 * class derives a code, mask, drawing or bitmap shows up here directly. The tests share no state
 * and can run in any order. Where a test loops over a case table, covering another combination
 * takes just one more row.
 */
#include "CatalogueTestSupport.h"

#include "model/system/CardType.h"
#include "model/system/Connection.h"
#include "model/system/SpeakerType.h"

namespace {

// The two arguments are not interchangeable: "Stereo Amp" finds "Stereo Amplifier", but not the
// other way round. Letter case, blanks, hyphens and underscores do not count, so "ab 12-c" and
// "AB12C" both come down to the same five characters. A shared beginning is not enough in general,
// since "AB12" must not find "AB12C".
TEST(CodesMatchTest, ComparesLooselyAsLookupsDo)
{
    struct Case {
        const char* searched;
        const char* catalogue;
        bool match;
    };
    const Case cases[] = {
        {"dvd", "DVD", true},
        {"ab 12-c", "AB12C", true},
        {"AB12C", "ab 12_c", true},
        {"AB12", "AB12C", false},
        {"AB12CD", "AB12C", false},
        {"AB12C", "AB12C -", true},
        {"Stereo Amp", "Stereo Amplifier", true},
        {"Stereo Amplifier", "Stereo Amp", false},
        {"Amp", "Amplifier", false},
        {"AmpX", "AmplifierX", false},
        {"", "", true},
        {"", "A", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CProductType::CodesMatch(c.searched, c.catalogue), c.match) << c.searched << " / " << c.catalogue;
}

TEST(ConnectionKindTest, NamesAndCodes)
{
    EXPECT_EQ(CConnectionType::KindCode(0x100000), "TS");
    EXPECT_EQ(CConnectionType::KindCode(0x4000), "M");
    EXPECT_EQ(CConnectionType::KindCode(0x200), "C");
    EXPECT_EQ(CConnectionType::KindCode(0x800000), "BNC");
    // The two group masks have no bit in common. The single kinds 0x4000, 0x40000, 0x100000 and
    // 0x800000 lie inside the audio mask, while 0x200 is in neither.
    EXPECT_EQ(CConnectionType::KindName(0xFDC83F), "Audio");
    EXPECT_EQ(CConnectionType::KindName(0x235C0), "Video");
    EXPECT_EQ(CConnectionType::KindName(0x40000), "Analogue [Amplified, Modular]");
    EXPECT_EQ(CConnectionType::KindName(0x3), "");
    EXPECT_EQ(CConnectionType::KindCode(0xFDC83F), "");
}

TEST(ConnectionTest, ConnectorFromDescriptorTakesNameAndChannels)
{
    // Four channel bits are set here: 1, 7, 36 and 37. The extra 0x400 is bit 10, so the stored
    // mask must come back as 0x3000000082, without that bit and without the output flag.
    const CConnectionType type(ConnectionKind::Analogue, 0x0000003000000082ull | ConnectorFlag::Output | 0x400,
                               "<AUTO>", 4, 1, "A1");
    const CConnection connector(type);
    // The name is the kind's code followed by the label, here "A" and "<AUTO>".
    EXPECT_EQ(connector.GetName(), "A<AUTO>");
    EXPECT_EQ(connector.GetStoredChannelMask(), 0x0000003000000082ull) << "bits 10-19 are not channels";
    EXPECT_EQ(connector.GetConnectorNumber(), 4);
    EXPECT_EQ(connector.GetType().GetMultichannelLabel(), "MA1");
    EXPECT_TRUE(connector.IsOutput());
    EXPECT_FALSE(connector.IsInput());

    CConnections templates;
    templates.push_back(new CConnection(CConnectionType(ConnectionKind::Comms, 0x3000000, "")));
    templates.push_back(new CConnection(type));
    CConnections copies;
    copies.CopyFrom(CConnections());
    EXPECT_EQ(copies.GetCount(), 0);
    copies.CopyFrom(templates);
    ASSERT_EQ(copies.GetCount(), 2);
    // Each list holds connections of its own. That is why both can be emptied with DeleteAll below
    // without one object being deleted twice.
    EXPECT_NE(copies[0], templates[0]);
    EXPECT_EQ(copies[0]->GetName(), "C");
    EXPECT_EQ(copies[1]->GetType(), templates[1]->GetType());
    copies.DeleteAll();
    templates.DeleteAll();
    EXPECT_EQ(templates.GetCount(), 0);
}

TEST(CardTypeTest, FindInListComparesWholeCodesExactly)
{
    const CCardType first(nullptr, 0, 3, "MT70", 1, 2, 0, 0, 0, "Computer card");
    const CCardType second(nullptr, 0, 4, "MT7", 1, 2, 0, 0, 0, "Other card");
    const CCardType twin(nullptr, 0, 5, "MT70", 1, 2, 0, 0, 0, "Computer card");
    // The search is given no length and stops at the null pointer. The twin repeats the first
    // card's code to show that the earliest match is returned, and starting at list + 3 meets the
    // terminator at once, as in an empty list.
    const CCardType* const list[] = {&first, &second, &twin, nullptr};
    EXPECT_EQ(CCardType::FindInList(list, "MT70"), &first);
    EXPECT_EQ(CCardType::FindInList(list, "MT7"), &second);
    EXPECT_EQ(CCardType::FindInList(list, "mt70"), nullptr);
    EXPECT_EQ(CCardType::FindInList(list, "MT700"), nullptr);
    EXPECT_EQ(CCardType::FindInList(list, "MT"), nullptr);
    EXPECT_EQ(CCardType::FindInList(list + 3, "MT70"), nullptr);
    EXPECT_EQ(CCardType::GetCode(nullptr), "<NULL>");
    EXPECT_EQ(first.GetDescription(), "Computer card");
}

TEST(SpeakerTypeTest, ConstructorMakesALoudspeakerRowAndPicksItsDrawing)
{
    struct Case {
        std::uint32_t flags;
        int drawing;
    };
    // None of these flag words contains 0x4000, so finding it afterwards proves that the
    // constructor added it: 0x11 must read back as 0x4011.
    const Case cases[] = {{0x10029, 585}, {0x11, 436}, {0x102AA, 589}, {0x82, 432}, {0x1002A, 587}, {0x12, 433}};
    for (const Case& c : cases) {
        const CSpeakerType type("X", c.flags, 0, nullptr, 0, "X", WinUtil::CFileName());
        EXPECT_EQ(type.GetDrawingBitmapId(), c.drawing) << std::hex << c.flags;
        EXPECT_EQ(type.GetFlags(), c.flags | 0x4000);
        EXPECT_STREQ(type.GetShortCode(), "Spkr");
        EXPECT_EQ(type.GetSourceSlot(), 12);
        EXPECT_EQ(type.GetCommsType(), 0);
    }
}

TEST(ProductTypeTest, BitmapIdAndNullName)
{
    struct Case {
        std::uint32_t flags;
        std::uint32_t flags2;
        int bitmap;
    };
    // The last two rows have the same first flag word and differ in the second alone, so the
    // bitmap has to be chosen from both words.
    const Case cases[] = {{0x1010000, 0, 20046}, {0x1000000, 0x8, 32280}, {0x2000, 0x8, 32285}, {0x2000, 0, 32471}};
    for (const Case& c : cases) {
        const CProductType type("X", "", c.flags, c.flags2, nullptr, 0, 12, "X", WinUtil::CFileName(), 0);
        EXPECT_EQ(type.GetBitmapId(), c.bitmap);
        EXPECT_STREQ(type.GetShortCode(), "X");
    }
    EXPECT_EQ(CProductType::GetName(nullptr), "<NULL>");
}

}  // namespace
