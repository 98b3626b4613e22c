// Fetching and storing types change the product's image and items only on the
// user-interface thread: a fetch fills a scratch image the product takes over
// later, a store sends a merged copy of the image.

#include "TypeableFixture.h"

#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/products/ModelShell.h"
#include "model/products/Product.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// The fake shell, which also tells the test when handed-over work is done.
class HandOverWatchingShell : public FakeShell {
public:
    std::function<void()> afterWork;
    void RunOnUiThread(const std::function<void()>& work) override
    {
        FakeShell::RunOnUiThread(work);
        if (afterWork)
            afterWork();
    }
};

std::vector<int> ItemValues(CProduct& product)
{
    std::vector<int> values;
    product.GetRootItem()->VisitWith([&values](CItem* item) {
        values.push_back(item->GetValue());
        return true;
    });
    return values;
}

class TypeableHandOverTest : public TypeableTest {
protected:
    void SetUp() override
    {
        TypeableTest::SetUp();
        SetModelShell(&uiShell);
    }

    // A Mirta controller holding two user types, the second in use, whose
    // current settings differ from its image.
    CTypeable& Controller()
    {
        CTypeable& types = MakeTypeable(ProductRoles::Mirta());
        LayOutRegion(types, {"A", "B"}, {100, 110, 120}, 7);
        types.ReadTypeDirectory(nullptr, nullptr);
        std::memset(Area2(0), 0x21, 1000);
        return types;
    }

    HandOverWatchingShell uiShell;
};

}  // namespace

TEST_F(TypeableHandOverTest, AFetchThatFailsOrIsRefusedLeavesImageAndItemsAsTheyWere)
{
    CTypeable& types = Controller();
    const Util::Buffer image = product->GetImage();
    const std::vector<int> values = ItemValues(*product);

    // The settings read itself, and the last read of the directory after it.
    for (int type : {-1, 7})
        for (int transfersBefore : {0, 4})
            for (FakeLink::Fault fault : {FakeLink::Fault::Error, FakeLink::Fault::Cancel, FakeLink::Fault::ShortRead}) {
                SCOPED_TRACE(testing::Message() << "type " << type << ", fault after " << transfersBefore
                                                << " transfers, fault " << static_cast<int>(fault));
                region.transfersBeforeFault = transfersBefore;
                region.laterFault = fault;
                EXPECT_ANY_THROW(types.FetchType(type));
                EXPECT_FALSE(product->CommitFetch());
                EXPECT_EQ(product->GetImage(), image);
                EXPECT_EQ(ItemValues(*product), values);
            }
    region.transfersBeforeFault = -1;
    EXPECT_ANY_THROW(types.FetchType(3));
    EXPECT_FALSE(product->CommitFetch());

    // A fetch that succeeds changes nothing until the product takes it over.
    types.FetchType(-1);
    EXPECT_EQ(product->GetImage(), image);
    ASSERT_TRUE(product->CommitFetch());
    EXPECT_EQ(product->GetImage()[0], 0x21);
    EXPECT_EQ(product->GetImage()[CTypeable::typeInUseOffset], 7);
}

TEST_F(TypeableHandOverTest, StoringAndDeletingChangeTheImageOnlyInHandOversAndSendAMergedCopy)
{
    CTypeable& types = Controller();
    Util::Buffer handedOver = product->GetImage();
    uiShell.afterWork = [&] { handedOver = product->GetImage(); };
    int transfers = 0;
    region.beforeTransfer = [&] {
        ++transfers;
        EXPECT_EQ(product->GetImage(), handedOver) << "the image changed off the user-interface thread";
    };

    const Util::Buffer own = product->GetImage();
    types.WriteUserType(8, "C");
    EXPECT_GT(transfers, 0);
    // The product's image keeps its own bytes and takes only the type in use.
    Util::Buffer expected = own;
    expected[CTypeable::typeInUseOffset] = 8;
    EXPECT_EQ(product->GetImage(), expected);
    // What went out is the image merged over the product's memory, kept as
    // the new type as well.
    EXPECT_EQ(*Area2(CTypeable::typeInUseOffset), 8);
    EXPECT_EQ(std::memcmp(Area2(0), Area0(CTypeable::GetUserTypesAddress() + 2 * 1024), 1024), 0);
    bool keptProductBytes = false;
    for (int at = 0; at < 1000; ++at)
        keptProductBytes = keptProductBytes || (*Area2(at) == 0x21 && own[static_cast<std::size_t>(at)] != 0x21);
    EXPECT_TRUE(keptProductBytes);

    // Deleting a type below the one in use rewrites the current settings.
    transfers = 0;
    types.DeleteUserType(6);
    EXPECT_GT(transfers, 0);
    expected[CTypeable::typeInUseOffset] = 7;
    EXPECT_EQ(product->GetImage(), expected);
    EXPECT_EQ(*Area2(CTypeable::typeInUseOffset), 7);
}
