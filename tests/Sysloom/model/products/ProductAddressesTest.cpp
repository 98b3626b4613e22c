/*
 * Checks how products on the bus find, store and choose their address. A product with an address
 * item of its own uses that; others are reached through the key folders, where products such as
 * the controller keep a comms type and an address for each source key. A key must therefore be
 * assigned before an address can be stored or found. The later tests run the insertion path, which
 * takes a key and a free address by itself or refuses the product.
 */
#include "SourceFixture.h"

#include "catalogues/Roles.h"
#include "model/items/Item.h"
#include "model/products/SourceKeys.h"
#include "model/products/SourceTable.h"

#include <algorithm>
#include <vector>

TEST_F(SourcesTest, ProductAddressComesFromTheOwnItemElseTheKeyFolder)
{
    CProduct* mirta = Make(ProductRoles::Mirta());
    CProduct* disc = MakeDiscPlayer();
    ASSERT_NE(mirta, nullptr);
    EXPECT_EQ(disc->GetProductAddress(), -1) << "no item and no key";

    ASSERT_TRUE(mirta->AssignKeyLegend(1));
    // After the product come the key, the comms type and the address. Address 2 is planted here to
    // lose against the item's 5.
    SetKeyAddress(controller, 1, 1, 2);
    EXPECT_EQ(mirta->GetProductAddress(), 5) << "its own item wins";

    ASSERT_TRUE(disc->AssignKeyLegend(2));
    EXPECT_EQ(disc->GetProductAddress(), -1) << "a zero comms type carries no address";
    // Both folders now answer for key 2, with 6 and 3; the search starts at the end of the product
    // list and so meets this one first.
    SetKeyAddress(mirta, 2, 1, 6);
    SetKeyAddress(controller, 2, 1, 3);
    EXPECT_EQ(disc->GetProductAddress(), 6) << "the last product of the list first";
    // The address 6 is still there, but with type 0 the folder is passed over and the controller's
    // 3 is found.
    SetKeyAddress(mirta, 2, 0, 6);
    EXPECT_EQ(disc->GetProductAddress(), 3);
}

TEST_F(SourcesTest, SettingAnAddressFillsEveryKeyFolder)
{
    CProduct* mirta = Make(ProductRoles::Mirta());
    CProduct* disc = MakeDiscPlayer();
    ASSERT_TRUE(disc->AssignKeyLegend(8));
    // The disc player has no address item, so the value goes into the folder for key 8 of both
    // products, and becomes the revert value there too.
    disc->SetProductAddress(3);
    for (CProduct* product : {controller, mirta}) {
        EXPECT_EQ(KeyItem(product, 8, "Comms type")->GetValue(), disc->GetProductType()->GetCommsType());
        EXPECT_EQ(KeyItem(product, 8, "Comms address")->GetValue(), 3);
        EXPECT_EQ(KeyItem(product, 8, "Comms address")->GetRevertText(), "3");
    }
    EXPECT_EQ(disc->GetProductAddress(), 3);

    disc->SetProductAddress(9);
    // Minus one, the result for "no address", is not stored either.
    disc->SetProductAddress(-1);
    EXPECT_EQ(disc->GetProductAddress(), 3) << "addresses above 8 change nothing";

    // The controller occupying a key marks its own folder as the same unit.
    ASSERT_TRUE(controller->AssignKeyLegend(0));
    controller->SetProductAddress(1);
    EXPECT_EQ(KeyItem(controller, 0, "Comms type")->GetValue(), 10);
    EXPECT_EQ(KeyItem(mirta, 0, "Comms type")->GetValue(), controller->GetProductType()->GetCommsType());
    EXPECT_EQ(controller->GetItem("Product address")->GetValue(), 1);
}

TEST_F(SourcesTest, FreeProductAddressIsTheLowestUnusedOnTheBus)
{
    struct Case {
        std::vector<int> addresses;
        bool ownKeyAtZero;  // the asking product holds a key at address 0
        int expected;
    } const cases[] = {
        {{}, false, 0},
        {{0, 1, 3}, false, 2},
        {{0, 1, 2, 3, 4, 5, 6, 7}, false, -1},
        {{1, 2}, true, 0},
    };
    for (const Case& c : cases) {
        DestroySystem();
        // The fixture's controller went with the system, so the member must be set again before
        // SetKeyAddress uses it.
        controller = Make(ProductRoles::Mirta());
        ASSERT_NE(controller, nullptr);
        // The discs take keys 0 to 7 at most, which leaves 10 and 11 free for the products below.
        int key = 0;
        for (int address : c.addresses) {
            CProduct* disc = MakeDiscPlayer();
            ASSERT_TRUE(disc->AssignKeyLegend(key));
            SetKeyAddress(controller, key++, 1, address);
        }
        // A product of another bus kind at address 2 never counts.
        CProduct* amplifier = MakeOfCode("VLM4");
        // The second case expects address 2, so it would fail if this amplifier were counted.
        ASSERT_TRUE(amplifier->AssignKeyLegend(11));
        SetKeyAddress(controller, 11, 1, 2);

        CProduct* asking = MakeDiscPlayer();
        // The last case expects 0 back: a product's own address does not block it.
        if (c.ownKeyAtZero) {
            ASSERT_TRUE(asking->AssignKeyLegend(10));
            SetKeyAddress(controller, 10, 1, 0);
        }
        std::array<bool, 8> used{};
        // Starts with the opposite of a free bus, so the check of entry 3 shows that the call
        // clears stale flags as well as setting new ones.
        used.fill(true);
        EXPECT_EQ(asking->FindFreeProductAddress(used, 0), c.expected) << c.addresses.size();
        EXPECT_EQ(used[3], std::find(c.addresses.begin(), c.addresses.end(), 3) != c.addresses.end());
    }
}

TEST_F(SourcesTest, SystemAddressAndControllerCounts)
{
    CProduct* mirta = Make(ProductRoles::Mirta());
    CProduct* disc = MakeDiscPlayer();
    EXPECT_EQ(controller->GetSystemAddress(), 4);
    EXPECT_EQ(disc->GetSystemAddress(), 4) << "the controller's, without an item of its own";
    controller->SetSystemAddress(6);
    // Without an item there is nowhere to keep the 2, and the controller's 6 still shows.
    disc->SetSystemAddress(2);
    EXPECT_EQ(disc->GetSystemAddress(), 6);
    mirta->SetSystemAddress(3);
    EXPECT_EQ(mirta->GetSystemAddress(), 3);
    mirta->GetItem("Controller")->SetValue(2);

    // Starting from -1 shows that both counts are written and not merely added to.
    int ones = -1;
    int twos = -1;
    CountControllerItemValues(nullptr, ones, twos);
    EXPECT_EQ(ones, 1);
    EXPECT_EQ(twos, 1);
    // The product passed in is left out of the count, so its 2 disappears while the controller's 1
    // stays.
    CountControllerItemValues(mirta, ones, twos);
    EXPECT_EQ(ones, 1);
    EXPECT_EQ(twos, 0);
}

TEST_F(SourcesTest, InsertedBusProductTakesAKeyAndTheFirstFreeAddress)
{
    CapturedReports reports;
    // The flag asks for a real insertion. The disc player made for its type holds no key, so it
    // does not use up address 0.
    CProduct* first = Make(MakeDiscPlayer()->GetProductType(), true);
    ASSERT_NE(first, nullptr);
    const int key = first->GetSourceIndex();
    ASSERT_NE(key, kNoSourceKey);
    EXPECT_EQ(KeyItem(controller, key, "Comms type")->GetValue(), first->GetProductType()->GetCommsType());
    EXPECT_EQ(KeyItem(controller, key, "Comms address")->GetValue(), 0);
    EXPECT_EQ(first->GetProductAddress(), 0);
    EXPECT_EQ(KeyItem(controller, key, "Legend")->GetText(), SystemSources()[key].legend);

    // Address 0 is now held by the first product through its key folder, so the next free one is
    // 1.
    CProduct* second = Make(first->GetProductType(), true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetProductAddress(), 1);
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(SourcesTest, InsertionWithoutAFreeAddressIsRefused)
{
    // Eight disc players on addresses 0 to 7 fill the bus.
    for (int key = 0; key < 8; ++key) {
        CProduct* disc = MakeDiscPlayer();
        ASSERT_TRUE(disc->AssignKeyLegend(key));
        SetKeyAddress(controller, key, 1, key);
    }
    CapturedReports reports;
    const std::size_t before = SystemProducts().size();
    // The last product in the list is one of the disc players, so the new one needs an address on
    // the same full bus.
    EXPECT_EQ(Make(SystemProducts().back()->GetProductType(), true), nullptr);
    ASSERT_FALSE(reports.reports.empty());
    EXPECT_EQ(reports.reports.back().second, "No comms address can be assigned to communicate with the product.\n"
                                             "It would not be possible to control the product using the Pexil.");
    // A refused product must not stay behind in the list.
    EXPECT_EQ(SystemProducts().size(), before);
}
