// Storing profiles into a controller: over the maintenance protocol to a
// product's boot loader on a pseudo-terminal, read back from its memory; and
// the refusals, which come before anything is written.

#include "BootLoader.h"
#include "RoomCorrectionFixture.h"

#include "roomcorrection/Biquad.h"
#include "roomcorrection/Profile.h"
#include "roomcorrection/ProfileStore.h"
#include "roomcorrection/RoomCorrectionSeam.h"

#include "catalogues/Roles.h"
#include "comms/OrletFile.h"
#include "foundation/Exception.h"
#include "model/products/Typeable.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Tulme;
using TestSupport::BootLoader;

namespace {

constexpr int flashCode = 0x0001;
// Start of the profile block within the area named by blockAreaCode. The directory goes elsewhere,
// into the flash.
constexpr int blockOffset = 0x18000;

// A controller with its boot loader on a pseudo-terminal that names no model
// of the maker's (a test product), the link opened on it and registered.
struct LineProduct {
    // The memory is filled before the link opens, and the link is registered only once it is open,
    // so code that asks for the product link never meets a half-prepared one.
    explicit LineProduct(std::vector<unsigned char> flash)
        : product("Test controller"), loader(product, Options())
    {
        loader.SetMemory(flashCode, std::move(flash));
        link.Open(product.SlavePath().c_str(), false, false);
        SetProductLink(&link);
    }
    ~LineProduct()
    {
        // The body runs before the members are destroyed, so the link closes while the loader and
        // the pseudo-terminal still exist. The earlier link is then registered again, as this one
        // is about to go.
        link.Close(true);
        SetProductLink(previous);
    }
    static BootLoader::Options Options()
    {
        BootLoader::Options options;
        options.code = "TST";
        return options;
    }

    // The order of the members matters. The earlier link is noted before the constructor body
    // replaces it, and the product has to exist before the clock and the loader that are built
    // from it. Destruction runs the other way round.
    IProductLink* previous = &GetProductLink();
    TestSupport::SimulatedProduct product;
    Platform::ScopedClock clock{product.Clock()};
    BootLoader loader;
    MFCUtil::COrletFile link;
};

class ProfileStoreTest : public RoomCorrectionTest {
protected:
    static void AddFilter(CProfile& profile, int Fc, std::uint32_t channels)
    {
        CBiquad& filter = *profile.GetBiquad(profile.AddBiquad());
        filter.Fc = Fc;
        filter.Fr = 3.5;
        filter.Fe = 5.2;
        filter.channels = channels;
    }
    // Profiles go into a list shared through CProfile, so the looping tests call DeleteAll after
    // each case. Lounge is at index 0 and Cinema at index 1.
    static void TwoProfiles()
    {
        CProfile* lounge = CProfile::Create(0, "Lounge");
        AddFilter(*lounge, 40, 1);
        AddFilter(*lounge, 63, 3);
        AddFilter(*CProfile::Create(0, "Cinema"), 80, 2);
    }
    // Everything a store could have written.
    Util::Buffer Written() const
    {
        Util::Buffer all;
        for (const auto& [area, bytes] : link.areas)
            all.insert(all.end(), bytes.begin(), bytes.end());
        return all;
    }
    void GiveFakeLinkItsAreas()
    {
        for (int area : {0, 5, 10})
            link.areas[area] = Util::Buffer(std::size_t(0x80000));
    }
};

TEST_F(ProfileStoreTest, BlockAndDirectoryReachTheControllersMemory)
{
    struct Case {
        const CProductType* row;
        int blockAreaCode;
        // The erased segment cannot be read off the address: 0x70000 goes with segment 7, but
        // 0x50000 goes with segment 8, so each row lists both.
        int directoryAddress;  // in the flash
        std::vector<int> erased;
    };
    const Case cases[] = {
        {ProductRoles::Hovan(), 0x1F50, 0x70000 + 512, {7}},
        {ProductRoles::TavinV8(), 0xCC88, 0x50000, {8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row->GetFileName());
        UseController(c.row);
        TwoProfiles();
        Util::Buffer block;
        // The expected block and directory are built before the store, from the same profiles that
        // StoreProfiles will write.
        ASSERT_TRUE(CProfile::MakeBlock(block));
        const Util::Buffer directory = CProfile::MakeDirectory();

        LineProduct line(std::vector<unsigned char>(0x80000, 0));
        Tulme::StoreProfiles(100);
        const std::vector<unsigned char> dsp = line.loader.Memory(c.blockAreaCode);
        // The size is asserted first because the comparison below would otherwise read past the
        // end of a shorter area.
        ASSERT_GE(dsp.size(), blockOffset + block.size());
        EXPECT_TRUE(std::equal(block.begin(), block.end(), dsp.begin() + blockOffset));
        const std::vector<unsigned char> flash = line.loader.Memory(flashCode);
        // The type directory carries the directory's first 182 bytes; its own
        // place carries all 183.
        const std::size_t stored = c.erased == std::vector<int>{7} ? 182 : 183;
        EXPECT_TRUE(std::equal(directory.begin(), directory.begin() + stored, flash.begin() + c.directoryAddress));
        EXPECT_EQ(line.loader.ErasedSegments(), c.erased);
        // A store also brings the controller's profile block in memory into line with what was
        // written.
        EXPECT_EQ(std::memcmp(Controller().GetProfileBlock().data(), directory.data(), stored), 0);
        CProfile::DeleteAll();
    }
}

TEST_F(ProfileStoreTest, AStoreThatCannotGoThroughWritesNothing)
{
    // The areas have to exist before the snapshot is taken, or adding them would itself look like
    // a write.
    GiveFakeLinkItsAreas();
    const Util::Buffer before = Written();
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* message;
    };
    const Case cases[] = {
        {"a product of the maker's with the placeholder image",
         [this] {
             TwoProfiles();
             link.identity.NormaliseModelName("HVN-1");
         },
         "lacks the product's room correction image"},
        {"thirteen profiles",
         [] {
             for (int j = 0; j < 13; ++j)
                 AddFilter(*CProfile::Create(0, Util::String::Format("P%d", j)), 40, 1);
         },
         "at most 12"},
        {"a filter the block cannot hold",
         [] {
             TwoProfiles();
             AddFilter(*CProfile::GetAt(1), 300, 1);
         },
         "300 Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the model name set by the first case. Otherwise the later cases could be refused
        // for the missing image and not for their own reason.
        link.identity = Util::ProductID();
        c.arrange();
        try {
            Tulme::StoreProfiles(100);
            ADD_FAILURE() << "stored";
        } catch (const Util::Exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        EXPECT_TRUE(Written() == before);
        // Unchanged bytes alone would not reveal an erase, which the fake link lists on its own.
        EXPECT_TRUE(link.erased.empty());
        CProfile::DeleteAll();
    }
}

TEST_F(ProfileStoreTest, StoringUserTypesLeavesAMakersProductItsOwnProfiles)
{
    // The registration is global and is taken back with SetModelRoomCorrection(nullptr) at the
    // end.
    RegisterModelRoomCorrection();
    GiveFakeLinkItsAreas();
    const Util::Buffer before = Written();
    link.identity.NormaliseModelName("HVN-1");
    {
        // Without profiles there is nothing the settings' store leaves out.
        ReportLog quiet;
        GetModelRoomCorrection().StoreProfiles(10);
        EXPECT_TRUE(quiet.At(1).empty());
    }
    TwoProfiles();
    const auto block = Controller().GetProfileBlock();
    // The block is a view of the controller's memory, so later changes show through it. Comparing
    // needs a separate copy of the bytes as they were.
    const Util::Buffer asRead(block.data(), block.size());
    ReportLog log;
    GetModelRoomCorrection().BuildDirectory();
    // The reason that StoreProfiles in Tulme throws arrives here as a logged warning, so the
    // caller's store of the settings can go on.
    GetModelRoomCorrection().StoreProfiles(10);
    EXPECT_TRUE(std::equal(asRead.begin(), asRead.end(), block.begin()));
    // The settings went in: the warning says only that the profiles did not.
    ASSERT_EQ(log.At(1).size(), 1u);
    EXPECT_NE(log.At(1)[0].find("lacks the product's room correction image"), std::string::npos) << log.At(1)[0];
    EXPECT_EQ(log.At(1)[0].find("nothing was written"), std::string::npos) << log.At(1)[0];
    EXPECT_TRUE(log.At(2).empty());
    EXPECT_TRUE(Written() == before);

    // A test product takes them: the directory follows the profiles.
    link.identity = Util::ProductID();
    // The block is cleared so that a match with the directory can only come from the
    // BuildDirectory call that follows.
    std::memset(block.data(), 0, block.size());
    GetModelRoomCorrection().BuildDirectory();
    const Util::Buffer directory = CProfile::MakeDirectory();
    EXPECT_TRUE(std::equal(directory.begin(), directory.end(), block.begin()));
    SetModelRoomCorrection(nullptr);
}

}  // namespace
