/*
 * Pins down, word by word, the block that BuildBlock makes from the profiles, and the directory
 * that MakeDirectory makes of their names. A block is a run of 24-bit words: a fixed image read
 * from a file, one record per profile with its packed filters, a fill, and a table of record
 * offsets, followed by padding bytes. Profiles go into a shared list that BuildBlock reads without
 * being handed a profile. Refusals are checked by the emptied block and, for bad values or a bad
 * image, by the one message they report.
 */
#include "RoomCorrectionFixture.h"

#include "roomcorrection/Biquad.h"
#include "roomcorrection/FixedImage.h"
#include "roomcorrection/Layout.h"
#include "roomcorrection/Profile.h"

#include "model/products/Typeable.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace Tulme;

namespace {

class BlockTest : public RoomCorrectionTest {
protected:
    static CBiquad& AddFilter(CProfile& profile, int Fc, double Fr, double Fe, std::uint32_t channels)
    {
        CBiquad& filter = *profile.GetBiquad(profile.AddBiquad());
        filter.Fc = Fc;
        filter.Fr = Fr;
        filter.Fe = Fe;
        filter.channels = channels;
        return filter;
    }
    // A word is three bytes, high byte first, so at + 2 must still lie inside the block.
    static std::uint32_t Word(const Util::Buffer& block, std::size_t at)
    {
        return std::uint32_t(block[at]) << 16 | std::uint32_t(block[at + 1]) << 8 | block[at + 2];
    }
    // The words from byte `at` on.
    static std::vector<std::uint32_t> Words(const Util::Buffer& block, std::size_t at, std::size_t count)
    {
        std::vector<std::uint32_t> words;
        for (std::size_t i = 0; i < count; ++i)
            words.push_back(Word(block, at + 3 * i));
        return words;
    }
};

TEST_F(BlockTest, FilterWords)
{
    CProfile* profile = CProfile::Create(0, "p");
    CBiquad& filter = AddFilter(*profile, 40, 3.5, 5.2, 1u << 2);
    std::uint32_t words[4];
    // The first word holds the index, 0x40 and the channel mask; the second holds Fc and ten times
    // Fr and Fe, one byte each: 40, 35, 52. The other two repeat 35 and 52 in their top byte.
    filter.Pack(0, words);
    EXPECT_EQ(words[0], 0x004004u);
    EXPECT_EQ(words[1], std::uint32_t(40 << 16 | 35 << 8 | 52));
    EXPECT_EQ(words[2], 35u * 65536);
    EXPECT_EQ(words[3], 52u * 65536);
    filter.channels = 0x1FF;
    filter.Pack(255, words);
    EXPECT_EQ(words[0], 0xFF40FFu);  // index 255, only bits 0..7 of the mask
}

TEST_F(BlockTest, OneProfileOfOneFilter)
{
    CProfile* profile = CProfile::Create(0, "p");
    AddFilter(*profile, 40, 3.5, 5.2, 4);
    Util::Buffer block;
    ASSERT_TRUE(CProfile::BuildBlock(block));
    ASSERT_EQ(block.size(), 1152u);
    // 278 words of 3 bytes are the 834 bytes of the image. With these two words before it, what
    // follows the image starts at 6 + 834 = 840.
    EXPECT_EQ(Words(block, 0, 2), (std::vector<std::uint32_t>{278, 0}));
    EXPECT_EQ(std::memcmp(block.data() + 6, placeholderMarker, std::strlen(placeholderMarker)), 0);
    // The record's 27 bytes are nine words: four ahead of the filter, four of the filter and a
    // closing zero. The fill starts where they end, and the table of two words runs from 0x7FFFA
    // up to 0x80000.
    const std::uint32_t end = 0x070000 + 27;
    EXPECT_EQ(Words(block, 840, 24),
              (std::vector<std::uint32_t>{0x21, 0x01, 0x070000,                           // before the profiles
                                          0x05, 27, 0x070000, 0x02, 5, 0, 1,              // the profile's record
                                          0x004004, 40 << 16 | 35 << 8 | 52, 35 * 65536, 52 * 65536, 0,
                                          0x15, 0x7FFFA - end, end, 0xFFFFFF,             // the fill
                                          0x05, 6, 0x7FFFA, 0xFFFFFF, 0}));               // the offset table
    for (std::size_t i = 912; i < block.size(); ++i)
        ASSERT_EQ(block[i], 0x3F) << i;
}

TEST_F(BlockTest, TwoProfilesWordByWord)
{
    CProfile* first = CProfile::Create(0, "a");
    AddFilter(*first, 30, 2.0, 4.0, 1);
    CProfile* second = CProfile::Create(0, "b");
    AddFilter(*second, 50, 1.5, 3.0, 2);
    AddFilter(*second, 60, 2.5, 3.5, 2);
    Util::Buffer block;
    ASSERT_TRUE(CProfile::BuildBlock(block));
    // pos = 849 + 36 + 48 + 15 + 6 + 9 = 963, so 3 units of 384.
    ASSERT_EQ(block.size(), 1152u);
    // A record takes 15 bytes plus 12 per filter: 27 for the first profile, 39 for the second. The
    // table needs three words here, so it starts three bytes earlier than with one profile.
    const std::uint32_t a0 = 0x070000, a1 = a0 + 27, end = a1 + 39, table = 0x7FFFD - 6;
    std::vector<std::uint32_t> expected = {0x05, 27, a0, 0x02, 5, 0, 1};
    for (std::uint32_t w : {0x004001u, std::uint32_t(30 << 16 | 20 << 8 | 40), 20u * 65536, 40u * 65536, 0u})
        expected.push_back(w);
    for (std::uint32_t w : {0x05u, 39u, a1, 0x02u, 9u, 0u, 2u})
        expected.push_back(w);
    for (std::uint32_t w : {0x004002u, std::uint32_t(50 << 16 | 15 << 8 | 30), 15u * 65536, 30u * 65536})
        expected.push_back(w);
    for (std::uint32_t w : {0x014002u, std::uint32_t(60 << 16 | 25 << 8 | 35), 25u * 65536, 35u * 65536, 0u})
        expected.push_back(w);
    // The offsets stand in reverse behind the 0xFFFFFF: profile 1 at 27, then profile 0 at 0. The
    // table grows downwards, so profile 0's entry keeps its address when profiles are added.
    for (std::uint32_t w : {0x15u, table - end, end, 0xFFFFFFu, 0x05u, 9u, table, 0xFFFFFFu, a1 - a0, 0u})
        expected.push_back(w);
    EXPECT_EQ(Words(block, 849, expected.size()), expected);
    // The table's last word, profile 0's offset, sits at 0x7FFFD: 3 bytes below 0x80000.
    EXPECT_EQ(table + 3 * 3, 0x80000u);
    EXPECT_EQ(849 + 3 * expected.size(), 963u);
    EXPECT_EQ(block[963], 0x3F);
}

TEST_F(BlockTest, LengthRounding)
{
    // The result is the next multiple of 384 strictly above the input, so an exact multiple gains
    // a unit: 768 = 2 * 384 gives 3 * 384 = 1152.
    EXPECT_EQ(CProfile::BlockLength(768), 1152);
    EXPECT_EQ(CProfile::BlockLength(1152), 1536);
    EXPECT_EQ(CProfile::BlockLength(912), 1152);
    // 21 filters make the records exactly 1152 bytes long: a further unit follows.
    CProfile* profile = CProfile::Create(0, "p");
    // 849 + 9 + 15 + 21 * 12 + 12 + 15 = 1152: the start of the profiles, the record's header, its
    // fixed words, its filters, the fill and the table.
    for (int i = 0; i < 21; ++i)
        AddFilter(*profile, 30 + i, 2.0, 4.0, 1);
    Util::Buffer block;
    ASSERT_TRUE(CProfile::BuildBlock(block));
    EXPECT_EQ(block.size(), 1536u);
    EXPECT_EQ(block[1151], 0x00);  // profile 0's offset, the last byte of the records
    EXPECT_EQ(block[1152], 0x3F);
}

TEST_F(BlockTest, NothingToStoreOrOutOfRangeIsRefused)
{
    // Starts with ten bytes so that a refused build is seen to empty it.
    Util::Buffer block(10);
    EXPECT_FALSE(CProfile::BuildBlock(block));  // no profiles
    EXPECT_TRUE(block.empty());

    CProfile* profile = CProfile::Create(0, "Lounge");
    EXPECT_FALSE(CProfile::BuildBlock(block));  // no filters
    CBiquad& filter = AddFilter(*profile, 40, 3.5, 5.2, 0);
    EXPECT_FALSE(CProfile::BuildBlock(block));  // no channels
    filter.channels = 1;
    ASSERT_TRUE(CProfile::BuildBlock(block));

    // Fc and ten times Fr and Fe must each fit in a byte: 25.6 would need 256, while 25.5 gives
    // 255 and passes below. NaN makes every ordered comparison false, so a test for too small or
    // too large alone would let it through.
    struct Bad {
        int Fc;
        double Fr, Fe;
    } bad[] = {{256, 3.5, 5.2}, {-1, 3.5, 5.2}, {40, 25.6, 5.2}, {40, 3.5, -0.1}, {40, NAN, 5.2}, {40, 3.5, INFINITY}};
    for (const Bad& b : bad) {
        filter.Fc = b.Fc;
        filter.Fr = b.Fr;
        filter.Fe = b.Fe;
        ReportLog log;
        EXPECT_FALSE(CProfile::BuildBlock(block)) << b.Fc << " " << b.Fr << " " << b.Fe;
        EXPECT_TRUE(block.empty());
        ASSERT_EQ(log.At(2).size(), 1u);
        EXPECT_NE(log.At(2)[0].find("\"Lounge\", filter 0"), std::string::npos) << log.At(2)[0];
    }
    filter.Fc = 40;
    filter.Fr = 25.5;
    filter.Fe = 5.2;
    EXPECT_TRUE(CProfile::BuildBlock(block));
    // One filter is already there, so these make 257, with indices 0 to 256.
    for (int i = 0; i < 256; ++i)
        AddFilter(*profile, 40, 3.5, 5.2, 1);
    {
        ReportLog log;
        EXPECT_FALSE(CProfile::BuildBlock(block));  // filter 256 has no index byte
        ASSERT_EQ(log.At(2).size(), 1u);
        EXPECT_NE(log.At(2)[0].find("filter 256"), std::string::npos) << log.At(2)[0];
    }
    // Over 65536 bytes of profile area.
    for (int i = 0; i < 5300; ++i)
        AddFilter(*profile, 40, 3.5, 5.2, 1);
    EXPECT_FALSE(CProfile::BuildBlock(block));
    EXPECT_TRUE(block.empty());
}

TEST_F(BlockTest, TheImageMustBeThereAndWhole)
{
    CProfile* profile = CProfile::Create(0, "p");
    AddFilter(*profile, 40, 3.5, 5.2, 1);
    EXPECT_TRUE(CProfile::IsFixedImagePlaceholder());
    const auto image = dataFolder / "RoomCorrection.img";
    // One byte short of the 834 that the block needs.
    std::filesystem::resize_file(image, 833);
    Util::Buffer block;
    {
        ReportLog log;
        EXPECT_FALSE(CProfile::BuildBlock(block));
        ASSERT_EQ(log.At(2).size(), 1u);
        EXPECT_NE(log.At(2)[0].find("RoomCorrection.img"), std::string::npos) << log.At(2)[0];
    }
    std::filesystem::remove(image);
    {
        ReportLog log;
        EXPECT_FALSE(CProfile::BuildBlock(block));
        EXPECT_EQ(log.At(2).size(), 1u);
    }
    EXPECT_FALSE(CProfile::IsFixedImagePlaceholder());
    // 834 bytes of other content still build a block; they lack the marker, so the file does not
    // count as the placeholder.
    TestSupport::WriteFile(image, std::string(834, 'x'));
    EXPECT_TRUE(CProfile::BuildBlock(block));
    EXPECT_FALSE(CProfile::IsFixedImagePlaceholder());
}

TEST_F(BlockTest, TwelveProfilesAreStored)
{
    // Thirteen profiles, P0 to P12, one more than a block stores. The last is left out with a
    // warning but stays in the list.
    for (int j = 0; j < 13; ++j)
        AddFilter(*CProfile::Create(0, Util::String::Format("P%d", j)), 40, 3.5, 5.2, 1);
    ReportLog log;
    Util::Buffer block;
    ASSERT_TRUE(CProfile::BuildBlock(block));
    ASSERT_EQ(log.At(1).size(), 1u);
    EXPECT_NE(log.At(1)[0].find("\"P12\""), std::string::npos) << log.At(1)[0];
    // Twelve records and a table of twelve offsets.
    const std::size_t table = 849 + 12 * 36 + 12;
    EXPECT_EQ(Words(block, table, 3), (std::vector<std::uint32_t>{0x05, 39, 0x7FFFD - 36}));
    EXPECT_EQ(CProfile::GetCount(), 13);
    const Util::Buffer directory = CProfile::MakeDirectory();
    // Entry 0 is Bypassed, so entry 12 is the last stored profile and entry 13 only the end mark.
    EXPECT_EQ(directory[12 * 14], 12);
    EXPECT_EQ(directory[13 * 14], 255);
}

TEST_F(BlockTest, DirectoryEntries)
{
    // Rows 0 and 1 agree and share layout 0; row 2 gets layout 1.
    SetBass(0, "L");
    SetBass(1, "L");
    SetBass(2, "B");
    CLayout::BuildLayouts();
    CProfile::Create(0, "Music");
    CProfile::Create(1, "A long name!");
    const Util::Buffer directory = CProfile::MakeDirectory();
    ASSERT_EQ(directory.size(), 183u);
    // An entry is 14 bytes: its number, ten name characters, cut or padded with spaces, and three
    // bytes that depend on the profile's layout. Thirteen entries and one end mark make 183.
    const auto entry = [&](int e) { return std::string(directory.begin() + 14 * e, directory.begin() + 14 * e + 14); };
    EXPECT_EQ(entry(0), std::string("\x00" "Bypassed  \x70\x80\x90", 14));
    EXPECT_EQ(entry(1), std::string("\x01" "Music     \x70\x80\x00", 14));
    EXPECT_EQ(entry(2), std::string("\x02" "A long nam\x00\x00\x90", 14));
    EXPECT_EQ(directory[42], 255);
    for (std::size_t i = 43; i < 183; ++i)
        ASSERT_EQ(directory[i], 0) << i;
    // Kept in the controller's record.
    EXPECT_EQ(std::memcmp(Controller().GetProfileBlock().data(), directory.data(), 183), 0);

    CProfile::Create(-1, "Nowhere");
    const Util::Buffer more = CProfile::MakeDirectory();
    EXPECT_EQ(std::string(more.begin() + 42, more.begin() + 56), std::string("\x03" "Nowhere   \x00\x00\x00", 14));
}

TEST_F(BlockTest, MissingProfilesAreAddedOnceWithAWarning)
{
    SetBass(0, "L");
    SetBass(1, "L");
    SetBass(2, "B");
    const auto block = Controller().GetProfileBlock();
    // Entry 0 is Bypassed and entry 3 ends in three zero bytes; neither becomes a profile. In
    // entry 1 the leading space is dropped and the control character 0x01 turns into a question
    // mark.
    const unsigned char entries[] = {0, 'B', 'y', 'p', 'a', 's', 's', 'e', 'd', ' ', ' ', 0x70, 0x80, 0x90,
                                     1, ' ', 'L', 'o', 'u', 0x01, 'n', 'g', 'e', ' ', ' ', 0x70, 0x80, 0,
                                     2, 'M', 'o', 'v', 'i', 'e', ' ', ' ', ' ', ' ', ' ', 0, 0, 0x90,
                                     3, 'N', 'o', 'n', 'e', ' ', ' ', ' ', ' ', ' ', ' ', 0, 0, 0,
                                     255};
    std::memcpy(block.data(), entries, sizeof entries);
    {
        ReportLog log;
        CProfile::WarnMissingData();
        ASSERT_EQ(log.At(1).size(), 2u);
        EXPECT_EQ(log.At(1)[0], "Room correction data is not available for profile \"Lou?nge\". If you store back to "
                                "the product the data for this profile will be destroyed.");
    }
    ASSERT_EQ(CProfile::GetCount(), 2);
    EXPECT_EQ(CProfile::GetAt(0)->GetName(), "Lou?nge");
    EXPECT_EQ(CProfile::GetAt(0)->GetLayout(), 0);
    EXPECT_EQ(CProfile::GetAt(1)->GetName(), "Movie");
    EXPECT_EQ(CProfile::GetAt(1)->GetLayout(), 1);
    EXPECT_EQ(CProfile::GetAt(1)->GetBiquadCount(), 0);
    // The first call made the profiles, so the second finds nothing missing.
    ReportLog again;
    CProfile::WarnMissingData();
    EXPECT_TRUE(again.At(1).empty());
    EXPECT_EQ(CProfile::GetCount(), 2);
}

}  // namespace
