/*
 * Checks how an item's fields map onto the bits of a byte image, from the bare bit copy up to
 * merging two images before a store. Bits count from the lowest of byte 0 upwards, and an item's
 * fields lie end to end in its value, the first one lowest. The tables build fresh images for each
 * row, so rows do not affect one another. The write counter and the item application are shared by
 * the whole process: the counter is compared around a call, and the application is set before the
 * items are built and cleared before the local object ends.
 */
#include "ItemTestSupport.h"

#include "foundation/Exception.h"
#include "model/items/ItemApplication.h"

#include <climits>

using ItemTest::BitsItem;
using Address = CItem::Address;
using Bytes = std::vector<unsigned char>;

namespace {

struct CopyCase {
    int64_t destinationBit;
    int64_t sourceBit;
    int64_t count;
    Bytes expected;  // destination after copying from {0xA5, 0x3C, 0xFF} into {0, 0, 0}
};

TEST(CopyBitsTest, CopiesAsIfBitByBitFromTheLowestBitUp)
{
    // In row {3, 6, 10}, bits 6 to 15 of the source give 0x0F2, and moving that up by 3 gives
    // 0x790, stored as 0x90, 0x07. In row {4, 0, 8} the nibbles of 0xA5 part over two bytes as
    // 0x50, 0x0A.
    const CopyCase cases[] = {
        {0, 0, 24, {0xA5, 0x3C, 0xFF}},
        {0, 0, 0, {0x00, 0x00, 0x00}},
        {4, 0, 8, {0x50, 0x0A, 0x00}},
        {0, 4, 8, {0xCA, 0x00, 0x00}},
        {3, 6, 10, {0x90, 0x07, 0x00}},
        {7, 1, 1, {0x00, 0x00, 0x00}},
        {7, 0, 2, {0x80, 0x00, 0x00}},
        {8, 0, 12, {0x00, 0xA5, 0x0C}},
        {8, 8, 8, {0x00, 0x3C, 0x00}},
    };
    const Bytes source = {0xA5, 0x3C, 0xFF};
    for (const CopyCase& c : cases) {
        Bytes destination(3, 0);
        CopyBits(destination.data(), c.destinationBit, source.data(), c.sourceBit, c.count);
        EXPECT_EQ(destination, c.expected) << "d=" << c.destinationBit << " s=" << c.sourceBit << " n=" << c.count;
    }
}

TEST(CopyBitsTest, KeepsTheOtherBitsOfTheDestination)
{
    const Bytes source = {0x00};
    Bytes destination = {0xFF, 0xFF};
    // Clearing bits 6 to 9 takes the top two bits of byte 0 (0x3F is left) and the low two of byte
    // 1 (0xFC is left).
    CopyBits(destination.data(), 6, source.data(), 0, 4);
    EXPECT_EQ(destination, (Bytes{0x3F, 0xFC}));
    CopyBits(destination.data(), 8, source.data(), 0, 3);
    EXPECT_EQ(destination, (Bytes{0x3F, 0xF8}));
}

TEST(CopyBitsTest, NegativeArgumentsCopyNothing)
{
    const Bytes source = {0xFF};
    Bytes destination = {0x00};
    CopyBits(destination.data(), -1, source.data(), 0, 8);
    CopyBits(destination.data(), 0, source.data(), 0, -8);
    EXPECT_EQ(destination, Bytes{0x00});
}

struct FieldCase {
    const char* what;
    std::vector<Address> fields;
    Bytes image;
    Bytes value;  // what the fields read as
};

TEST(ItemBitsTest, ReadsAndWritesFieldsInAddressOrder)
{
    // In the first row the high nibble of byte 10 (5) fills the low half of the value and the low
    // nibble of byte 11 (3) goes above it, giving 0x35. In the second, the bits read are 1, 1 from
    // 0xC0 and 0, 1 from 0x02, lowest first, which is 0x0B.
    const FieldCase cases[] = {
        {"two nibbles over a byte boundary", {{10, 4, 4}, {11, 0, 4}},
         Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x5F, 0xC3}, {0x35}},
        {"a field across a byte boundary", {{0, 6, 4}}, {0xC0, 0x02}, {0x0B}},
        {"a 16-bit field reads little-endian", {{1, 0, 16}}, {0x00, 0x34, 0x12}, {0x34, 0x12}},
        {"a zero-length field does not move the value position", {{0, 0, 0}, {1, 0, 8}}, {0xAA, 0x42}, {0x42}},
        {"a long field over three bytes", {{0, 4, 20}}, {0x10, 0x32, 0x54}, {0x21, 0x43, 0x05}},
        {"a later field first in the image", {{1, 0, 4}, {0, 0, 4}}, {0x0B, 0x0A}, {0xBA}},
    };
    for (const FieldCase& c : cases) {
        Util::Buffer image(c.image.size());
        std::copy(c.image.begin(), c.image.end(), image.begin());
        BitsItem item("item", image, c.fields);
        EXPECT_EQ(item.Read(), c.value) << c.what;

        Util::Buffer written(c.image.size());
        BitsItem writer("writer", written, c.fields);
        writer.Write(c.value);
        // A second item over the same buffer reads back, so the match must come from the image,
        // not from the writer.
        BitsItem reader("reader", written, c.fields);
        EXPECT_EQ(reader.Read(), c.value) << c.what << " (written back)";
    }
}

TEST(ItemBitsTest, WritingTouchesOnlyTheItemsBits)
{
    Util::Buffer image(12);
    image[10] = 0x5F;
    image[11] = 0xC3;
    BitsItem item("item", image, {{10, 4, 4}, {11, 0, 4}});
    // The low nibble 5 goes to the high half of byte 10, which already holds it, and A to the low
    // half of byte 11. The F and the C beside them must survive.
    item.Write({0xA5});
    EXPECT_EQ(image[10], 0x5F);
    EXPECT_EQ(image[11], 0xCA);
}

TEST(ItemBitsTest, FieldsOutsideTheImageAreSkippedAndKeepTheirValueBits)
{
    struct OutsideCase {
        const char* what;
        Address outside;
    };
    // The image has 32 bits. The second row runs from bit 3 * 8 + 4 = 28 to past 32 and is skipped
    // whole, not cut short; the last starts at 8 - 9 = -1.
    const OutsideCase cases[] = {
        {"past the end", {4, 0, 8}},
        {"running over the end", {3, 4, 8}},
        {"at a negative byte", {-1, 0, 8}},
        {"at a byte whose bit position overflows 32 bits", {INT32_MAX, 7, 8}},
        {"with a negative bit", {1, -9, 8}},
    };
    for (const OutsideCase& c : cases) {
        Util::Buffer image(4);
        image[0] = 0x11;
        image[3] = 0x44;
        BitsItem item("item", image, {{0, 0, 8}, c.outside, {3, 0, 8}});
        // A skipped field still uses up its 8 bits of the value, so the third field lands in
        // value[2]. The filler 0xEE shows that value[1] was not stored to.
        unsigned char value[3] = {0xEE, 0xEE, 0xEE};
        item.GetBits(value);
        EXPECT_EQ(value[0], 0x11) << c.what;
        EXPECT_EQ(value[1], 0xEE) << c.what;
        EXPECT_EQ(value[2], 0x44) << c.what;

        const unsigned char update[3] = {0x01, 0x02, 0x03};
        item.SetBits(update);
        EXPECT_EQ(image.size(), 4u) << c.what;
        EXPECT_EQ(image[0], 0x01) << c.what;
        EXPECT_EQ(image[1], 0x00) << c.what;
        EXPECT_EQ(image[2], 0x00) << c.what;
        EXPECT_EQ(image[3], 0x03) << c.what;
    }
}

TEST(ItemBitsTest, OnlyAWriteThatChangesTheImageCountsAsAValueWritten)
{
    struct WriteCase {
        const char* what;
        std::vector<Address> fields;
        Bytes value;
        bool counts;
    };
    // The image holds 0x5F 0xC3 at bytes 10 and 11; beside the fields its
    // other bits differ from the value's.
    const WriteCase cases[] = {
        {"the bits it holds", {{10, 4, 4}, {11, 0, 4}}, {0x35}, false},
        {"the same bits with others beside them in the value", {{10, 4, 4}}, {0xF5}, false},
        {"a bit changed in the second field", {{10, 4, 4}, {11, 0, 4}}, {0x25}, true},
        {"a bit changed across a byte boundary", {{10, 6, 4}}, {0x0C}, true},
        {"the bits held across a byte boundary", {{10, 6, 4}}, {0x0D}, false},
        {"the whole bytes it holds", {{10, 0, 16}}, {0x5F, 0xC3}, false},
        {"a bit changed in the second whole byte", {{10, 0, 16}}, {0x5F, 0xC2}, true},
        {"a bit changed in the first of two whole-byte fields", {{10, 0, 8}, {11, 0, 8}}, {0x5E, 0xC3}, true},
        {"a byte and a part held, with others beside them in the value", {{10, 0, 12}}, {0x5F, 0xF3}, false},
        {"a bit changed in the part after a whole byte", {{10, 0, 12}}, {0x5F, 0x02}, true},
        {"a field outside the image", {{10, 4, 4}, {40, 0, 8}}, {0x05, 0x00}, true},
        {"a lone field outside the image", {{40, 0, 8}}, {0x00}, true},
        {"a lone field of no bits just past the image", {{12, 0, 0}}, {0x00}, false},
        {"no fields", {}, {0x00}, true},
    };
    for (const WriteCase& c : cases) {
        Util::Buffer image(12);
        image[10] = 0x5F;
        image[11] = 0xC3;
        BitsItem item("item", image, c.fields);
        // The field {10, 6, 4} holds the bits 1, 0, 1, 1, lowest first, which is 0x0D: writing
        // 0x0D leaves the counter alone and 0x0C moves it. A field with a length outside the image
        // counts as a write although no bit of the image changes, and so does an item without
        // fields.
        const std::uint64_t before = CItem::GetValueWrites();
        item.SetBits(c.value.data());
        EXPECT_EQ(CItem::GetValueWrites() != before, c.counts) << c.what;
    }
}

TEST(ItemBitsTest, AddressesGrowToTheirIndexAndSumTheirLengths)
{
    Util::Buffer image(8);
    BitsItem item("item", image, {});
    // Adding at index 2 of an empty list fills slots 0 and 1 with addresses of length 0. Setting
    // slot 0 later adds its 5 bits without making the list longer.
    item.AddAddress({2, 0, 8}, 2);
    EXPECT_EQ(item.GetAddressCount(), 3);
    EXPECT_EQ(item.GetBitCount(), 8);
    EXPECT_EQ(item.GetAddress(0).length, 0);
    item.AddAddress({0, 3, 5}, 0);
    EXPECT_EQ(item.GetAddressCount(), 3);
    EXPECT_EQ(item.GetBitCount(), 13);
    EXPECT_THROW(item.GetAddress(3), Util::Exception);

    // The shift may leave a byte negative; reads and writes then skip that field.
    item.OffsetAddresses(-2);
    EXPECT_EQ(item.GetAddress(0).byte, -2);
    EXPECT_EQ(item.GetAddress(2).byte, 0);
}

class DeveloperApplication : public IItemApplication {
public:
    explicit DeveloperApplication(std::size_t records) : memoryMap(records) {}
    bool IsDeveloperMode() const override { return true; }
    Util::Vector<MemoryMapRecord>* GetMemoryMap() override { return &memoryMap; }
    bool UseMetricUnits() const override { return true; }
    void SetItemTreeIcon(CItem&, int) override {}
    Util::Vector<MemoryMapRecord> memoryMap;
};

TEST(ItemBitsTest, DeveloperModeRecordsTheMemoryMapWithinItsRange)
{
    DeveloperApplication application(kMemoryMapBits);
    SetItemApplication(&application);
    Util::Buffer image(4096);
    BitsItem first("First", image, {{1, 2, 3}});
    // A map entry's index is byte * 8 + bit. First covers 10 to 12, and Last, built later, takes
    // entry 12 over. Byte 2047, bit 6 starts at entry 16382, while byte -2 lies before the map and
    // must not reach entry 0.
    BitsItem last("Last", image, {{1, 4, 2}, {2047, 6, 4}, {-2, 0, 8}});
    SetItemApplication(nullptr);

    EXPECT_EQ(application.memoryMap[10].path, "First");
    EXPECT_EQ(application.memoryMap[11].path, "First");
    EXPECT_EQ(application.memoryMap[12].path, "Last");
    EXPECT_EQ(application.memoryMap[12].length, 2);
    EXPECT_EQ(application.memoryMap[14].path, "");
    EXPECT_EQ(application.memoryMap[16383].path, "Last");
    EXPECT_EQ(application.memoryMap[16383].byte, 2047);
    EXPECT_EQ(application.memoryMap[0].path, "");
}

TEST(ItemBitsTest, ASmallMemoryMapIsNotWrittenPastItsEnd)
{
    DeveloperApplication application(8);
    SetItemApplication(&application);
    Util::Buffer image(8);
    // The field covers bits 4 to 11 but the map has 8 entries, so the record stops at entry 7.
    BitsItem item("Item", image, {{0, 4, 8}});
    SetItemApplication(nullptr);
    EXPECT_EQ(application.memoryMap.size(), 8u);
    EXPECT_EQ(application.memoryMap[7].path, "Item");
}

TEST(ItemBitsTest, MergeBeforeAStoreKeepsTheProductsValuesOfReadOnlySettings)
{
    Util::Buffer document(3);
    Util::Buffer fetched(3);
    document[0] = 0x11;  // writable: the document's value goes to the product
    document[1] = 0x22;  // read-only: the product's value comes back
    document[2] = 0x33;  // read-only but a comms setting: the document's value goes
    fetched[0] = 0xA1;
    fetched[1] = 0xA2;
    fetched[2] = 0xA3;

    BitsItem root("root", document, {});
    auto* writable = new BitsItem("Volume", document, {{0, 0, 8}});
    auto* readOnly = new BitsItem("Serial", document, {{1, 0, 8}});
    auto* comms = new BitsItem("Comms address", document, {{2, 0, 8}});
    readOnly->SetWritable(false);
    comms->SetWritable(false);
    root.InsertChild(writable);
    root.InsertChild(readOnly);
    root.InsertChild(comms);

    // The first image is the one the items lie over, the second the product's. The merge writes to
    // both: fetched becomes the image to store, and document takes back the read-only value.
    CItem::ImageMerge merge{&document, &fetched};
    EXPECT_TRUE(root.Visit(&CItem::CopyValueBits, &merge));
    EXPECT_EQ(fetched, (Util::Buffer(Bytes{0x11, 0xA2, 0x33}.data(), 3)));
    EXPECT_EQ(document[1], 0xA2);
    EXPECT_EQ(readOnly->GetText(), "\xA2");
}

}  // namespace
