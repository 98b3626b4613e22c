/*
 * Checks how a document is packed into a length-prefixed, compressed record, placed in a
 * controller's memory and read back as the same system. A simulated link stands in for the
 * product, so the tests can inspect or alter its memory bytes directly. Round trips compare the
 * document's own serialised bytes before and after it is emptied and reloaded. The failure tests
 * add a source whose name throws, warns or will not compress, then check that memory is unchanged
 * or the link unused. Sources with special names must be made before the record is built, since
 * their names are read during that step.
 */
#include "DocumentFixture.h"
#include "GoldenSystem.h"

#include "foundation/Compress.h"
#include "foundation/Exception.h"
#include "foundation/FileName.h"
#include "foundation/Stream.h"
#include "foundation/XML.h"
#include "model/CardProducts.h"
#include "model/items/Item.h"
#include "model/products/MemoryAreas.h"
#include "model/products/Product.h"
#include "model/products/ProductClass.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace {

// The place runs to the end of the simulated area: 0xFA000 + 0x6000 = 0x100000. The capacity of
// 24576 bytes includes the four length bytes, which leaves 24572 for the compressed text.
constexpr int kFlashPlace = 0xFA000;
constexpr int kFlashCapacity = 0x6000;

// Reads the first four bytes as a little-endian number, so 10 27 00 00 gives 0x2710, or 10000. The
// record must hold at least four bytes. The top byte is widened before its shift because a value
// of 0x80 or more would not fit a signed int.
std::uint32_t LengthOf(const Util::Buffer& record)
{
    return record[0] | (record[1] << 8) | (record[2] << 16) | (std::uint32_t{record[3]} << 24);
}

// Skips the length and expands the rest to XML text. A record shorter than four bytes would make
// the size subtraction wrap round.
std::string Inflate(const Util::Buffer& record)
{
    const Util::Buffer compressed(record.data() + 4, record.size() - 4);
    Util::Buffer text;
    Util::CompressBuffer(compressed, text, false);
    return std::string(text.begin(), text.end());
}

std::vector<std::string> ChildNames(const Util::XMLElement& element)
{
    std::vector<std::string> names;
    for (auto child = element.Begin(); child != element.End(); ++child)
        names.push_back(child.GetName());
    return names;
}

// Counts the direct entries of the temporary directory. The number means something only beside a
// second count, where a difference shows a file left behind.
std::size_t CountTemporaries()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Util::FileName::GetTempDirectory().c_str()))
        ++count;
    return count;
}

// A source whose name fails to be written, or is too long and random to compress.
class FailingNameProduct : public CProduct {
public:
    explicit FailingNameProduct(const CProductType* type) : CProduct(type, 0) {}
    Util::String GetDisplayName() const override
    {
        // Error throws a Util::Exception, so the return below only satisfies the signature.
        Util::Error("The name of %s cannot be written.", "the recorder");
        return "Recorder";
    }
};

class RandomNameProduct : public CProduct {
public:
    explicit RandomNameProduct(const CProductType* type) : CProduct(type, 0)
    {
        // The fixed seed repeats the same name on every run. Random letters out of 26 carry about
        // 4.7 bits each, so 60000 of them need some 35000 bytes however well they are compressed,
        // which is more than the place holds.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> letter('a', 'z');
        for (int i = 0; i < 60000; ++i)
            name += static_cast<char>(letter(random));
    }
    Util::String GetDisplayName() const override { return name; }

private:
    Util::String name;
};

}  // namespace

class StoredCopyTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        link.simulating = true;
        // With every byte 0xFF, the length field of a product not yet stored to reads as -1, which
        // counts as no copy.
        link.areas[0].assign(0x100000, 0xFF);
    }

    template <class ProductClassType>
    void MakeSourceOfClass()
    {
        // The maker is replaced just long enough to build one source, then reset so that later
        // products are not made from the test class.
        SetProductMaker(ProductClass::Plain, [](const CProductType* type) { return new ProductClassType(type); });
        MakeOfCode("Other...");
        SetProductMaker(ProductClass::Plain, {});
    }

    // Reads the system from the copy into an emptied document.
    void ReadCopyIntoNewDocument(const Util::String& file)
    {
        doc->DeleteContents();
        ASSERT_TRUE(doc->OnNewDocument());
        CConfigDoc::ProductIdMap products;
        doc->ReadSystem(products, file);
    }

    // Gives the bytes that round trips compare, so a difference in anything the document writes
    // makes them fail.
    Util::Buffer Copy()
    {
        Util::Buffer copy;
        doc->WriteToBuffer(copy);
        return copy;
    }
};

TEST_F(StoredCopyTest, ControllerOnlyCopyHoldsTheSystemAndStateButNoSettings)
{
    MakeOfCode("FLV10");
    docShell.lastDonePage = 4;
    const Util::Buffer record = doc->GetStoredRecord();
    ASSERT_GT(record.size(), 4u);
    EXPECT_EQ(LengthOf(record), record.size() - 4) << "the length counts the bytes after it";

    Util::XMLDoc copy;
    copy.Parse(Inflate(record));
    const Util::XMLElement root = copy.GetRoot();
    EXPECT_EQ(root.GetName(), "document");
    EXPECT_STREQ(root.GetAttribute("schema"), "5");
    EXPECT_STRNE(root.GetAttribute("configversion"), "");
    // Comparing the whole ordered list is what proves that no settings element is present, as one
    // extra child would fail it.
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"source", "connections", "State"}));
    EXPECT_TRUE(ChildNames(root.FindChild("connections")).empty());
    EXPECT_EQ(root.FindChild("State").FindChild("LastPage").GetText(), "4");

    EXPECT_EQ(doc->GetStoredRecord(), record) << "one system, one copy, byte for byte";
}

TEST_F(StoredCopyTest, CopyReadsBackToTheSameProductsCardsConnectorsAndLinks)
{
    CardMakers makers({ProductClass::Tavin}, true);
    BuildCardAndSpeakerSystem(docShell);
    const Util::Buffer copy = Copy();
    // Both forms are taken while the document is still full. The two searches make sure the
    // comparison at the end covers a system that really has a card and a speaker.
    const std::string text = Inflate(doc->GetStoredRecord());
    EXPECT_NE(text.find("<card"), std::string::npos);
    EXPECT_NE(text.find("<speaker"), std::string::npos);

    const fs::path file = Scratch() / "copy.xml";
    WriteBytes(file, text);
    ReadCopyIntoNewDocument(file.string());
    EXPECT_EQ(Copy(), copy);
}

TEST_F(StoredCopyTest, StoredCopyRoundTripsThroughTheSimulatedProduct)
{
    BuildGoldenSystem(docShell);
    const Util::Buffer copy = Copy();
    CProduct* controller = GetFirstProduct();
    const std::optional<StoredDocumentPlace> place = FixedStoredDocumentPlace(*controller);
    ASSERT_TRUE(place);
    // The golden controller only reads a copy back: the record a store
    // writes is put in its place as a controller that stores would.
    const Util::Buffer record = doc->GetStoredRecord();
    // Stops the test before the copy below could run past the place.
    ASSERT_LE(record.size(), static_cast<std::size_t>(place->capacity));
    std::copy(record.begin(), record.end(), link.areas[place->area].begin() + place->offset);

    const Util::String file = controller->ReadStoredConfigFile(-1);
    ASSERT_FALSE(file.empty());
    ReadCopyIntoNewDocument(file);
    // The caller owns the file that was read out, and may delete it only once the document has
    // been loaded from it.
    Util::FileName(file).Delete();
    EXPECT_EQ(Copy(), copy);
    EXPECT_EQ(doc->CountProducts(), 5);
}

TEST_F(StoredCopyTest, FalvoAndGreltKeepTheCopyAtTheEndOfTheFlash)
{
    for (const char* code : {"FLV10", "FLS30", "IST40", "GRL3"}) {
        CProduct* controller = MakeOfCode(code);
        const std::optional<StoredDocumentPlace> place = FixedStoredDocumentPlace(*controller);
        ASSERT_TRUE(place) << code;
        EXPECT_EQ(place->offset, kFlashPlace) << code;
        controller->Store(0);
        const Util::String file = controller->ReadStoredConfigFile(-1);
        EXPECT_FALSE(file.empty()) << code;
        Util::FileName(file).Delete();
        doc->DeleteContents();
        ASSERT_TRUE(doc->OnNewDocument());
    }
}

TEST_F(StoredCopyTest, FailedCopyWritesNothingAndLeavesNothingBehind)
{
    CProduct* falvo = MakeOfCode("FLV10");
    MakeSourceOfClass<FailingNameProduct>();
    // The snapshot and the count are taken after both products exist, so any change comes from the
    // store alone.
    const Util::Buffer before = link.areas[0];
    const std::size_t temporaries = CountTemporaries();
    try {
        falvo->Store(0);
        ADD_FAILURE() << "stored";
    } catch (const Util::Exception& error) {
        EXPECT_STREQ(error.what(), "The name of the recorder cannot be written.");
    }
    EXPECT_EQ(link.areas[0], before);
    EXPECT_EQ(CountTemporaries(), temporaries);
}

TEST_F(StoredCopyTest, OversizeCopyIsRefusedBeforeTheProductIsTouched)
{
    CProduct* falvo = MakeOfCode("FLV10");
    MakeSourceOfClass<RandomNameProduct>();
    // Measured first because the message quotes the full record size, length bytes included. The
    // source keeps one name, so Store arrives at the same size.
    const std::size_t size = doc->GetStoredRecord().size();
    ASSERT_GT(size, static_cast<std::size_t>(kFlashCapacity));
    link.nextFault = FakeLink::Fault::Error;  // any transfer would fail the other way
    try {
        falvo->Store(0);
        ADD_FAILURE() << "stored";
    } catch (const Util::Exception& error) {
        EXPECT_EQ(std::string(error.what()),
                  "The document is too large to be stored in the " + std::string(GetFirstProduct()->GetDefaultName()) +
                      ": it needs " + std::to_string(size) + " bytes, and 24576 are free.");
    }
    EXPECT_EQ(link.nextFault, FakeLink::Fault::Error) << "the link was not used";
}

TEST_F(StoredCopyTest, ControllerStoreWithAnOversizeCopyWritesNothingAtAll)
{
    CProduct* falvo = MakeOfCode("FLV10");
    link.identity.Parse("FLV10");
    falvo->Store(0);
    const Util::Buffer stored = link.areas[0];
    MakeSourceOfClass<RandomNameProduct>();
    // The changed volume makes the settings differ from those already stored, so writing them
    // before the refusal would show in the memory.
    falvo->GetRootItem()->Find("Setup\\Volume")->SetValue(33);
    EXPECT_THROW(falvo->Store(0), Util::Exception);
    EXPECT_TRUE(link.areas[0] == stored) << "neither the settings nor the copy were written";
}

TEST_F(StoredCopyTest, StoredLengthsOutsideThePlaceMeanNoCopy)
{
    CProduct* controller = MakeOfCode("FLV10");
    controller->Store(0);
    // The value kFlashCapacity - 3 is the smallest length that is too large: 24573 plus four
    // length bytes is 24577, one over the capacity. The earlier store leaves a real copy behind
    // the length, so the length alone causes the refusal.
    const std::int32_t lengths[] = {0, -1, -2, INT_MIN, kFlashCapacity - 3, INT_MAX};
    for (const std::int32_t length : lengths) {
        const auto raw = static_cast<std::uint32_t>(length);
        // Written low byte first, as LengthOf reads it: -2 becomes FE FF FF FF.
        for (int i = 0; i < 4; ++i)
            link.areas[0][kFlashPlace + i] = static_cast<unsigned char>(raw >> (8 * i));
        EXPECT_TRUE(controller->ReadStoredConfigFile(-1).empty()) << length;
    }
}

TEST_F(StoredCopyTest, ReportsMadeWhileCopyingAreToldAfterwardsNotCopied)
{
    MakeOfCode("FLV10");
    class WarnedProduct : public CProduct {
    public:
        explicit WarnedProduct(const CProductType* type) : CProduct(type, 0) {}
        Util::String GetDisplayName() const override
        {
            Util::Warning("The recorder's name is long.");
            return "Recorder";
        }
    };
    MakeSourceOfClass<WarnedProduct>();
    struct Collect : Util::Stream {
        std::vector<std::string> texts;
        void Report(const char* text, int) override { texts.push_back(text); }
        // Forwards to Report so that messages arriving by either route are collected.
        void ReportTo(const char* text, int level, int) override { Report(text, level); }
    } reports;
    Util::Buffer record;
    {
        // The inner block limits the redirection to the building of the record.
        Util::PushCurrentStream collect(reports);
        record = doc->GetStoredRecord();
    }
    EXPECT_EQ(Inflate(record).find("long"), std::string::npos);
    ASSERT_FALSE(reports.texts.empty());
    EXPECT_NE(reports.texts.front().find("The recorder's name is long."), std::string::npos);
}
