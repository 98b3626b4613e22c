#include "CatalogueTestSupport.h"

#include "foundation/Exception.h"

namespace {

TEST(CatalogueLifecycleTest, TablesReadBeforeTheBuildThrowInsteadOfLookingEmpty)
{
    DestroyCatalogues();
    EXPECT_FALSE(AreCataloguesBuilt());
    EXPECT_THROW(ProductTypes(), Util::Exception);
    EXPECT_THROW(SpeakerTypes(), Util::Exception);
    EXPECT_THROW(CardTypeList(CardList::Hovan), Util::Exception);
    EXPECT_THROW(CProductType::Find("DVD"), Util::Exception);
    BuildCatalogues();
    EXPECT_TRUE(AreCataloguesBuilt());
    EXPECT_NO_THROW(ProductTypes());
}

TEST(CatalogueLifecycleTest, DestroyAndRebuildGiveEqualTables)
{
    BuildCatalogues();
    const std::string first = DescribeCatalogues();
    const CProductType* firstRow = ProductTypes()[0];
    BuildCatalogues();
    EXPECT_EQ(ProductTypes()[0], firstRow) << "a second build keeps the tables";
    DestroyCatalogues();
    BuildCatalogues();
    EXPECT_EQ(DescribeCatalogues(), first);
}

}  // namespace
