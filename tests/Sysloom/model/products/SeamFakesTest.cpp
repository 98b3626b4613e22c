// The fakes that later suites rely on behave as the real seams promise.

#include "model/ModelTest.h"

#include "foundation/Exception.h"

#include <gtest/gtest-spi.h>

#include <cstring>

namespace {

class SeamFakesTest : public ModelTest {};

}  // namespace

// Area 3 is made 16 bytes long, so the transfers at offsets 0 and 4 fit and only the one at offset
// 14 runs out of it.
TEST_F(SeamFakesTest, LinkReadsWritesAndInjectsFaults)
{
    link.areas[3] = Util::Buffer(16);
    TransferProgress progress{32, 0};
    const unsigned char bytes[4] = {1, 2, 3, 4};
    GetProductLink().Write(3, 4, bytes, 4, &progress);
    unsigned char read[4] = {};
    EXPECT_EQ(GetProductLink().Read(3, 4, read, 4, &progress), 4);
    EXPECT_EQ(std::memcmp(read, bytes, 4), 0);
    // The write and the read each add their 4 bytes to the same progress, 4 + 4 = 8 of the 32
    // announced.
    EXPECT_EQ(progress.done, 8);

    // A fault is set just before the transfer it is meant for, since that transfer uses it up. The
    // short read hands back half of the 4 bytes asked for, and the message gives both counts.
    link.nextFault = FakeLink::Fault::ShortRead;
    try {
        GetProductLink().Read(3, 0, read, 4, nullptr);
        ADD_FAILURE() << "a short read succeeded";
    } catch (const Util::Exception& error) {
        EXPECT_STREQ(error.what(), "Short read: 2 of 4 bytes returned");
    }
    link.nextFault = FakeLink::Fault::Cancel;
    EXPECT_THROW(GetProductLink().Read(3, 0, read, 4, nullptr), Util::CancelException);
    link.nextFault = FakeLink::Fault::Error;
    EXPECT_THROW(GetProductLink().Write(3, 0, bytes, 4, nullptr), Util::Exception);
    // No fault is set here: 14 + 4 = 18 goes past the 16 bytes, and that alone makes the read
    // throw.
    EXPECT_THROW(GetProductLink().Read(3, 14, read, 4, nullptr), Util::Exception) << "beyond the area";
    EXPECT_EQ(GetProductLink().Read(3, 0, read, 4, nullptr), 4) << "a fault lasts one transfer";
}

TEST_F(SeamFakesTest, SerialPlaysItsScriptWithEchoesAndSilence)
{
    // The script is played in the order it is written, one entry for each command. The false on
    // the second entry breaks the echo, which is what makes that command fail.
    serial.Expect("ID\r", "9MR10\r");
    serial.Expect("GET 1\r", "", false);
    serial.Expect("PING\r", "");
    EXPECT_EQ(GetSerialLine().Command("ID\r", 100), "9MR10");
    try {
        GetSerialLine().Command("GET 1\r", 100);
        ADD_FAILURE() << "a broken echo passed";
    } catch (const Util::Exception& error) {
        EXPECT_STREQ(error.what(), "Error executing \"GET 1\r\" command.");
    }
    EXPECT_EQ(GetSerialLine().Command("PING\r", 100), "") << "silence reads as an empty line";

    char buffer[4];
    int count = -1;
    GetSerialLine().Read(buffer, 4, &count, 10);
    EXPECT_EQ(count, 0);
    // Silence is reported through the count, so a caller that passes no count gets an exception
    // instead.
    EXPECT_THROW(GetSerialLine().Read(buffer, 4, nullptr, 10), Util::Exception);
    serial.open = false;
    EXPECT_THROW(GetSerialLine().WriteText("X"), Util::Exception);
}

TEST_F(SeamFakesTest, PromptFailsOnAnUnexpectedQuestion)
{
    // The macro passes only if the statement raises exactly one nonfatal failure with this text,
    // so the prompt's complaint does not fail the test itself.
    EXPECT_NONFATAL_FAILURE(GetModelPrompt().Ask("Really?", "Surprise", WinUtil::MB_YESNO), "Unexpected question");
    prompt.asked.clear();
}

TEST(SeamDefaults, UnregisteredSeamsAnswerHarmlessly)
{
    SetModelPrompt(nullptr);
    SetProductLink(nullptr);
    SetSerialLine(nullptr);
    // The default answer follows the default button: No with MB_DEFBUTTON2, otherwise Yes.
    EXPECT_EQ(GetModelPrompt().Ask("?", "Question", WinUtil::MB_YESNO | WinUtil::MB_DEFBUTTON2), WinUtil::IDNO);
    EXPECT_EQ(GetModelPrompt().Ask("?", "Question", WinUtil::MB_YESNO), WinUtil::IDYES);
    EXPECT_EQ(GetModelPrompt().ChooseHovanType(nullptr), nullptr);
    unsigned char byte = 0;
    EXPECT_THROW(GetProductLink().Read(0, 0, &byte, 1, nullptr), Util::Exception);
    EXPECT_THROW(GetSerialLine().ReadLine(10), Util::Exception);
    EXPECT_TRUE(GetModelShell().GetViewOption(ViewOption::Speaker));
    EXPECT_FALSE(GetModelShell().GetViewOption(ViewOption::Comms));
}
