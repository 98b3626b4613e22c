/*
 * Checks how CTypeable builds, reads, repairs and copies the directory of types a product holds.
 * The tests typically lay out a region in the simulated product memory, call ReadTypeDirectory and
 * then ask the getters, or compare raw directory bytes at fixed offsets. User types are numbered
 * from 6 to 17: setters take the index from 0 to 11, while entry 0 of the document lengths stands
 * before the user types, which have entries 1 to 12. GetDirectory and GetProfileBlock are read and
 * written as raw bytes, so the offsets here pin the layout.
 */
#include "TypeableFixture.h"

#include "catalogues/Roles.h"
#include "model/products/Product.h"
#include "support/ProgressRecord.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Takes an explicit count so that zero bytes stay in the string. Nothing checks the range: offset
// plus count must lie within the directory.
Util::String Bytes(std::span<const unsigned char> bytes, int offset, int count)
{
    return Util::String(reinterpret_cast<const char*>(bytes.data() + offset), static_cast<std::size_t>(count));
}

}  // namespace

TEST_F(TypeableTest, DefaultDirectoryFollowsTheProduct)
{
    CTypeable& mirta = MakeTypeable(ProductRoles::Mirta());
    auto directory = mirta.GetDirectory();
    EXPECT_EQ(Bytes(directory, 0, 7), "9MR-UT ");
    EXPECT_EQ(directory[9], 4);
    EXPECT_EQ(mirta.GetTypeSize(), 1024);
    EXPECT_EQ(mirta.GetFDIAddress(), 0x73400);
    EXPECT_EQ(Bytes(directory, 32, 15), "Orvane 9MR     ");
    EXPECT_EQ(Bytes(directory, 16, 15), Util::String(15, ' '));
    EXPECT_EQ(directory[63], 0);  // a description line's sixteenth byte
    // Twelve type names of 16 bytes each, 12 * 16 = 192, blank by default.
    EXPECT_EQ(Bytes(directory, 128, 192), Util::String(192, ' '));
    // One profile record of 14 bytes (index, ten-character name, three layout bytes) and then the
    // end mark 0xFF. The length is passed because the text starts with a zero byte.
    EXPECT_EQ(Bytes(directory, 512, 15), Util::String("\0Bypassed  \x70\x80\x90\xFF", 15));
    EXPECT_EQ(mirta.GetStoredCount(), 0);

    // Without a product the identification is blank and the larger type size applies; a product
    // that is no controller, below, gets zero bytes instead.
    CTypeable hovan(nullptr);
    EXPECT_EQ(Bytes(hovan.GetDirectory(), 0, 7), "       ");
    EXPECT_EQ(hovan.GetTypeSize(), 2048);
    EXPECT_EQ(hovan.GetFDIAddress(), 0x76400);
    EXPECT_EQ(hovan.GetCustomer(), "");

    CTypeable other(Make(ProductRoles::FmTuner()));
    EXPECT_EQ(Bytes(other.GetDirectory(), 0, 7), Util::String("\0\0\0\0\0\0 ", 7));
}

TEST_F(TypeableTest, TextFieldsKeepTheirWidths)
{
    CTypeable& types = MakeTypeable(ProductRoles::Mirta());
    types.SetTypeName(0, "ABCDEFGHIJKLMNOP");
    types.SetTypeName(11, "Late night film and more");
    types.SetDealer("1234567890ABCDEF");
    types.SetCustomer("Mr Smith");
    // Setter index 0 is type 6 and index 11 is type 17. A name may fill all 16 bytes; the longer
    // one is cut to 16 and loses its trailing space, leaving 15 characters.
    EXPECT_EQ(types.GetTypeName(6), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(types.GetTypeName(17), "Late night film");
    EXPECT_EQ(types.GetTypeName(3), "Predefined Type 3");
    // The sixteenth byte of this field is kept for a zero, so only 15 characters survive.
    EXPECT_EQ(types.GetDealer(), "1234567890ABCDE");
    EXPECT_EQ(types.GetCustomer(), "Mr Smith");
    EXPECT_EQ(Bytes(types.GetDirectory(), 31, 1), Util::String("\0", 1));
}

TEST_F(TypeableTest, DescriptionsBreakAtWhiteSpace)
{
    struct Case {
        const char* text;
        std::vector<const char*> lines;
        const char* readBack;
    };
    // A line holds 15 characters. "The big room" takes 12 and "upstairs" would make it 21, so the
    // break falls between them. A null readBack leaves the text read back unchecked.
    const Case cases[] = {
        {"Living room", {"Living", "room"}, "Living room"},
        {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
         {"xxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxx"},
         nullptr},
        {"   ", {}, ""},
        {"The big room upstairs", {"The big room", "upstairs"}, "The big room upstairs"},
        // Fifteen characters and a space: the space is the break.
        {"abcdefghijklmno pq", {"abcdefghijklmno", "pq"}, "abcdefghijklmno pq"},
        // Too long for five lines: plain slices of the whole text.
        {"aa bb cc dd ee ff gg hh ii jj kk ll mm nn oo pp qq rr ss tt uu vv ww xx yy zz 11 22 33 44 55 66 77",
         {"aa bb cc dd ee ", "ff gg hh ii jj ", "kk ll mm nn oo ", "pp qq rr ss tt ", "uu vv ww xx yy "},
         nullptr},
    };
    CTypeable& types = MakeTypeable(ProductRoles::Mirta());
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        types.SetDescription(test.text);
        auto directory = types.GetDirectory();
        for (int line = 0; line < 5; ++line) {
            // Lines the case does not list must be blank, which also proves that the text of the
            // previous case is gone.
            Util::String expected = line < static_cast<int>(test.lines.size()) ? test.lines[line] : "";
            expected.resize(15, ' ');
            // The five lines start at 48, 64, 80, 96 and 112; the zero after the last one is at
            // 127, just before the type names at 128.
            EXPECT_EQ(Bytes(directory, 48 + 16 * line, 15), expected) << "line " << line;
            EXPECT_EQ(directory[48 + 16 * line + 15], 0);
        }
        if (test.readBack) {
            EXPECT_EQ(types.GetDescription(), test.readBack);
        }
    }
}

TEST_F(TypeableTest, AnErasedRegionReadsAsTheDefaultDirectory)
{
    CTypeable& types = MakeTypeable(ProductRoles::HovanModel3());
    types.SetTypeName(0, "Left over");
    *Area2(1022) = 0xFF;
    // Starts at a value no read should return, so the 0 expected below must have been written by
    // the call.
    int typeInUse = -5;
    types.ReadTypeDirectory(&typeInUse, nullptr);
    EXPECT_EQ(typeInUse, 0);
    EXPECT_EQ(types.GetStoredCount(), 0);
    EXPECT_EQ(types.GetTypeName(6), "");
    EXPECT_EQ(Bytes(types.GetDirectory(), 0, 6), "HVN-UT");
    for (int entry = 0; entry < 13; ++entry)
        EXPECT_LE(types.GetDocumentLength(entry), 0);
    int offset = 0, length = 0;
    EXPECT_FALSE(types.GetUserTypeLocation(6, offset, length));
}

// The directory read as a product is identified, before any operation has
// counted its transfers, moves the bar through its reads to the end.
TEST_F(TypeableTest, ReadingTheDirectoryAloneMovesTheProgress)
{
    CTypeable& types = MakeTypeable(ProductRoles::Mirta());
    LayOutRegion(types, {"Film", "Music"}, {100, 100, 100}, 7);
    for (const bool keepImage : {false, true}) {
        SCOPED_TRACE(keepImage ? "keeping the image" : "into the image");
        TestSupport::ProgressRecord progress;
        const Util::PushProgressReporter scope(progress);
        int typeInUse = 0;
        types.ReadTypeDirectoryMovingTheBar(&typeInUse, keepImage);
        EXPECT_EQ(typeInUse, 7);
        // An ASSERT, since front() and back() below need at least one report.
        ASSERT_GE(progress.seen.size(), 2u) << "a report for each read";
        EXPECT_LT(progress.seen.front().percent, 100u);
        EXPECT_EQ(progress.seen.back().percent, 100u);
    }
}

TEST_F(TypeableTest, ReadingTheDirectoryRepairsWhatTheProductHolds)
{
    CTypeable& types = MakeTypeable(ProductRoles::Mirta());
    LayOutRegion(types, {"Film", "Music", "Party"}, {100, 100, 100, 100}, 8);
    // A profile block at 0x50000 whose name is not printable.
    std::memset(Area0(0x50000), 0, 183);
    // Byte 1 is the first character of the first record's name. The block is then replaced by the
    // default with its single "Bypassed" record.
    Area0(0x50000)[1] = 0x07;
    int typeInUse = 0;
    types.ReadTypeDirectory(&typeInUse, nullptr);
    // Three stored types are numbered 6, 7 and 8, so 8 is the last valid one.
    EXPECT_EQ(typeInUse, 8);
    EXPECT_EQ(types.GetCurrentType(), 8);
    EXPECT_EQ(types.GetStoredCount(), 3);
    EXPECT_EQ(types.GetTypeName(8), "Party");
    EXPECT_EQ(types.GetTypeTable().size(), 1u);
    EXPECT_EQ(types.GetTypeTable()[0].name, "Bypassed");

    // A good profile block there is taken whole, its 183rd byte included.
    std::memset(Area0(0x50000), 0, 183);
    std::memcpy(Area0(0x50000 + 1), "Cinema    ", 10);
    Area0(0x50000)[14] = 0xFF;
    // Thirteen records of 14 bytes fill bytes 0 to 181, so 182 is the block's last byte.
    Area0(0x50000)[182] = 0x5A;
    types.ReadTypeDirectory(nullptr, nullptr);
    EXPECT_EQ(types.GetTypeTable()[0].name, "Cinema");
    EXPECT_EQ(types.GetProfileBlock()[182], 0x5A);

    // A stored count outside 0..12 makes the directory the default one.
    *Area0(0x70000 + 8) = 13;
    *Area2(1022) = 7;
    types.ReadTypeDirectory(&typeInUse, nullptr);
    EXPECT_EQ(types.GetStoredCount(), 0);
    EXPECT_EQ(types.GetTypeName(6), "");
    // The type in use is still reported as 7 although the count has become 0; compare the next
    // test, where a valid count of 0 turns type 6 into 0.
    EXPECT_EQ(typeInUse, 7);
}

TEST_F(TypeableTest, TheTypeInUseMustBeAStoredType)
{
    struct Case {
        int stored;
        int read;
        int inUse;
    };
    // With n types stored the highest valid number is 5 + n: 8 for three, 17 for twelve. Type 5 is
    // accepted too; anything else gives 0.
    const Case cases[] = {{3, 8, 8}, {3, 9, 0}, {3, 5, 5}, {3, -2, 0}, {0, 6, 0}, {12, 17, 17}};
    CTypeable& types = MakeTypeable(ProductRoles::Mirta());
    for (const Case& test : cases) {
        std::vector<Util::String> names(static_cast<std::size_t>(test.stored), "T");
        LayOutRegion(types, names, {}, test.read);
        int typeInUse = -1;
        types.ReadTypeDirectory(&typeInUse, nullptr);
        EXPECT_EQ(typeInUse, test.inUse) << test.stored << " stored, " << test.read << " read";
        // The corrected number also goes into the product's image, not just to the caller.
        EXPECT_EQ(product->GetImage()[1022], test.inUse);
    }
    // The image's byte outside 0..17 reads as 0; 18 included.
    for (int stored : {18, -1, 100}) {
        product->GetImage()[1022] = static_cast<unsigned char>(stored);
        EXPECT_EQ(types.GetCurrentType(), 0) << stored;
    }
}

TEST_F(TypeableTest, DocumentLocationsFollowTheHeader)
{
    CTypeable& types = MakeTypeable(ProductRoles::Mirta());
    LayOutRegion(types, {"A", "B", "C"}, {300, 200, 0, 50}, 6);
    types.ReadTypeDirectory(nullptr, nullptr);
    // Documents start 512 bytes after the FDI address and follow one another, so each offset is
    // this plus the lengths before it.
    const int first = 0x73400 + 512;
    struct Case {
        int type;
        bool found;
        int offset;
        int length;
    };
    // Types -1 and 5 both mean entry 0. Type 7 is entry 2, found with length 0 at 300 + 200 = 500;
    // type 8 has length 50 but counts as absent.
    const Case cases[] = {
        {-1, true, first, 300},
        {5, true, first, 300},
        {6, true, first + 300, 200},
        {7, true, first + 500, 0},
        {8, false, 0, 0},  // behind an empty entry
        {0, false, 0, 0},
        {18, false, 0, 0},
    };
    for (const Case& test : cases) {
        int area = -1, offset = 0, length = 0;
        EXPECT_EQ(types.GetUserTypeLocation(test.type, area, offset, length), test.found) << test.type;
        if (test.found) {
            EXPECT_EQ(area, 0);
            EXPECT_EQ(offset, test.offset) << test.type;
            EXPECT_EQ(length, test.length) << test.type;
        }
    }
    EXPECT_EQ(Util::String(types.GetDocumentName(1)), "Home.ovl");
}

TEST_F(TypeableTest, LengthsThatLeaveTheRegionReadAsNoDocuments)
{
    CTypeable& types = MakeTypeable(ProductRoles::HovanModel3());
    // 0x76600 + 3 * 32767 runs past 0x80000.
    LayOutRegion(types, {"A", "B"}, {32767, 32767, 32767}, 6);
    types.ReadTypeDirectory(nullptr, nullptr);
    int offset = 0, length = 0;
    // Either answer will do: not found, or found with nothing in it. The first document alone
    // would end at 0x7E5FF, inside the region, yet it is dropped with the others.
    EXPECT_FALSE(types.GetUserTypeLocation(-1, offset, length) && length > 0);
    for (int entry = 0; entry < 13; ++entry)
        EXPECT_LE(types.GetDocumentLength(entry), 0);
    Util::Vector<Util::Buffer> documents;
    types.ReadFDIAndDocuments(documents, nullptr);
    EXPECT_TRUE(documents.empty());
}

TEST_F(TypeableTest, TheTypeTableEndsAtItsMarkOrAfterThirteenRecords)
{
    CTypeable types(nullptr);
    auto block = types.GetProfileBlock();
    for (int record = 0; record < 13; ++record) {
        unsigned char* at = block.data() + record * 14;
        at[0] = static_cast<unsigned char>(record);
        std::memcpy(at + 1, "Profile   ", 10);
        at[11] = record == 2 ? 0x70 : 0;
        at[12] = 0;
        at[13] = record == 2 ? 0x90 : 0;
    }
    // Any value but 0xFF: the table must stop by its count of thirteen, not by a mark.
    block[182] = 7;  // no end mark inside the block
    auto table = types.GetTypeTable();
    ASSERT_EQ(table.size(), 13u);
    EXPECT_TRUE(table[2].music);
    EXPECT_FALSE(table[2].logic);
    EXPECT_TRUE(table[2].movie);
    // The mark in the first byte of record 3, at 42, leaves records 0 to 2.
    block[3 * 14] = 0xFF;
    EXPECT_EQ(types.GetTypeTable().size(), 3u);
}

TEST_F(TypeableTest, TextFromTheProductIsMadePrintable)
{
    // Zero becomes a space, 0x07 and 0x9B become question marks, 0xE9 is kept and trailing spaces
    // are dropped.
    const unsigned char field[] = {'A', 0, 0x07, 'b', 0xE9, 0x9B, ' ', ' '};
    EXPECT_EQ(FixedFieldToString(field, 8), "A ?b\xE9?");
    // A leading 0xFF makes the whole field empty, whatever follows it.
    const unsigned char erased[] = {0xFF, 'x'};
    EXPECT_EQ(FixedFieldToString(erased, 2), "");
}

TEST_F(TypeableTest, CopyingTakesNamesOnlyOrTheWholeDirectory)
{
    CTypeable& types = MakeTypeable(ProductRoles::Mirta());
    LayOutRegion(types, {"Film", "Music", "Party"}, {100, 50}, 6);
    types.ReadTypeDirectory(nullptr, nullptr);
    CTypeable copy(product);
    copy.SetDealer("Hi-Fi Corner");
    // Index 5 is type 11, beyond the three types stored in the source, so a names-only copy must
    // leave it alone.
    copy.SetTypeName(5, "Stays");
    copy.CopyFrom(types, true);
    EXPECT_EQ(copy.GetStoredCount(), 3);
    EXPECT_EQ(copy.GetTypeName(8), "Party");
    EXPECT_EQ(copy.GetTypeName(11), "Stays");
    EXPECT_EQ(copy.GetDealer(), "Hi-Fi Corner");
    EXPECT_EQ(copy.GetDocumentLength(1), 50);
    // The full copy also takes over the source's empty fields, wiping the dealer and the extra
    // name.
    copy.CopyFrom(types, false);
    EXPECT_EQ(copy.GetDealer(), "");
    EXPECT_EQ(copy.GetTypeName(11), "");
}

TEST_F(TypeableTest, ResettingRoomProfilesLeavesOnlyBypassed)
{
    CTypeable& types = MakeTypeable(ProductRoles::HovanModel3());
    auto block = types.GetProfileBlock();
    // A second profile after "Bypassed", serving the music layout.
    block[14] = 3;
    std::memcpy(block.data() + 15, "Cinema    ", 10);
    block[25] = 0x70;
    block[26] = 0;
    block[27] = 0;
    // The second record began at 14, over the default end mark, so the table needs a new mark at 2
    // * 14 = 28.
    block[28] = 0xFF;
    ASSERT_EQ(types.GetTypeTable().size(), 2u);
    types.ResetRoomProfiles();
    ASSERT_EQ(types.GetTypeTable().size(), 1u);
    EXPECT_EQ(types.GetTypeTable()[0].name, "Bypassed");
    EXPECT_TRUE(types.GetTypeTable()[0].music && types.GetTypeTable()[0].logic && types.GetTypeTable()[0].movie);
}
