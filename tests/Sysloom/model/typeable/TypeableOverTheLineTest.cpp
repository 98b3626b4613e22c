// User types over the maintenance protocol to a product's boot loader on a
// pseudo-terminal: what a rewrite does when the line fails after the erase,
// and what it refuses before it.

#include "BootLoader.h"
#include "TypeableFixture.h"

#include "catalogues/Roles.h"
#include "comms/OrletFile.h"
#include "foundation/Exception.h"
#include "model/products/Product.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using MFCUtil::COrletFile;
using TestSupport::BootLoader;

constexpr int flashCode = 0x0001;
constexpr int regionBegin = 0x70000;
constexpr int regionEnd = 0x80000;

// A product with its boot loader on a pseudo-terminal, the link opened on it
// and registered as the product link.
struct LineProduct {
    explicit LineProduct(const std::vector<unsigned char>& flash) : loader(product, BootLoader::Options{})
    {
        loader.SetMemory(flashCode, flash);
        link.Open(product.SlavePath().c_str(), false, false);
        SetProductLink(&link);
    }
    ~LineProduct() { SetProductLink(nullptr); }
    std::vector<unsigned char> Region()
    {
        std::vector<unsigned char> flash = loader.Memory(flashCode);
        return {flash.begin() + regionBegin, flash.begin() + regionEnd};
    }

    TestSupport::SimulatedProduct product;
    Platform::ScopedClock clock{product.Clock()};
    BootLoader loader;
    COrletFile link;
};

class TypeableOverTheLineTest : public TypeableTest {
protected:
    // The flash of a Mirta controller with two user types and three documents,
    // laid out as the fake link's area 0 holds it.
    std::vector<unsigned char> TwoTypes(CTypeable& types)
    {
        LayOutRegion(types, {"Film", "Music"}, {200, 150, 100}, 7);
        const Util::Buffer& flash = region.areas[0];
        return {flash.begin(), flash.end()};
    }
};

}  // namespace

TEST_F(TypeableOverTheLineTest, ALineThatFallsSilentAfterTheEraseLeavesABackupThatRestoresTheTypes)
{
    CTypeable& types = MakeTypeable(ProductRoles::Mirta());
    const std::vector<unsigned char> flash = TwoTypes(types);
    std::vector<unsigned char> before;
    std::filesystem::path backup;
    {
        LineProduct line(flash);
        before = line.Region();
        types.ReadTypeDirectory(nullptr, nullptr);
        ASSERT_EQ(types.GetStoredCount(), 2);
        line.loader.GetFaults()->silentAfterErase = true;
        try {
            types.RenameUserType(7, "Party");
            FAIL() << "no error";
        } catch (const Util::Exception& error) {
            backup = types.GetLastBackup();
            EXPECT_NE(std::string(error.what()).find("Store each of its user types again."), std::string::npos)
                << error.what();
        }
        EXPECT_EQ(line.loader.ErasedSegments(), std::vector<int>{10});
    }
    // The product after a power cycle: the erase emptied its region.
    std::vector<unsigned char> erased = flash;
    std::fill(erased.begin() + regionBegin, erased.begin() + regionEnd, 0xFF);
    LineProduct line(erased);
    types.RestoreBackup(backup);
    EXPECT_TRUE(line.Region() == before);
    EXPECT_EQ(types.GetTypeName(7), "Music");
}

TEST_F(TypeableOverTheLineTest, AnOversizeDocumentIsRefusedWithNothingErased)
{
    CTypeable& types = MakeTypeable(ProductRoles::Mirta());
    LineProduct line(TwoTypes(types));
    const std::vector<unsigned char> before = line.Region();
    types.ReadTypeDirectory(nullptr, nullptr);
    document.storedCopy = Util::Buffer(40000);
    EXPECT_THROW(types.WriteUserType(8, "Party"), Util::Exception);
    EXPECT_TRUE(line.loader.ErasedSegments().empty());
    EXPECT_TRUE(line.Region() == before);
    EXPECT_FALSE(COrletFile::IsCountOnly());
}
