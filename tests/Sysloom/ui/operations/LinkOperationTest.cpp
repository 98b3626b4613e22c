// An operation over the real link: the product's boot loader on a
// pseudo-terminal, the link opened by the document's connection.

#include "OperationFixture.h"

#include "BootLoader.h"
#include "catalogues/Roles.h"
#include "comms/OrletFile.h"
#include "ui/operations/TypeOperationDialogs.h"
#include "foundation/Exception.h"
#include "model/items/Item.h"
#include "model/products/Product.h"
#include "model/products/Typeable.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Opens the link on the product's pseudo-terminal and checks that the
// product connected is the one the operation is for.
class LinkDocument : public OperationDocument {
public:
    MFCUtil::COrletFile link;
    std::string path;

    void ConnectToProduct(CProduct* product, const Util::String&, bool identify) override
    {
        link.Open(path.c_str(), !identify, false);
        if (product && identify && FindProductTypeByIdentity(link.GetProductID()) != product->GetProductType())
            throw Util::Exception("The product connected is not the product selected.");
    }
};

class LinkOperationTest : public OperationTest {};

TEST_F(LinkOperationTest, RefreshReadsTheDirectoryAndSerialNumberOverTheLink)
{
    TestSupport::SimulatedProduct simulated("9MR10\rS/N AB123456");
    Platform::ScopedClock clock{simulated.Clock()};
    TestSupport::BootLoader::Options options;
    options.idAnswer = "9MR10";
    TestSupport::BootLoader loader(simulated, options);

    CTypeable layout(nullptr);
    layout.SetTypeName(0, "Film");
    layout.SetTypeName(1, "Music");
    std::vector<unsigned char> flash(CTypeable::GetDirectoryAddress() + CTypeable::directorySize, 0xFF);
    std::memcpy(flash.data() + CTypeable::GetDirectoryAddress(), layout.GetDirectory().data(), CTypeable::directorySize);
    flash[CTypeable::GetDirectoryAddress() + 8] = 2;
    loader.SetMemory(0x0001, std::move(flash));
    std::vector<unsigned char> eeprom(1024, 0);
    std::memcpy(eeprom.data() + CTypeable::serialNumberOffset, "AB1234567", 9);
    loader.SetMemory(0x0003, std::move(eeprom));

    doc.reset();
    auto linked = std::make_unique<LinkDocument>();
    linked->path = simulated.SlavePath();
    LinkDocument& document = *linked;
    doc = std::move(linked);
    ASSERT_TRUE(doc->OnNewDocument());
    SetProductLink(&document.link);

    CProduct* product = Make(ProductRoles::Mirta());
    CTypeable types(product);
    CRefreshTypeInfoDialog refresh(&types, nullptr);
    Show(refresh);
    RunToEnd(refresh);
    EXPECT_EQ(refresh.GetCompletedRuns(), 1) << ::testing::PrintToString(StatusLines(refresh));
    EXPECT_FALSE(document.link.IsOpen());
    EXPECT_EQ(types.GetStoredCount(), 2);
    EXPECT_EQ(types.GetTypeName(7), "Music");
    EXPECT_EQ(product->GetIdentity().GetModelName(), "9MR10");
    CItem* serial = product->GetItem("Serial number");
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->GetText(), "AB123456");
    refresh.DestroyWindow();
    SetProductLink(&operationLink);
}

}  // namespace
