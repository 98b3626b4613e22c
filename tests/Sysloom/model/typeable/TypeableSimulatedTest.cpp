// User types stored into and read back from developer mode's simulated
// product: the real link over its area files, the counting pass included.

#include "TypeableFixture.h"

#include "catalogues/Roles.h"
#include "comms/OrletFile.h"
#include "model/products/Product.h"

#include <gtest/gtest.h>

namespace {

using MFCUtil::COrletFile;

// The simulation is process-wide: switched off again on every way out.
struct SimulatedLink {
    SimulatedLink()
    {
        COrletFile::SetSimulation("MRT-10", 0, 0);
        link.Open("COM1", false, false);
        SetProductLink(&link);
    }
    ~SimulatedLink()
    {
        SetProductLink(nullptr);
        link.Close(true);
        COrletFile::SetSimulation("", 0, 0);
    }
    COrletFile link;
};

}  // namespace

TEST_F(TypeableTest, TypesStoredIntoASimulatedProductReadBack)
{
    SimulatedLink simulated;
    CTypeable& types = MakeTypeable(ProductRoles::Mirta());
    int typeInUse = -1;
    types.ReadTypeDirectory(&typeInUse, nullptr);
    EXPECT_EQ(types.GetStoredCount(), 0);
    EXPECT_EQ(typeInUse, 0);

    document.storedCopy = Util::Buffer(300);
    document.storedCopy[0] = 0x2C;
    document.storedCopy[1] = 0x01;
    types.WriteUserType(6, "Film");
    types.WriteUserType(7, "Music");
    EXPECT_FALSE(COrletFile::IsCountOnly());

    CTypeable reread(product);
    reread.ReadTypeDirectory(&typeInUse, nullptr);
    EXPECT_EQ(reread.GetStoredCount(), 2);
    EXPECT_EQ(reread.GetTypeName(6), "Film");
    EXPECT_EQ(reread.GetTypeName(7), "Music");
    EXPECT_EQ(typeInUse, 7);
    int area = -1, offset = 0, length = 0;
    ASSERT_TRUE(reread.GetUserTypeLocation(7, area, offset, length));
    EXPECT_EQ(offset, 0x73400 + 512 + 2 * 300);
    EXPECT_EQ(length, 300);

    reread.DeleteUserType(6);
    EXPECT_EQ(reread.GetStoredCount(), 1);
    EXPECT_EQ(reread.GetTypeName(6), "Music");
    EXPECT_EQ(reread.GetCurrentType(), 6);
}
