/*
 * Checks the build and destroy cycle of the catalogue tables, which the whole test process shares.
 * The tests use BuildCatalogues and DestroyCatalogues directly instead of a fixture, so each one
 * brings the tables to the state it needs. Each ends with the tables built, which leaves them
 * usable for a test that runs afterwards.
 */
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
    // firstRow points into the tables destroyed here, so it is compared before this call and the
    // rebuilt tables are compared by text.
    DestroyCatalogues();
    BuildCatalogues();
    EXPECT_EQ(DescribeCatalogues(), first);
}

// Finding a type by code goes through an index of the rows: after a rebuild it
// answers the new rows, never those of the tables destroyed.
TEST(CatalogueLifecycleTest, TypesFoundAfterARebuildAreTheNewRows)
{
    BuildCatalogues();
    const std::string code = ProductTypes()[0]->GetCode();
    ASSERT_EQ(CProductType::Find(code.c_str()), ProductTypes()[0]);
    for (int build = 0; build < 3; ++build) {
        DestroyCatalogues();
        BuildCatalogues();
        EXPECT_EQ(CProductType::Find(code.c_str()), ProductTypes()[0]) << "build " << build;
        EXPECT_EQ(CProductType::Find(SourceTypes()[0]->GetCode()), SourceTypes()[0]) << "build " << build;
    }
}

}  // namespace
