#include "comms/SerialLineAdapter.h"
#include "foundation/Exception.h"
#include "platform/Clock.h"
#include "support/serial/SimulatedProduct.h"

#include <gtest/gtest.h>

namespace {

TEST(SerialLineAdapter, TheModelsSerialLineTalksToTheProductThroughTheLink)
{
    TestSupport::SimulatedProduct product;
    Platform::ScopedClock clock(product.Clock());
    product.SetHandler("CD", [](const std::string& line) { return "Card " + line.substr(2) + " DS37"; });
    WinUtil::CSerial link;
    ASSERT_TRUE(link.Open(product.SlavePath().c_str(), 9600, false));
    CSerialLineAdapter adapter(link);
    CSerialLineAdapter::Registration registered(adapter);

    ISerialLine& line = GetSerialLine();
    EXPECT_EQ(line.Command("CD4\r", 500), "Card 4 DS37");
    line.WriteText("ID\r");
    char echo[3];
    line.Read(echo, 3, nullptr, 500);
    EXPECT_EQ(std::string(echo, 3), "ID\r");
    EXPECT_EQ(line.ReadLine(500), "KLV-30");
    line.Discard();
    EXPECT_EQ(line.ReadLine(0), "") << "the rest of the identity was dropped";
    line.SetBaudRate(38400);
    EXPECT_EQ(link.GetBaudRate(), 38400);
    try {
        line.Command("BN0\r", 500);
        FAIL() << "the product still talks at 9600";
    } catch (const Util::Exception& failure) {
        EXPECT_STREQ(failure.GetMessage(), "Error executing \"BN0\" command.");
    }
}

TEST(SerialLineAdapter, AClosedLinkIsAClosedPort)
{
    WinUtil::CSerial link;
    CSerialLineAdapter adapter(link);
    try {
        adapter.Command("ID\r", 500);
        FAIL();
    } catch (const Util::Exception& failure) {
        EXPECT_STREQ(failure.GetMessage(), "Port is not open.");
    }
}

}  // namespace
