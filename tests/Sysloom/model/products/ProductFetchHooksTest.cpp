/*
 * Exercises what happens around a fetch or a store, with a fake link whose numbered memory areas
 * stand for the product's memory. Tests fill those areas by hand, and ReadStoredConfigFile turns
 * the bytes found there into a temporary XML file. OnFetched takes the name of such a file, has
 * the document read, removes the file and then settles source keys, the IR controller and tuner
 * presets. The questions it may ask are announced to the prompt beforehand with the answer to
 * give.
 */
#include "FetchFixture.h"

#include "catalogues/Roles.h"
#include "foundation/BufferStream.h"
#include "foundation/Compress.h"
#include "foundation/FileName.h"
#include "model/ModelTest.h"
#include "model/items/Item.h"
#include "model/products/MemoryAreas.h"
#include "model/products/ProductClass.h"
#include "model/products/Typeable.h"
#include "support/TestFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class FetchHooksTest : public FetchModelTest {
protected:

    // Finds an item by its path from the root, with folder names joined by backslashes.
    static CItem* Item(CProduct* product, const char* path) { return product->GetRootItem()->Find(path); }

    // A temporary file holding a stored system document.
    static Util::String StoredDocument(const std::string& text)
    {
        const Util::FileName name = Util::FileName::MakeTemporary("xml", "PR");
        TestSupport::WriteFile(name.c_str(), text);
        return name;
    }

    // Puts an FM tuner on the given key, as a source that a later fetch may keep or drop.
    CProduct* MakeSource(int key)
    {
        CProduct* source = Make(ProductRoles::FmTuner());
        source->AssignKeyLegend(key);
        return source;
    }
};

TEST_F(FetchHooksTest, DefaultFetchTakesTheLinksIdentity)
{
    CProduct* lurvo = Make(ProductRoles::LurvoModel1());
    {
        CapturedReports reports;
        link.identity.Parse("LR15\rSerial 1234");
        // The qualified name calls the base class's own Fetch, even if the product's class
        // overrides it.
        lurvo->CProduct::Fetch(0);
        EXPECT_EQ(lurvo->GetIdentity().GetProperty("Serial number"), "1234");
        EXPECT_TRUE(reports.reports.empty());
    }
    // The first capture ended with its block, so this one counts only the report of the store.
    CapturedReports reports;
    // This identity is built from a name alone, without the serial number parsed above, which is
    // why the store is refused with a message.
    link.identity = Util::ProductID("product");
    EXPECT_FALSE(lurvo->CProduct::PrepareStore(0)) << "the default store writes nothing";
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].first, 2);
    EXPECT_EQ(reports.reports[0].second, "The full identity of the product could not be determined.\n"
                                         "Please check that the product's operating firmware is up to date.");
}

// Three products hold keys 1, 2 and 5 before the hook runs. The fetched image switches key 2 off,
// so that key and its product must go, while key 1 and the controller's own key 5 stay.
TEST_F(FetchHooksTest, StoredDocumentIsReadAndKeysOfSwitchedOffSourcesAreFreed)
{
    CProduct* controller = Make(ProductRoles::LurvoModel1());
    CProduct* kept = MakeSource(1);
    CProduct* dropped = MakeSource(2);
    ASSERT_TRUE(controller->AssignKeyLegend(5));  // the fetched product's own key stays

    // Keys 0 and 1 are present in the fetched image, key 2 is not.
    Util::Buffer fetched = controller->GetImage();
    // The entry of a key is 8 bytes long and the first starts at byte 64, so key 2 is at byte 80.
    // Clearing its lowest bit marks the source as not present.
    fetched[64 + 8 * 2] &= ~1;
    controller->SetFetchedImage(fetched);
    const Util::String file = StoredDocument("<system/>");
    controller->OnFetched(file, false);

    ASSERT_EQ(document.readSystems.size(), 1u);
    EXPECT_EQ(document.readSystems[0], "<system/>");
    // The hook owns the file once it has been given the name, and removes it after reading.
    EXPECT_FALSE(std::filesystem::exists(file.c_str()));
    EXPECT_TRUE(SystemSources()[0].used);
    EXPECT_EQ(CProduct::GetPexilKeyProduct(1), kept);
    EXPECT_FALSE(SystemSources()[2].used);
    EXPECT_EQ(SystemProducts().Find(dropped), -1);
    EXPECT_EQ(CProduct::GetPexilKeyProduct(5), controller);
    EXPECT_EQ(document.CountCalls("UpdateSystemFlags"), 1);
}

// The fetched product is not the first one in the system, so the controller and its key must
// survive the clean-up that follows the fetch.
TEST_F(FetchHooksTest, FetchFromAnotherProductNeverDeletesTheController)
{
    CProduct* controller = Make(ProductRoles::LurvoModel1());
    CProduct* fetched = Make(ProductRoles::Mavet1());
    ASSERT_TRUE(controller->AssignKeyLegend(7));
    // With this value the system has two IR controllers, which is why a question is announced.
    Item(fetched, "System\\Controller")->SetValue(1);
    prompt.Expect("More than one IR Controller", WinUtil::IDNO);
    fetched->OnFetched(StoredDocument("<system/>"), false);
    EXPECT_EQ(GetFirstProduct(), controller);
    EXPECT_EQ(CProduct::GetPexilKeyProduct(7), controller);
}

TEST_F(FetchHooksTest, KemroAndJultzDeleteNothingAndAskNothing)
{
    CProduct* jultz = Make(ProductRoles::Jultz());
    CProduct* source = MakeSource(9);
    // A 0 here leaves the system without an IR controller. For a Lurvo or Mavet that brings up a
    // question, but none is announced because none may come from this model.
    Item(jultz, "System\\Controller")->SetValue(0);
    jultz->OnFetched(StoredDocument("<system/>"), false);
    EXPECT_EQ(CProduct::GetPexilKeyProduct(9), source);
}

// The file is removed and the system flags are updated even when the document cannot be read, so a
// failed read does not cut the hook short.
TEST_F(FetchHooksTest, UnreadableStoredDocumentIsReportedAndTheHookGoesOn)
{
    CProduct* controller = Make(ProductRoles::LurvoModel1());
    document.failReadSystem = true;
    prompt.Expect("Load Failure", WinUtil::IDOK);
    const Util::String file = StoredDocument("<system>");
    controller->OnFetched(file, false);
    EXPECT_EQ(prompt.asked[0].text, "Could not load document from product");
    // The mask leaves the icon bits alone, so the buttons of the box do not affect the comparison.
    EXPECT_EQ(prompt.asked[0].style & WinUtil::MB_ICONMASK, WinUtil::MB_ICONERROR);
    EXPECT_FALSE(std::filesystem::exists(file.c_str()));
    EXPECT_EQ(document.CountCalls("UpdateSystemFlags"), 1);
}

// Values 1 and 2 both count as IR controller, 0 and 3 do not. The test goes from two controllers
// to none and then to one, and each step starts from the values the step before left.
TEST_F(FetchHooksTest, IrControllerQuestionsBothWays)
{
    CProduct* first = Make(ProductRoles::LurvoModel1());
    CProduct* second = Make(ProductRoles::Mavet1());

    // Two products set as controller: Yes makes the fetched one "Source".
    Item(second, "System\\Controller")->SetValue(1);
    prompt.Expect("More than one IR Controller", WinUtil::IDYES);
    second->OnFetched({}, false);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_NE(prompt.asked[0].text.find("set the " + second->GetDefaultName() + " to be 'Not controller'"),
              std::string::npos);
    // Yes moved the fetched product from 1 to 3, so the first product is now the only controller.
    EXPECT_EQ(Item(second, "System\\Controller")->GetValue(), 3);

    // None left at 1 or 2: Yes makes it the IR controller.
    Item(first, "System\\Controller")->SetValue(0);
    prompt.Expect("No IR Controller", WinUtil::IDYES);
    second->OnFetched({}, false);
    EXPECT_EQ(Item(second, "System\\Controller")->GetValue(), 2);

    // One controller: nothing is asked.
    first->OnFetched({}, false);
    // Still the two questions from before: the last fetch added none.
    EXPECT_EQ(prompt.asked.size(), 2u);
}

// Only preset 2 is marked as used, so after the hook preset 1 is hidden and preset 2 is shown. The
// DVD item brings up its notice on the way.
TEST_F(FetchHooksTest, DvdPlayerNoticeAndUsedTunerPresets)
{
    CProduct* controller = Make(ProductRoles::LurvoModel1());
    Item(controller, "Setup\\Orvane DVD present")->SetValue(1);
    Item(controller, "Tuner\\2\\Used")->SetValue(1);
    prompt.Expect("Orvane DVD Player", WinUtil::IDOK);
    controller->OnFetched({}, false);
    EXPECT_FALSE(Item(controller, "Tuner\\1")->IsVisible());
    EXPECT_TRUE(Item(controller, "Tuner\\2")->IsVisible());
    // Every value read is also the value to revert to.
    EXPECT_EQ(Item(controller, "Tuner\\2\\Used")->GetRevertText(), "Yes");
}

TEST_F(FetchHooksTest, StoredTypesByRowKeyFoldersAndModel)
{
    // Pairs a row with whether a product made from it must report stored types.
    struct Case {
        const CProductType* row;
        bool stored;
    };
    // Lurvo: optional key folders; Jultz: by model; Hovan rows: by flag;
    // the FM tuner has none of them.
    const Case cases[] = {{ProductRoles::LurvoModel1(), true}, {ProductRoles::Jultz(), true},
                          {ProductRoles::Hovan(), true}, {ProductRoles::FmTuner(), false}};
    CapturedReports reports;  // the Hovan's definition is not among the fixtures
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row->GetCode());
        CProduct* product = MakePlainProduct(c.row, 1024);
        EXPECT_EQ(product->HasStoredTypes(), c.stored);
        CProduct::Destroy(product);
    }
}

TEST_F(FetchHooksTest, StoreImageTakesWritableBitsFromTheImageAndTheRestFromTheProduct)
{
    CProduct* lurvo = Make(ProductRoles::LurvoModel1());
    Util::Buffer product(2048);
    // The product's memory is filled with 0xAB, so a byte that came from there can be told from
    // one that came from the image.
    product.assign(2048, 0xAB);
    link.areas[2] = product;
    Item(lurvo, "Setup\\Volume")->SetValue(42);
    // Works on a copy, which lets the last check show that the product's own image was not
    // changed.
    Util::Buffer image = lurvo->GetImage();
    image[19] = 7;   // read-only "Serial": the product's byte wins
    image[1000] = 5;  // no item: the product's byte stays
    lurvo->PrepareStoreImage(2, 0, lurvo->GetRootItem(), image);
    EXPECT_EQ(image[0], 42);
    EXPECT_EQ(image[19], 0xAB);
    EXPECT_EQ(image[1000], 0xAB);
    // The product's own image is left alone.
    EXPECT_EQ(lurvo->GetImage()[19], 0);
}

// The stored document of a Lurvo at area 0, offset 0x14000: a length, then
// the deflated bytes.
void PutStoredDocument(FakeLink& link, const Util::Buffer& stored, std::int32_t length)
{
    Util::Buffer& area = link.areas[0];
    area.assign(0x18000, 0xFF);
    // The length may be negative, and shifting it as an unsigned number gives defined bytes: -1
    // becomes four times 0xFF, the same as the filled area around it.
    const auto raw = static_cast<std::uint32_t>(length);
    // Writes the lowest byte first, so a length of 0x123 is stored as 23 01 00 00.
    for (int i = 0; i < 4; ++i)
        area[0x14000 + i] = static_cast<unsigned char>(raw >> (8 * i));
    std::copy(stored.begin(), stored.end(), area.begin() + 0x14004);
}

// Compresses the characters of the text without a terminating zero, in the form the tests place in
// the link's memory.
Util::Buffer Deflate(const std::string& text)
{
    Util::Buffer input(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    Util::Buffer output;
    Util::CompressBuffer(input, output, true);
    return output;
}

// Reads a good document back and checks its text, its place in the temporary directory and its
// access rights. The caller receives a file and has to remove it.
TEST_F(FetchHooksTest, StoredConfigFileIsReadIntoAPrivateTemporaryFile)
{
    CProduct* lurvo = Make(ProductRoles::LurvoModel1());
    const std::string text = "<?xml version=\"1.0\"?><system version=\"3\"/>";
    const Util::Buffer stored = Deflate(text);
    PutStoredDocument(link, stored, static_cast<std::int32_t>(stored.size()));

    const Util::String name = lurvo->ReadStoredConfigFile(-1);
    ASSERT_FALSE(name.empty());
    std::ifstream file(name.c_str(), std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_EQ(content.str(), text);
    struct stat status {};
    ASSERT_EQ(::stat(name.c_str(), &status), 0);
    // The mask drops the file type bits. What remains must be 0600: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // Compares the directories themselves rather than their spelling, so a symbolic link or a
    // trailing slash makes no difference.
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(name.c_str()).parent_path(),
                                            std::filesystem::path(Util::FileName::GetTempDirectory().c_str())));
    std::filesystem::remove(name.c_str());
}

// Each case must give an empty name and leave no file, whether it fails on the length, in
// decompression or as XML.
TEST_F(FetchHooksTest, StoredConfigFileThatCannotBeUsedGivesNoFileAndLeavesNoneBehind)
{
    CProduct* lurvo = Make(ProductRoles::LurvoModel1());
    const Util::Buffer good = Deflate("<system/>");
    const Util::Buffer notXml = Deflate("<system>");
    Util::Buffer damaged = good;
    // Changes one byte inside the compressed data, while the length stays correct.
    damaged[4] ^= 0x5A;
    struct Case {
        const char* what;
        Util::Buffer bytes;
        std::int32_t length;
    };
    // The area ends at 0x18000, and behind the length at 0x14000 there is room for 0x3FFC bytes. A
    // length of 0x4000 is therefore 4 bytes too long.
    const Case cases[] = {
        {"empty place", {}, -1},
        {"zero length", good, 0},
        {"longer than the place", good, 0x4000},
        {"longer than any document", good, (1 << 20) + 1},
        {"damaged stream", damaged, static_cast<std::int32_t>(damaged.size())},
        {"not XML", notXml, static_cast<std::int32_t>(notXml.size())},
    };
    // Counts the entries of the temporary directory. The directory may hold other files, so only
    // the counts before and after are compared.
    const auto temporaries = [] {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(Util::FileName::GetTempDirectory().c_str()))
            ++count;
        return count;
    };
    const std::size_t before = temporaries();
    for (const Case& c : cases) {
        PutStoredDocument(link, c.bytes, c.length);
        EXPECT_TRUE(lurvo->ReadStoredConfigFile(-1).empty()) << c.what;
    }
    EXPECT_EQ(temporaries(), before);
}

// A controller that keeps user types, its document behind the type directory.
class TypeableController : public CProduct, public CTypeable {
public:
    // CProduct is listed first among the bases and is therefore complete when CTypeable receives
    // the pointer to it.
    explicit TypeableController(const CProductType* type) : CProduct(type, 1024), CTypeable(this) {}
};

TEST_F(FetchHooksTest, ProductsWithUserTypesReadTheDocumentOfTheType)
{
    // Lets the factory make a Mirta that keeps user types. The maker is taken out again right
    // after the one call that needs it.
    SetProductMaker(ProductClass::Mirta, [](const CProductType* type) { return new TypeableController(type); });
    CProduct* mirta = Make(ProductRoles::Mirta());
    SetProductMaker(ProductClass::Mirta, {});
    // The two bases are not related to each other, so the way from one to the other goes through a
    // dynamic cast, which answers null for a product without user types.
    auto* types = dynamic_cast<CTypeable*>(mirta);
    ASSERT_NE(types, nullptr);
    link.areas[0].assign(0x80000, 0xFF);
    link.areas[2] = Util::Buffer(2048);
    link.areas[12] = Util::Buffer(64);
    const std::string text = "<system version=\"3\"/>";
    const Util::Buffer stored = Deflate(text);
    document.storedCopy = stored;
    {
        CapturedReports steps;
        types->WriteUserType(-1, "Lounge");
    }
    // The type's document is the compressed copy itself, as long as its entry says.
    const int documents = types->GetFDIAddress() + 512;
    EXPECT_EQ(types->GetDocumentLength(0), static_cast<int>(stored.size()));
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), link.areas[0].begin() + documents));

    // Reads the document through the product and removes the temporary file, so it can be used for
    // both ways of storing.
    const auto readBack = [&] {
        const Util::String name = mirta->ReadStoredConfigFile(-1);
        EXPECT_FALSE(name.empty());
        std::ifstream file(name.c_str(), std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        std::filesystem::remove(name.c_str());
        return content.str();
    };
    EXPECT_EQ(readBack(), text);

    // A document stored as the whole record, its length first, still reads.
    Util::Buffer record(4);
    // One byte is enough for the length, since this short text compresses to far fewer than 256
    // bytes.
    record[0] = static_cast<unsigned char>(stored.size());
    record.insert(record.end(), stored.begin(), stored.end());
    std::copy(record.begin(), record.end(), link.areas[0].begin() + documents);
    const int header = types->GetFDIAddress();
    // The entry's length has to grow by the 4 bytes in front, or the end of the document would be
    // cut off.
    link.areas[0][header + 8] = static_cast<unsigned char>(record.size());
    link.areas[0][header + 9] = 0;
    EXPECT_EQ(readBack(), text);
    // A type without a document gives none.
    EXPECT_TRUE(mirta->ReadStoredConfigFile(9).empty());
}

TEST_F(FetchHooksTest, ModelsWithoutAStoredDocumentNeverTouchTheLink)
{
    CProduct* mavet = Make(ProductRoles::Mavet1());
    // The fault is set to strike at the next use of the link. Finding it still set at the end
    // shows that the link was not used.
    link.nextFault = FakeLink::Fault::Error;
    EXPECT_TRUE(mavet->ReadStoredConfigFile(-1).empty());
    EXPECT_EQ(link.nextFault, FakeLink::Fault::Error);
}

// In simulation the Falvo's document lies in area 0 at 0xFA000, with the same layout as the
// Lurvo's: four bytes of length, lowest first, then the compressed data.
TEST_F(FetchHooksTest, SimulatedFalvoIsReadWhereItsStoreWritesTheDocument)
{
    link.simulating = true;
    CProduct* falvo = Make(ProductRoles::Falvo());
    const Util::Buffer stored = Deflate("<system/>");
    Util::Buffer& area = link.areas[0];
    area.assign(0x100000, 0xFF);
    area[0xFA000] = static_cast<unsigned char>(stored.size());
    area[0xFA001] = area[0xFA002] = area[0xFA003] = 0;
    std::copy(stored.begin(), stored.end(), area.begin() + 0xFA004);
    const Util::String name = falvo->ReadStoredConfigFile(-1);
    EXPECT_FALSE(name.empty());
    std::filesystem::remove(name.c_str());
}

TEST_F(FetchHooksTest, SettingsNodeCarriesTheSavesIdAndEveryTopLevelItem)
{
    CProduct* lurvo = Make(ProductRoles::LurvoModel1());
    CProduct* plain = Make(ProductRoles::FmTuner());
    Util::BufferStream stream(0, Util::Stream::CREATE | static_cast<unsigned>(Util::Stream::FORMAT_XML));
    // Tells the writer that the document's head is already written, so the text starts directly
    // with the node.
    stream.GetWriter().headWritten = true;
    lurvo->WriteSettings(stream.GetWriter(), 0x2A);
    plain->WriteSettings(stream.GetWriter(), 0x2B);
    stream.Close();
    const std::string text = stream.GetText();
    // Searching backwards from position 0 can only match at the very start, so this checks the
    // beginning of the text. The id 0x2A is written with eight digits.
    EXPECT_EQ(text.rfind("<node id=\"0x0000002A\" name=\"Lurvo1\">", 0), 0u) << text;
    EXPECT_NE(text.find("<node name=\"Tuner\">"), std::string::npos);
    // The FM tuner was given the id 0x2B, and the missing id shows that no node was written for
    // it.
    EXPECT_EQ(text.find("0x0000002B"), std::string::npos);
}

}  // namespace
