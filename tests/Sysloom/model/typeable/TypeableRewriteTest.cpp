/*
 * Stores, deletes, renames, fetches and restores user types on the fake link, then checks the
 * bytes left in flash and settings memory. A test usually lays out a region, reads its directory
 * as the operations expect, runs an operation and compares the result with a copy taken before.
 * The fill bytes show where data came from: a type image holds its number, a document 0x40 plus
 * its entry number. The refusal tests also check that nothing was erased, since a rewrite empties
 * the whole region first.
 */
#include "TypeableFixture.h"

#include "catalogues/Roles.h"
#include "foundation/Exception.h"
#include "model/products/ModelRoomCorrection.h"
#include "model/products/Product.h"
#include "model/products/TypeableBackup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

// Twelve type slots of 1024 bytes from 0x70400 end here: 0x70400 + 0x3000 = 0x73400.
constexpr int mirtaHeader = 0x73400;
constexpr int mirtaDocuments = mirtaHeader + 512;

Util::Buffer Filled(std::size_t count, unsigned char byte)
{
    Util::Buffer buffer(count);
    std::memset(buffer.data(), byte, count);
    return buffer;
}

// Records the calls in place of doing the work, so a test can check how often a store asks for
// each.
class RecordingRoomCorrection : public CHeadlessRoomCorrection {
public:
    int directoryBuilds = 0;
    std::vector<int> storedShares;
    void BuildDirectory() override { ++directoryBuilds; }
    void StoreProfiles(int share) override { storedShares.push_back(share); }
};

class TypeableRewriteTest : public TypeableTest {
protected:
    // A Mirta controller holding the named types, documents of the lengths
    // and the type in use, its directory read as an operation would.
    CTypeable& Controller(const std::vector<Util::String>& names, const std::vector<int>& lengths, int inUse)
    {
        CTypeable& types = MakeTypeable(ProductRoles::Mirta());
        EXPECT_TRUE(product->IsController());
        LayOutRegion(types, names, lengths, inUse);
        types.ReadTypeDirectory(nullptr, nullptr);
        return types;
    }
    // The copy starts at the region's first byte, so address 0x73400 is compared with index
    // 0x3400. The range has to lie inside the region.
    bool SameBytes(int address, const Util::Buffer& before, int count)
    {
        return std::memcmp(Area0(address), before.data() + (address - RegionLink::regionBegin),
                           static_cast<std::size_t>(count)) == 0;
    }
    bool AllBytes(int address, int count, unsigned char byte)
    {
        for (int at = address; at < address + count; ++at)
            if (*Area0(at) != byte)
                return false;
        return true;
    }
    // Names are 16 bytes each, padded with spaces and without a terminator, so the length is
    // given. Index 11, the last of the twelve, lies at 0x70130.
    Util::String NameAt(int index) { return Util::String(reinterpret_cast<const char*>(Area0(0x70000 + 128 + 16 * index)), 16); }
};

}  // namespace

TEST_F(TypeableRewriteTest, StoringTheFirstUserTypeWritesTheDocumentTwice)
{
    CTypeable& types = Controller({}, {}, 0);
    document.storedCopy = Filled(300, 0x33);
    document.pathName = "/home/user/Living Room.ovl";
    types.WriteUserType(6, "Film night");

    EXPECT_EQ(*Area2(1022), 6);
    EXPECT_EQ(product->GetImage()[1022], 6);
    EXPECT_EQ(*Area0(0x70000 + 8), 1);
    EXPECT_EQ(NameAt(0), "Film night      ");
    // The settings sent are kept as the new type.
    EXPECT_EQ(std::memcmp(Area0(0x70400), Area2(0), 1024), 0);
    // Entry 0 belongs to the current settings and entry 1 to type 6. An entry takes 39 bytes: 8 of
    // time, 2 of length and 29 of name. Both must match in full, time included.
    EXPECT_EQ(std::memcmp(Area0(mirtaHeader), Area0(mirtaHeader + 39), 39), 0);
    EXPECT_EQ(StoredLength(types, 0), 300);
    EXPECT_EQ(Util::String(types.GetDocumentName(1)), "Living Room.ovl");
    std::uint64_t time = 0;
    std::memcpy(&time, Area0(mirtaHeader), 8);
    EXPECT_GT(time, 132000000000000000ULL);  // after 2019
    // Two copies of 300 bytes follow each other without a gap.
    EXPECT_TRUE(AllBytes(mirtaDocuments, 600, 0x33));
    EXPECT_EQ(StoredLength(types, 2), 0);
    EXPECT_EQ(region.erased[0], Util::Vector<int>{10});
    EXPECT_TRUE(std::filesystem::exists(types.GetLastBackup()));
}

TEST_F(TypeableRewriteTest, StoringTheCurrentSettingsChangesOnlyEntryZero)
{
    CTypeable& types = Controller({"Film", "Music"}, {100, 120, 140}, 7);
    const Util::Buffer before = RegionBytes();
    document.storedCopy = Filled(200, 0x55);
    types.WriteUserType(-1, "");

    EXPECT_EQ(*Area2(1022), 6);
    EXPECT_EQ(StoredLength(types, 0), 200);
    // The twelve entries after entry 0 belong to the user types and must keep their bytes, times
    // included.
    EXPECT_TRUE(SameBytes(mirtaHeader + 39, before, 12 * 39));
    EXPECT_TRUE(AllBytes(mirtaDocuments, 200, 0x55));
    // The new document is 200 bytes where the old one had 100, so the two kept documents move up
    // by 100 while their contents stay.
    EXPECT_TRUE(AllBytes(mirtaDocuments + 200, 120, 0x41));
    EXPECT_TRUE(AllBytes(mirtaDocuments + 320, 140, 0x42));
    EXPECT_TRUE(SameBytes(0x70400, before, 2 * 1024));
    // The directory takes 694 bytes: 512 and the 182 of the profile block.
    EXPECT_TRUE(SameBytes(0x70000, before, 694));
}

TEST_F(TypeableRewriteTest, DeletingMovesTheTypesAndTheTypeInUse)
{
    // One deletion: the type to delete, the type in use before and after it, and the number and
    // names of the types that remain.
    struct Case {
        int deleted;
        int inUseBefore;
        int inUseAfter;
        int countAfter;
        const char* firstNames;
    };
    const Case cases[] = {
        {7, 7, 0, 2, "A C"},    // the type in use
        {6, 8, 7, 2, "B C"},    // below the type in use: area 2 rewritten
        {8, 7, 7, 2, "A B"},    // above it
        {CTypeable::allUserTypes, 2, 2, 0, ""},  // a factory type stays
        {CTypeable::allUserTypes, 8, 0, 0, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.deleted);
        // Each case needs a fresh region and product, so the fixture is torn down and set up by
        // hand. The framework's own calls enclose the loop.
        TearDown();
        SetUp();
        CTypeable& types = Controller({"A", "B", "C"}, {100, 110, 120, 130}, test.inUseBefore);
        // Clears the settings so that a full rewrite shows up at byte 10. The type in use at 1022
        // lies beyond the 1000 bytes and survives.
        std::memset(Area2(0), 0, 1000);
        types.DeleteUserType(test.deleted);
        EXPECT_EQ(*Area2(1022), test.inUseAfter);
        EXPECT_EQ(types.GetCurrentType(), test.inUseAfter);
        EXPECT_EQ(types.GetStoredCount(), test.countAfter);
        Util::String names;
        for (int type = 6; type < 6 + test.countAfter; ++type)
            names += (names.empty() ? "" : " ") + types.GetTypeName(type);
        EXPECT_EQ(names, test.firstNames);
        // Closing the gap must leave the last name slot blank.
        EXPECT_EQ(NameAt(11), Util::String(16, ' '));
        if (test.deleted == 6) {
            // Area 2 was written whole again; the types and documents moved down.
            EXPECT_EQ(*Area2(10), product->GetImage()[10]);
            // Slot 0 now holds the image of the former type 7, and slot 1 that of the former type
            // 8.
            EXPECT_TRUE(AllBytes(0x70400, 1024, 7));
            EXPECT_TRUE(AllBytes(0x70800, 1024, 8));
            // The deleted type's document had 110 bytes. Entry 1 now has the 120 of the next one,
            // whose bytes follow directly after the 100 of entry 0.
            EXPECT_EQ(StoredLength(types, 1), 120);
            EXPECT_EQ(StoredLength(types, 3), 0);
            EXPECT_TRUE(AllBytes(mirtaDocuments, 100, 0x40));
            EXPECT_TRUE(AllBytes(mirtaDocuments + 100, 120, 0x42));
            EXPECT_TRUE(AllBytes(mirtaDocuments + 220, 130, 0x43));
        }
        if (test.deleted == CTypeable::allUserTypes) {
            // Two 0xFF bytes in the length field read as -1, unlike the 0 of an entry without a
            // document.
            EXPECT_EQ(StoredLength(types, 0), -1);
        }
    }
}

TEST_F(TypeableRewriteTest, DeletingATypeThatIsNotStoredChangesNothing)
{
    CTypeable& types = Controller({"A", "B"}, {}, 6);
    try {
        types.DeleteUserType(8);
        FAIL() << "no error";
    } catch (const Util::Exception& error) {
        // The message counts user types from 1, so type 8 is number 8 - 6 + 1 = 3.
        EXPECT_STREQ(error.what(), "User type 3 does not exist in the product");
    }
    EXPECT_TRUE(region.erased.empty());
}

TEST_F(TypeableRewriteTest, RenamingKeepsTypesAndDocumentsOfAnyProduct)
{
    // The first product made is the controller, so the Mirta made next is an ordinary product, and
    // renaming has to work there too.
    Make(ProductRoles::TavinV4());  // the controller
    CTypeable& types = MakeTypeable(ProductRoles::Mirta());
    LayOutRegion(types, {"A", "B"}, {100, 120, 140}, 7);
    const Util::Buffer before = RegionBytes();
    types.ReadTypeDirectory(nullptr, nullptr);
    types.RenameUserType(7, "Party");
    EXPECT_EQ(NameAt(1), "Party           ");
    EXPECT_TRUE(SameBytes(0x70400, before, 2 * 1024));
    // 507 bytes are the 13 entries of 39: one for the current settings and twelve for the user
    // types. The 360 below are the documents, 100 + 120 + 140.
    EXPECT_TRUE(SameBytes(mirtaHeader, before, 507));
    EXPECT_TRUE(SameBytes(mirtaDocuments, before, 360));
    // Types 6 and 7 are stored, so 8 has nothing to rename.
    EXPECT_THROW(types.RenameUserType(8, "x"), Util::Exception);
}

TEST_F(TypeableRewriteTest, ProgressTotalsCountTheTransfers)
{
    CTypeable& types = Controller({"A", "B"}, {100, 120, 140}, 7);
    types.WriteUserType(-1, "");
    // Image 1024, header 507 and documents 360 read, two types read, then
    // directory 694, two types and the header written.
    EXPECT_EQ(region.lastTotal, 1024 + 507 + 360 + 2048 + 694 + 2048 + 507 + 1500);
    // Fails if a transfer went past the announced total. The check comes before the rename because
    // the largest value is not reset, while the total drops from 8688 to 5484.
    EXPECT_LE(region.largestDone, region.lastTotal);

    types.RenameUserType(6, "Z");
    EXPECT_EQ(region.lastTotal, 2 * 1024 * 2 + 1388);
    types.DeleteUserType(6);
    EXPECT_EQ(region.lastTotal, 2 * 1024 * 2 + 1388);
}

TEST_F(TypeableRewriteTest, FetchingReadsTheTypeIntoTheImage)
{
    CTypeable& types = Controller({"A", "B"}, {}, 7);
    region.identity = Util::ProductID();
    types.FetchType(7);
    ASSERT_TRUE(product->CommitFetch());
    // Type 7 lies in slot 1, which is filled with 7. Checking the first and last byte shows that
    // the whole image came across.
    EXPECT_EQ(product->GetImage()[0], 7);
    EXPECT_EQ(product->GetImage()[1023], 7);
    // Type -1 fetches the current settings. The fill stops at byte 999, so the type in use at 1022
    // is still 7 afterwards.
    std::memset(Area2(0), 0x21, 1000);
    types.FetchType(-1);
    ASSERT_TRUE(product->CommitFetch());
    EXPECT_EQ(product->GetImage()[999], 0x21);
    EXPECT_EQ(product->GetImage()[1022], 7);
    // Image 1024, directory 694, type in use 1 and header 507 counted.
    EXPECT_EQ(region.lastTotal, 1024 + 694 + 1 + 507 + 1500);
}

TEST_F(TypeableRewriteTest, TheLinkStopsCountingOnEveryWayOut)
{
    CTypeable& types = Controller({"A"}, {100, 100}, 6);
    region.failWhileCounting = true;
    EXPECT_THROW(types.WriteUserType(-1, ""), Util::Exception);
    // Shows that the error came from the counting pass and not from an earlier refusal. The flag
    // is cleared before the fetch so that the second check stands for itself.
    EXPECT_TRUE(region.countingWhenFailed);
    // A link left counting would only count the next operation's transfers and not carry them out.
    EXPECT_FALSE(region.counting);
    region.countingWhenFailed = false;
    EXPECT_THROW(types.FetchType(6), Util::Exception);
    EXPECT_TRUE(region.countingWhenFailed);
    EXPECT_FALSE(region.counting);
    EXPECT_EQ(region.erases, 0);
}

// Covers two separate limits, the signed 16-bit length of one document and the room for all of
// them together. The error must name the product, the size asked for and the limit.
TEST_F(TypeableRewriteTest, DocumentsThatDoNotFitAreRefusedBeforeTheErase)
{
    struct Case {
        const CProductType* (*type)();
        std::vector<int> lengths;
        int storedType;
        std::size_t document;
        const char* sizes[2];
    };
    const Case cases[] = {
        // One document longer than an FDI length can say.
        {ProductRoles::Mirta, {100}, -1, 40000, {"40000", "32767"}},
        // The Hovan's region has room for 39424 bytes of documents.
        {ProductRoles::Hovan, {100, 30000}, 7, 20000, {"70000", "39424"}},
    };
    for (const Case& test : cases) {
        TearDown();
        SetUp();
        CTypeable& types = MakeTypeable(test.type());
        LayOutRegion(types, {"A"}, test.lengths, 6);
        types.ReadTypeDirectory(nullptr, nullptr);
        const Util::Buffer before = RegionBytes();
        document.storedCopy = Filled(test.document, 1);
        try {
            types.WriteUserType(test.storedType, "New");
            // Records the failure and goes on, so the remaining case still runs.
            ADD_FAILURE() << "no error";
        } catch (const Util::Exception& error) {
            const std::string text = error.what();
            EXPECT_NE(text.find(product->GetDisplayName()), std::string::npos) << text;
            for (const char* size : test.sizes)
                EXPECT_NE(text.find(size), std::string::npos) << text;
        }
        EXPECT_EQ(region.erases, 0);
        EXPECT_TRUE(RegionBytes() == before);
    }
}

TEST_F(TypeableRewriteTest, AFailureAfterTheEraseSaysToStoreTheTypesAgainAndKeepsABackupThatRestoresTheRegion)
{
    CTypeable& types = Controller({"A", "B"}, {100, 120, 140}, 7);
    const Util::Buffer before = RegionBytes();
    region.failAfterErase = true;
    try {
        types.RenameUserType(6, "New");
        FAIL() << "no error";
    } catch (const Util::Exception& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("The product did not answer."), std::string::npos);
        // The remedy the user has in hand; no file that nothing in the program reads.
        EXPECT_NE(text.find("were only partly written, so the product may have lost some of them. Store each of its "
                            "user types again."),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find(types.GetLastBackup().string()), std::string::npos) << text;
    }
    // The erase went through and the first write after it failed, so the region is no longer what
    // it was.
    EXPECT_FALSE(RegionBytes() == before);
    struct stat status {};
    ASSERT_EQ(stat(types.GetLastBackup().c_str(), &status), 0);
    // The backup is readable and writable by its owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // The earlier erase still counts, so with the flag left on the restore's own writes would fail
    // as well.
    region.failAfterErase = false;
    types.RestoreBackup(types.GetLastBackup());
    EXPECT_TRUE(RegionBytes() == before);
    EXPECT_EQ(types.GetTypeName(6), "A");
}

TEST_F(TypeableRewriteTest, BackupsThatDoNotFitAreRefused)
{
    CTypeable& types = Controller({"A"}, {100, 100}, 6);
    // The rename is here to produce a real backup, which the cases below cut short or offer to
    // another product.
    types.RenameUserType(6, "B");
    const std::filesystem::path good = types.GetLastBackup();
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::filesystem::path cut = good.parent_path() / "cut.typebackup";
    // The temporary stream closes at the end of the statement, so the shortened file is complete
    // on disk before it is read.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() - 1);
    EXPECT_THROW(types.RestoreBackup(cut), Util::Exception);
    EXPECT_THROW(types.RestoreBackup(good.parent_path() / "missing.typebackup"), Util::Exception);
    // What is no backup file is refused at once, unread, its kind said.
    const std::filesystem::path pipe = good.parent_path() / "pipe.typebackup";
    const std::filesystem::path device = good.parent_path() / "device.typebackup";
    // Opening a pipe that has no writer would block the test, so the kind has to be checked before
    // the file is opened.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The device is reached through a link and its data has no end, so the check must look at the
    // link's target.
    std::filesystem::create_symlink("/dev/zero", device);
    for (const auto& [file, kind] : {std::pair{pipe, "a pipe"}, std::pair{device, "a device"}}) {
        try {
            types.RestoreBackup(file);
            ADD_FAILURE() << file << " was read";
        } catch (const Util::Exception& refused) {
            EXPECT_NE(std::string(refused.what()).find("The user-type backup " + file.string() + " is " + kind +
                                                       ", not a file."),
                      std::string::npos)
                << refused.what();
        }
    }

    CTypeable hovan(Make(ProductRoles::Hovan()));
    EXPECT_THROW(hovan.RestoreBackup(good), Util::Exception);
    // The one erase is the rename's; the refused restores added none.
    EXPECT_EQ(region.erases, 1);
}

TEST_F(TypeableRewriteTest, TheTenNewestBackupsOfAProductAreKept)
{
    TypeBackup backup;
    backup.typeSize = 1024;
    // Two more than are kept, so the two oldest must go. The slash in the second argument becomes
    // an underscore in the file name.
    for (int count = 0; count < 12; ++count)
        TypeBackups::Write(backup, "9MR10", "1234/5678");
    // A backup under another name must neither push out the first ten nor be removed with them.
    TypeBackups::Write(backup, "9MR10", "other");
    int mine = 0, others = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TypeBackups::Folder())) {
        const std::string name = entry.path().filename().string();
        (name.starts_with("9MR10-1234_5678-") ? mine : others) += 1;
    }
    EXPECT_EQ(mine, 10);
    EXPECT_EQ(others, 1);
}

TEST_F(TypeableRewriteTest, AHovanStoreWritesBackTheProfileBlockItRead)
{
    RecordingRoomCorrection roomCorrection;
    SetModelRoomCorrection(&roomCorrection);
    CTypeable& types = MakeTypeable(ProductRoles::Hovan());
    LayOutRegion(types, {"A"}, {}, 6);
    unsigned char* block = Area0(0x70000 + 512);
    // Builds a block of 14-byte entries, each a number followed by a 10-byte name. The 0xFF at 28
    // ends the list after two, the size expected of the type table below.
    std::memset(block, 0, 182);
    block[0] = 0;
    std::memcpy(block + 1, "Bypassed  ", 10);
    block[14] = 3;
    std::memcpy(block + 15, "Cinema    ", 10);
    block[28] = 0xFF;
    const Util::Buffer before = RegionBytes();
    types.ReadTypeDirectory(nullptr, nullptr);
    ASSERT_EQ(types.GetTypeTable().size(), 2u);
    types.WriteUserType(-1, "");
    // The recorder is a local object, so it is unregistered before the test body ends and the
    // fixture tears down.
    SetModelRoomCorrection(nullptr);
    EXPECT_TRUE(SameBytes(0x70000 + 512, before, 182));
    EXPECT_EQ(roomCorrection.directoryBuilds, 2);
    EXPECT_EQ(roomCorrection.storedShares, std::vector<int>{10});
}
