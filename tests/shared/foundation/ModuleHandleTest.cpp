/*
 * Checks that a library that cannot be loaded gives null lookups and no exception, and that a
 * loaded one finds real symbols.
 */
#include "foundation/ModuleHandle.h"

#include <gtest/gtest.h>

namespace {

TEST(ModuleHandle, AMissingLibraryOnlySwitchesItsFeatureOff)
{
    WinUtil::CModuleHandle missing("libftd2xx-orvane-missing.so");
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(missing.GetProcAddress("FT_ListDevices"), nullptr);
    EXPECT_EQ(missing.name, "libftd2xx-orvane-missing.so");

    WinUtil::CModuleHandle zlib("libz.so.1");
    // Asserted, since the lookups below need it.
    ASSERT_TRUE(zlib.IsLoaded());
    EXPECT_NE(zlib.GetProcAddress("zlibVersion"), nullptr);
    EXPECT_EQ(zlib.GetProcAddress("NoSuchFunction"), nullptr);
}

}  // namespace
