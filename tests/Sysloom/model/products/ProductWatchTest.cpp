// The one watch on a product, a card or a connector: told once, however what
// it watches goes, and never fooled by something new made at the same
// address.

#include "catalogues/Roles.h"
#include "foundation/FileName.h"
#include "model/CardProducts.h"
#include "model/ModelTest.h"
#include "model/products/Product.h"
#include "model/products/ProductType.h"
#include "model/products/ProductClass.h"
#include "model/products/ProductWatch.h"
#include "model/system/Card.h"
#include "model/system/CardContainer.h"
#include "model/system/Connection.h"
#include "model/system/ConnectionType.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// A product of a class whose objects a test may delete as they are, without
// the teardown the model runs.
class BareProduct : public CProduct {
public:
    explicit BareProduct(const CProductType* type) : CProduct(type, 0) {}
};

class ProductWatchTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        SetProductMaker(ProductClass::Plain, [](const CProductType* type) { return new BareProduct(type); });
        product = Make(&row);
        ASSERT_NE(dynamic_cast<BareProduct*>(product), nullptr);
        ASSERT_FALSE(product->GetConnections().empty());
    }
    void TearDown() override
    {
        ModelTest::TearDown();
        SetProductMaker(ProductClass::Plain, {});
    }

    // A plain catalogue row with one output.
    const CConnectionType output{ConnectionKind::Analogue, ConnectorFlag::Output, "<AUTO>", -1, -1, ""};
    const CProductType row{"TESTCD", nullptr, 0x2000, 0u, &output, 1, 12, "TESTCD", WinUtil::CFileName(), 0};
    CardMakers makers;
    CProduct* product = nullptr;
};

}  // namespace

TEST_F(ProductWatchTest, AConnectorFreedAndAnotherMadeAtItsAddressReadsAsGone)
{
    CConnection* first = product->GetConnections().front();
    const CConnectorWatch watch(first);
    // Freed where its product holds it, and another of its kind made in its
    // place, as an allocator that hands the same block out again does.
    const CConnectionType type = first->GetType();
    first->~CConnection();
    CConnection* another = new (first) CConnection(type);
    another->SetProduct(product);
    ASSERT_EQ(product->GetConnections().front(), another);
    EXPECT_TRUE(watch.IsGone());
}

TEST_F(ProductWatchTest, AProductDeletedWithoutItsTeardownTellsTheWatchesOfItAndItsConnectors)
{
    const CProductWatch watch(product);
    const CConnectorWatch connector(product->GetConnections().front());
    delete static_cast<BareProduct*>(product);
    EXPECT_TRUE(watch.IsGone());
    EXPECT_TRUE(connector.IsGone());
}

TEST_F(ProductWatchTest, ACardTakenOutTellsTheWatchesOfItAndItsConnectorsOnce)
{
    CProduct* mirta = Make(ProductRoles::MirtaV5());
    CCardContainer* cards = CardsOf(mirta);
    ASSERT_NE(cards, nullptr);
    CCard* card = nullptr;
    ASSERT_TRUE(cards->AddCard(CardRoles::Digital5(), 1, &card));
    ASSERT_TRUE(card && !card->GetConnections().empty());
    int cardTold = 0;
    int connectorTold = 0;
    const CCardWatch cardWatch(card, [&] { ++cardTold; });
    const CConnectorWatch connectorWatch(card->GetConnections().front(), [&] { ++connectorTold; });
    EXPECT_FALSE(cardWatch.IsGone());
    EXPECT_FALSE(connectorWatch.IsGone());
    cards->RemoveCard(card, false);
    EXPECT_TRUE(cardWatch.IsGone());
    EXPECT_TRUE(connectorWatch.IsGone());
    // Told once each, though the product that held them is told later too.
    CProduct::Destroy(mirta);
    EXPECT_EQ(cardTold, 1);
    EXPECT_EQ(connectorTold, 1);
}
