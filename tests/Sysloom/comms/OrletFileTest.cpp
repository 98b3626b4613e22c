#include "BootLoader.h"

#include "catalogues/Catalogues.h"
#include "comms/OrletFile.h"
#include "comms/ProductCommands.h"
#include "FailureText.h"
#include "foundation/CancelToken.h"
#include "foundation/Exception.h"
#include "foundation/SerialPorts.h"
#include "foundation/Stream.h"
#include "model/products/ProductType.h"
#include "platform/Clock.h"
#include "foundation/Progress.h"
#include "support/ProgressRecord.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

using TestSupport::FailureOf;

using TestSupport::BootLoader;
using MFCUtil::COrletFile;

constexpr std::int64_t second = 1'000'000;

// A product with its boot loader on a pseudo-terminal, the link opened on it.
struct Maintained {
    explicit Maintained(BootLoader::Options options = {}, std::string identity = "KLV-30\rS/N 12345")
        : product(std::move(identity)), loader(product, std::move(options))
    {
        link.Open(product.SlavePath().c_str(), false, false);
    }
    std::vector<int> CommandNumbers() const
    {
        std::vector<int> numbers;
        for (const BootLoader::Command& command : loader.Commands())
            numbers.push_back(command.number);
        return numbers;
    }

    TestSupport::SimulatedProduct product;
    Platform::ScopedClock clock{product.Clock()};
    BootLoader loader;
    COrletFile link;
};

// The warnings the link's close reports; the close itself never throws.
std::vector<std::string> WarningsOfClose(COrletFile& link)
{
    struct Warnings : Util::Stream {
        std::vector<std::string> kept;
        void Report(const char* text, int level) override
        {
            if (level == LEVEL_WARNING)
                kept.push_back(text);
        }
    } warnings;
    const Util::PushCurrentStream reports(warnings);
    EXPECT_NO_THROW(link.Close(false));
    return warnings.kept;
}

std::vector<unsigned char> Pattern(int count, int seed)
{
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        bytes[std::size_t(i)] = static_cast<unsigned char>(i * 7 + seed);
    return bytes;
}

TEST(MaintenanceProtocol, WritesAndReadsBackAnAreaAtTheTransferRateAfterEnteringMaintenanceMode)
{
    Maintained setup;
    ASSERT_TRUE(setup.link.GetProductID().IsIdentified());
    std::vector<unsigned char> data = Pattern(300, 3);
    TransferProgress progress{1000, 0};
    setup.link.Write(2, 100, data.data(), 300, &progress);
    EXPECT_EQ(setup.link.GetMode(), COrletFile::maintenanceMode);
    EXPECT_EQ(progress.done, 384);  // three whole blocks, the last padded
    EXPECT_EQ(setup.loader.Rate(), 38400);
    EXPECT_EQ(setup.link.GetBaudRate(), 38400);
    EXPECT_EQ(setup.link.GetProductID().GetProperty("BIOS"), "112");

    std::vector<unsigned char> back(300);
    EXPECT_EQ(setup.link.Read(2, 100, back.data(), 300, nullptr), 300);
    EXPECT_EQ(back, data);
    std::vector<unsigned char> memory = setup.loader.Memory(0x0003);
    ASSERT_EQ(memory.size(), 400u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), memory.begin() + 100));
    // Enter (4), the rate (3, as 4 bytes), write (9), read (8).
    EXPECT_EQ(setup.CommandNumbers(), (std::vector<int>{4, 3, 9, 8}));
    EXPECT_EQ(setup.loader.Commands()[1].arguments, (std::vector<unsigned char>{0x00, 0x96, 0x00, 0x00}));
    EXPECT_EQ(setup.loader.Commands()[2].arguments,
              (std::vector<unsigned char>{0x03, 0x00, 100, 0, 0, 0, 0x2C, 0x01, 0, 0}));

    setup.link.LeaveMaintenanceMode(true, true);
    EXPECT_EQ(setup.link.GetMode(), COrletFile::normalMode);
}

// Each probe group's boot loader shows itself at its own pace (the prompt
// group's "." 2.1 s after its DC4, its challenge 0.6 s later), and the link
// finds it there, also when its thread wakes 50 ms late from every pause it
// takes: the pause after the reset then ends after the prompt has come, and
// the probe after the challenge has.
TEST(MaintenanceProtocol, EachProbeGroupFindsCommandModeAfterTheReset)
{
    using Fault = TestSupport::SimulatedProduct::Fault;
    struct Case {
        const char* identity;
        BootLoader::Probe probe;
    };
    for (const int lateMs : {0, 50})
        for (const Case& c : {Case{"KLV-25\rS/N 1", BootLoader::Probe::Prompt}, Case{"KLV-55\rS/N 1", BootLoader::Probe::Bn0},
                              Case{"KLV-30\rS/N 1", BootLoader::Probe::Identify}}) {
            SCOPED_TRACE(std::string(c.identity) + ", late by " + std::to_string(lateMs) + " ms");
            BootLoader::Options options;
            options.probe = c.probe;
            options.idAnswer = std::string(c.identity).substr(0, 6);
            Maintained setup(options, c.identity);
            if (lateMs)
                setup.product.InjectFault(Fault::LateLink, setup.product.Now(), TestSupport::SimulatedProduct::never,
                                          lateMs);
            std::int64_t start = setup.product.Now();
            ASSERT_EQ(FailureOf([&] { setup.link.EnterMaintenanceMode(); }), "(no failure)");
            EXPECT_EQ(setup.link.GetMode(), COrletFile::maintenanceMode);
            EXPECT_EQ(setup.CommandNumbers(), std::vector<int>{4});
            if (lateMs)
                continue;
            // The reset's 2 s pause and at least one 500 ms probe turn, well
            // short of the 20 s limit.
            std::int64_t elapsed = setup.product.Now() - start;
            EXPECT_GT(elapsed, 2 * second + second / 2);
            EXPECT_LT(elapsed, 6 * second);
        }
}

// A boot loader that answers the spray and then never shows itself as the
// model's probe looks for it: the entry fails with what happened, and the
// close, which has no challenge to answer, sends nothing and says that the
// product did not enter its maintenance mode.
TEST(MaintenanceProtocol, AProductThatDoesNotAnswerAfterItsResetIsToldAsNotEntered)
{
    BootLoader::Options options;
    options.probe = BootLoader::Probe::Prompt;  // the model's probe asks "ID"
    Maintained setup(options);
    EXPECT_EQ(FailureOf([&] { setup.link.EnterMaintenanceMode(); }),
              "The product did not answer after its reset into maintenance mode.");
    EXPECT_EQ(setup.CommandNumbers(), std::vector<int>{});
    const std::vector<std::string> warnings = WarningsOfClose(setup.link);
    EXPECT_EQ(setup.CommandNumbers(), std::vector<int>{}) << "a command went to a product that gave no challenge";
    EXPECT_EQ(warnings, std::vector<std::string>{"The product did not enter its maintenance mode and may not "
                                                      "respond. Turn the power to the product off and on again, wait "
                                                      "until the front panel is blank, and then retry."});
}

TEST(MaintenanceProtocol, ProductErrorCodesBecomeSentences)
{
    Maintained setup;
    setup.link.EnterMaintenanceMode();
    const char* const texts[] = {"unspecified error", "bad command", nullptr, "bad number of sectors",
                                 "bad authentication", "command not acknowledged", "unexpected timeout",
                                 "problem entering maintenance mode", "bad area number", "bad offset into area",
                                 "bad memory segment number", "granularity violation",
                                 "too much data provided for request", "hardware fault",
                                 "access permissions violation"};
    for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20}) {
        SCOPED_TRACE(code);
        setup.loader.GetFaults()->canCode = code;
        std::string expected = code == 20   ? "Operation cancelled by product (error 20)"
                               : code == 2 ? "Product reported bad start sector number If you are downloading a "
                                             "DSP file, please ensure you use automatic reset."
                                           : std::string("Product reported ") + texts[code];
        EXPECT_EQ(FailureOf([&] { setup.link.IssueCommand(ProductCommands::enterMeasurementCommand, nullptr, 0); }),
                  expected);
    }
}

TEST(MaintenanceProtocol, CommandAnswersThatAreRejectedOrWronglyEchoed)
{
    Maintained setup;
    setup.link.EnterMaintenanceMode();
    setup.loader.GetFaults()->wrongEcho = true;
    EXPECT_EQ(FailureOf([&] { setup.link.IssueCommand(ProductCommands::enterMeasurementCommand, nullptr, 0); }),
              "Argument count readback does not match");

    Maintained rejecting;
    rejecting.link.EnterMaintenanceMode();
    rejecting.loader.GetFaults()->rejected = {ProductCommands::changeBaudCommand,
                                               ProductCommands::enterMeasurementCommand};
    bool ok = true;
    rejecting.link.IssueCommand(ProductCommands::enterMeasurementCommand, nullptr, 0, &ok);
    EXPECT_FALSE(ok);
    rejecting.link.ReadIdentity(true);
    EXPECT_EQ(FailureOf([&] { rejecting.link.IssueCommand(ProductCommands::enterMeasurementCommand, nullptr, 0); }),
              "Command rejected");
    // The refusal's new challenge was read with it: the next command answers it.
    // A refused rate change is a warning: the transfer goes on at the old rate.
    rejecting.link.SetTransferBaud(115200);
    EXPECT_EQ(rejecting.link.GetBaudRate(), 9600);
    std::vector<unsigned char> back(16);
    EXPECT_EQ(rejecting.link.Read(1, 0, back.data(), 16, nullptr), 16);
}

TEST(MaintenanceProtocol, BadBlocksAreAskedForAgainUpToTenTries)
{
    struct Case {
        const char* name;
        int badNumbers, badSums;
        const char* failure;
    };
    for (const Case& c : {Case{"three bad numbers", 3, 0, nullptr}, Case{"nine bad sums", 0, 9, nullptr},
                          Case{"ten bad numbers", 10, 0, "Maximum retries exceeded"},
                          Case{"ten bad sums", 0, 10, "Maximum retries exceeded"}}) {
        SCOPED_TRACE(c.name);
        Maintained setup;
        setup.loader.SetMemory(0x0001, Pattern(256, 1));
        setup.link.EnterMaintenanceMode();
        setup.loader.GetFaults()->badBlockNumbers = c.badNumbers;
        setup.loader.GetFaults()->badSums = c.badSums;
        std::vector<unsigned char> back(200);
        std::string failure = FailureOf([&] { setup.link.Read(0, 0, back.data(), 200, nullptr); });
        if (c.failure) {
            EXPECT_EQ(failure, c.failure);
            setup.product.Clock().Settle();
            EXPECT_EQ(setup.product.Received().back(), char(COrletFile::CAN));
        } else {
            EXPECT_EQ(failure, "(no failure)");
            EXPECT_TRUE(std::equal(back.begin(), back.end(), Pattern(256, 1).begin()));
        }
    }
}

TEST(MaintenanceProtocol, StrayBytesBetweenBlocksUseNoTry)
{
    Maintained setup;
    setup.loader.SetMemory(0x0002, Pattern(256, 4));
    setup.link.EnterMaintenanceMode();
    setup.loader.GetFaults()->strayBytes = 15;
    std::vector<unsigned char> back(256);
    EXPECT_EQ(setup.link.Read(1, 0, back.data(), 256, nullptr), 256);
    EXPECT_EQ(back, Pattern(256, 4));

    // A line full of noise uses a try for every 10 s without a block.
    setup.loader.GetFaults()->strayBytes = 1000;
    setup.loader.GetFaults()->strayDelayMs = 600;
    std::int64_t start = setup.product.Now();
    EXPECT_EQ(FailureOf([&] { setup.link.Read(1, 0, back.data(), 256, nullptr); }), "Maximum retries exceeded");
    EXPECT_GT(setup.product.Now() - start, 100 * second);
    EXPECT_LT(setup.product.Now() - start, 115 * second);
}

TEST(MaintenanceProtocol, StoredBlocksAreResentOnNakAndAProductSendingTooMuchIsStopped)
{
    Maintained setup;
    setup.link.EnterMaintenanceMode();
    setup.loader.GetFaults()->nakBlocks = 10;
    std::vector<unsigned char> data = Pattern(130, 9);
    setup.link.Write(1, 0, data.data(), 130, nullptr);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), setup.loader.Memory(0x0002).begin()));

    setup.loader.GetFaults()->nakBlocks = 11;
    EXPECT_EQ(FailureOf([&] { setup.link.Write(1, 0, data.data(), 130, nullptr); }), "Maximum retries exceeded");

    Maintained greedy;
    greedy.link.EnterMaintenanceMode();
    greedy.loader.GetFaults()->extraBlocks = 3;
    std::vector<unsigned char> back(100);
    EXPECT_EQ(FailureOf([&] { greedy.link.Read(1, 0, back.data(), 100, nullptr); }),
              "Product sent more data than requested.");
}

TEST(MaintenanceProtocol, SectorModelsMoveWholeUnitsNumberedFromZero)
{
    BootLoader::Options options;
    options.sector = true;
    options.idAnswer = "KLV-44";
    Maintained setup(options, "KLV-44\rS/N 7");
    ASSERT_TRUE(setup.link.UsesSectorProtocol());
    setup.loader.SetMemory(0x0003, Pattern(1024, 5));

    std::vector<unsigned char> back(300);
    EXPECT_EQ(setup.link.Read(2, 100, back.data(), 300, nullptr), 300);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), Pattern(1024, 5).begin() + 100));
    BootLoader::Command read = setup.loader.Commands().back();
    EXPECT_EQ(read.arguments, (std::vector<unsigned char>{0x03, 0x00, 0, 0, 0, 0, 0x00, 0x02, 0, 0}));
    // The rate went as its 3-byte code.
    EXPECT_EQ(setup.loader.Commands()[1].arguments, (std::vector<unsigned char>{0x08, 0x02, 0xFF}));

    std::vector<unsigned char> patch(10, 0xAB);
    setup.link.Write(2, 510, patch.data(), 10, nullptr);
    std::vector<unsigned char> expected = Pattern(1024, 5);
    std::fill(expected.begin() + 510, expected.begin() + 520, 0xAB);
    EXPECT_EQ(setup.loader.Memory(0x0003), expected);
    BootLoader::Command write = setup.loader.Commands().back();
    EXPECT_EQ(write.number, 9);
    EXPECT_EQ(write.arguments, (std::vector<unsigned char>{0x03, 0x00, 0, 0, 0, 0, 0x00, 0x04, 0, 0}));

    // A rate without a code is a warning and sends nothing.
    std::size_t before = setup.loader.Commands().size();
    setup.link.SetTransferBaud(31250);
    EXPECT_EQ(setup.loader.Commands().size(), before);
}

TEST(MaintenanceProtocol, EraseWaitsThroughTheKeepAlivesAndRefusesWhatCannotBeSent)
{
    Maintained setup;
    setup.link.EnterMaintenanceMode();
    std::int64_t start = setup.product.Now();
    setup.link.EraseSegments(0, Util::Vector<int>{3, 4});
    EXPECT_GE(setup.product.Now() - start, 3 * second);
    EXPECT_EQ(setup.loader.ErasedSegments(), (std::vector<int>{3, 4}));

    setup.product.Clock().Settle();
    std::string sent = setup.product.Received();
    EXPECT_EQ(FailureOf([&] { setup.link.EraseSegment(0, 256); }), "Segment out of range");
    // One count byte carries the area code and the segments.
    EXPECT_NE(FailureOf([&] { setup.link.EraseSegments(0, Util::Vector<int>(254, 1)); }), "(no failure)");
    std::vector<unsigned char> huge(16);
    EXPECT_NE(FailureOf([&] { setup.link.Read(1, -16, huge.data(), 16, nullptr); }), "(no failure)");
    setup.product.Clock().Settle();
    EXPECT_EQ(setup.product.Received(), sent);
}

// The product's own waits (its restart into maintenance mode, an erase) move the progress at least every two seconds of the product's time.
TEST(MaintenanceProtocol, TheProductsWaitsMoveTheProgress)
{
    Maintained setup;
    const struct {
        const char* name;
        std::function<void()> wait;
    } cases[] = {
        {"the reset into maintenance mode", [&] { setup.link.EnterMaintenanceMode(); }},
        {"an erase", [&] { setup.link.EraseSegments(0, Util::Vector<int>{3}); }},
    };
    for (const auto& test : cases) {
        TestSupport::ProgressRecord progress;
        const Util::PushProgressReporter scope(progress);
        const std::int64_t start = setup.product.Now();
        ASSERT_EQ(FailureOf(test.wait), "(no failure)") << test.name;
        const std::int64_t end = setup.product.Now();
        EXPECT_GT(end - start, 2 * second) << test.name << ": a wait of more than two seconds";
        EXPECT_LE(progress.LongestGap(start, end), 2 * second) << test.name;
    }
}

TEST(MaintenanceProtocol, CountOnlyPassMovesNothing)
{
    Maintained setup;
    setup.product.Clock().Settle();
    std::string sent = setup.product.Received();
    TransferProgress progress{0, 0};
    {
        COrletFile::CountOnlyScope counting;
        std::vector<unsigned char> buffer(2048);
        EXPECT_EQ(setup.link.Read(0, 0, buffer.data(), 2048, &progress), 2048);
        setup.link.Write(2, 0, buffer.data(), 100, &progress);
        setup.link.EraseSegment(0, 1);
    }
    EXPECT_FALSE(COrletFile::IsCountOnly());
    EXPECT_EQ(progress.done, 2148);
    setup.product.Clock().Settle();
    EXPECT_EQ(setup.product.Received(), sent);
}

TEST(MaintenanceProtocol, TheOperationsCancelStopsTheNextStep)
{
    TestSupport::SimulatedProduct product;
    Platform::ScopedClock clock{product.Clock()};
    BootLoader loader(product, {});
    COrletFile link;
    link.Open(product.SlavePath().c_str(), false, false);
    auto token = std::make_shared<Util::CancelToken>();
    auto previous = Util::SetCurrentCancelToken(token);
    token->Cancel();
    unsigned char byte;
    EXPECT_THROW(link.Read(0, 0, &byte, 1, nullptr), Util::CancelException);
    Util::SetCurrentCancelToken(previous);
    EXPECT_TRUE(loader.Commands().empty());
    EXPECT_EQ(product.Commands(), std::vector<std::string>{"ID"});  // no reset either
}

TEST(MaintenanceProtocol, ACancelDuringTheEraseWaitEndsItAtOnce)
{
    TestSupport::SimulatedProduct product;
    BootLoader loader(product, {});
    COrletFile link;
    {
        Platform::ScopedClock clock{product.Clock()};
        link.Open(product.SlavePath().c_str(), false, false);
        link.EnterMaintenanceMode();
    }
    // From here on the link waits in real time, and another thread moves the
    // product's clock: while the erase command crosses the line, until the
    // product has taken it, and just far enough for its "OK". The clock then
    // stops a second short of the first keep-alive, so the keep-alives and the
    // final ACK never come and only the cancel ends the wait. The clock follows
    // the exchange rather than a fixed real-time schedule, which a busy machine
    // may outrun.
    using Steady = std::chrono::steady_clock;
    auto token = std::make_shared<Util::CancelToken>();
    auto previous = Util::SetCurrentCancelToken(token);
    std::atomic<bool> closed = false;
    std::atomic<Steady::time_point> cancelledAt = Steady::time_point::max();
    auto step = [&] {
        product.Clock().Advance(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    std::thread driver([&] {
        for (auto giveUp = Steady::now() + std::chrono::seconds(30);
             loader.ErasedSegments().empty() && Steady::now() < giveUp;)
            step();
        product.Clock().Advance(10'000);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancelledAt = Steady::now();
        token->Cancel();
        // The closing exchange crosses the line as the erase did.
        while (!closed)
            step();
    });
    EXPECT_THROW(link.EraseSegment(0, 1), Util::CancelException);
    // Short of the 30 s that the wait for a keep-alive allows, which would
    // end with a time-out error rather than the cancel; the margin is a busy
    // machine's, not the cancel's.
    EXPECT_LT(Steady::now() - cancelledAt.load(), std::chrono::seconds(20));
    Util::SetCurrentCancelToken(previous);
    EXPECT_EQ(loader.ErasedSegments(), std::vector<int>{1});
    link.Close(true);
    closed = true;
    driver.join();
}

TEST(MaintenanceProtocol, CloseNeverThrowsEvenWhenTheProductFallsSilent)
{
    Maintained setup;
    setup.link.EnterMaintenanceMode();
    setup.loader.GetFaults()->silent = true;
    EXPECT_NO_THROW(setup.link.Close(false));
    EXPECT_FALSE(setup.link.IsOpen());
    EXPECT_EQ(setup.link.GetMode(), COrletFile::normalMode);
}

// Closing the link brings a product it left in its boot loader back (command
// 5) and tells the user when the product does not come back; a product that
// never went gets nothing and the user is told nothing, and one that went
// into its boot loader and never answered there is told at once that it did
// not enter its maintenance mode.
TEST(MaintenanceProtocol, CloseBringsBackWhatEnteredTheBootLoaderAndTellsWhenItDoesNotReturn)
{
    using Fault = TestSupport::SimulatedProduct::Fault;
    const std::string notBack =
        "The product did not return from its maintenance mode and may not respond. Turn the power to the product "
        "off and on again, wait until the front panel is blank, and then retry.";
    const std::string notEntered =
        "The product did not enter its maintenance mode and may not respond. Turn the power to the product off and "
        "on again, wait until the front panel is blank, and then retry.";
    const struct {
        const char* name;
        std::function<void(Maintained&)> leave;  // how the product is left before the close
        bool commandFive;                        // the close sends command 5
        std::string told;                        // the warning that tells the user where it is, if any
    } cases[] = {
        {"in maintenance mode, back after command 5", [](Maintained& setup) { setup.link.EnterMaintenanceMode(); },
         true, ""},
        {"in maintenance mode, silent after command 5",
         [](Maintained& setup) {
             setup.link.EnterMaintenanceMode();
             setup.loader.GetFaults()->silentAfterLeave = true;
         },
         true, notBack},
        // It gave no challenge that command 5 could answer.
        {"reset answered, its identity never came",
         [](Maintained& setup) {
             setup.loader.GetFaults()->withheldIdentities = 1;
             EXPECT_NE(FailureOf([&] { setup.link.EnterMaintenanceMode(); }), "(no failure)");
         },
         false, notEntered},
        {"back from an earlier reset, the next reset's line refused",
         [](Maintained& setup) {
             setup.link.EnterMaintenanceMode();
             setup.link.ReturnToCommandMode(20000);
             setup.product.InjectFault(Fault::WrongEcho, setup.product.Now());
             EXPECT_EQ(FailureOf([&] { setup.link.EnterMaintenanceMode(); }), "Error executing \"!Z\" command.");
             setup.product.ClearFaults();
         },
         false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Maintained setup;
        c.leave(setup);
        const std::size_t before = setup.loader.Commands().size();
        const std::vector<std::string> warnings = WarningsOfClose(setup.link);
        const std::vector<int> numbers = setup.CommandNumbers();
        EXPECT_EQ(std::vector<int>(numbers.begin() + long(before), numbers.end()),
                  c.commandFive ? std::vector<int>{5} : std::vector<int>{});
        EXPECT_EQ(warnings, c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told});
        EXPECT_FALSE(setup.link.IsOpen());
    }
}

// What the link tells while it waits on a product that went silent, each
// line with the test clock's time and the commands the product had taken by
// then. A read that meets silence after the reset into maintenance mode is
// told as a read, not as the reset it no longer waits for; the close then
// gives up on the silent product at once, with no command 5 and no second
// wait, and tells the user to switch it off and on. A product that takes
// command 5 and then falls silent is waited for its whole time as it resets,
// and only then is the reset told.
TEST(MaintenanceProtocol, ASilentProductsWaitsSayWhatTheyWaitFor)
{
    struct Told {
        std::int64_t at;
        int lastCommand;  // the number of the last command the product took, -1 none
        std::string text;
    };
    struct Telling : Util::Stream {
        Maintained* setup = nullptr;
        std::vector<Told> lines;
        void Report(const char* text, int) override
        {
            const auto commands = setup->loader.Commands();
            lines.push_back({setup->product.Now(), commands.empty() ? -1 : commands.back().number, text});
        }
    };
    const std::string resetting = "Waiting for product to reset...";
    const std::string reading = "Reading from the product...";
    const std::string notBack = MFCUtil::notBackInCommandModeText;
    {
        SCOPED_TRACE("silent in the middle of a read");
        Maintained setup;
        setup.loader.GetFaults()->silentAfterBlocks = 1;
        Telling told;
        told.setup = &setup;
        const Util::PushCurrentStream reports(told);
        std::vector<unsigned char> bytes(1024);
        EXPECT_EQ(FailureOf([&] { setup.link.Read(2, 0, bytes.data(), 1024, nullptr); }),
                  "Timeout reading from " + setup.product.SlavePath() + ". No response received in 10000 mSec.");
        const std::int64_t failed = setup.product.Now();
        const std::size_t readLines = told.lines.size();
        ASSERT_GE(readLines, 2u);
        EXPECT_EQ(told.lines[readLines - 2].text, resetting) << "the reset into maintenance mode";
        EXPECT_EQ(told.lines.back().text, reading) << "the line shown through the silent read";
        const std::vector<int> taken = setup.CommandNumbers();
        setup.link.Close(false);
        EXPECT_EQ(setup.CommandNumbers(), taken) << "command 5 went to a silent product";
        EXPECT_LT(setup.product.Now() - failed, second) << "the close waited on a silent product";
        ASSERT_EQ(told.lines.size(), readLines + 1);
        EXPECT_EQ(told.lines.back().text, notBack);
    }
    {
        SCOPED_TRACE("silent once command 5 is taken");
        Maintained setup;
        setup.link.EnterMaintenanceMode();
        setup.loader.GetFaults()->silentAfterLeave = true;
        Telling told;
        told.setup = &setup;
        const Util::PushCurrentStream reports(told);
        const std::int64_t start = setup.product.Now();
        setup.link.Close(false);
        ASSERT_EQ(told.lines.size(), 2u);
        EXPECT_EQ(told.lines[0].text, resetting);
        EXPECT_EQ(told.lines[0].lastCommand, ProductCommands::leaveMaintenanceCommand)
            << "the reset was told before command 5 was taken";
        EXPECT_EQ(told.lines[1].text, notBack);
        EXPECT_GE(told.lines[1].at - told.lines[0].at, 20 * second) << "the reset's whole time-out";
        EXPECT_LT(told.lines[1].at - start, 22 * second) << "the reset waited for beyond its time";
    }
}

class FakePeers : public IProgramPeers {
public:
    std::vector<Peer> RunningPeers() override { return {{"Console", 1}}; }
    std::optional<int> HeldPort(const Peer&) override { return held; }
    std::optional<bool> IsBusy(const Peer&) override { return busy; }
    void Release(const Peer&) override { ++released; }

    int held = 0;
    bool busy = false;
    int released = 0;
};

TEST(MaintenanceProtocol, OpenAsksAnIdleHolderToReleaseThePortAndRefusesABusyOne)
{
    TestSupport::SimulatedProduct product;
    Platform::ScopedClock clock{product.Clock()};
    FakePeers peers;
    COrletFile::SetProgramPeers(&peers);
    COrletFile link;
    peers.held = -1;  // another port
    link.Open(product.SlavePath().c_str(), true, false);
    EXPECT_EQ(peers.released, 0);
    link.Close(true);

    peers.held = WinUtil::ParsePortName(product.SlavePath().c_str());
    link.Open(product.SlavePath().c_str(), true, false);
    EXPECT_EQ(peers.released, 1);
    link.Close(true);

    peers.busy = true;
    try {
        link.Open(product.SlavePath().c_str(), true, false);
        ADD_FAILURE() << "a busy holder must keep its port";
    } catch (const Util::Exception& failure) {
        EXPECT_EQ(std::string(failure.what()), product.SlavePath() + " is in use by the Orvane Console.");
    }
    EXPECT_FALSE(link.IsOpen());
    COrletFile::SetProgramPeers(nullptr);
}



TEST(MaintenanceProtocol, TheBootLoadersProductCodeFindsItsCatalogueRow)
{
    BuildCatalogues();
    struct Case {
        const char* code;
        const char* row;
    };
    for (const Case& c : {Case{"T40", "9TV40"}, Case{"K41", "9KL41"}, Case{"M1I", "9MR10i"}, Case{"VXA", "Vexa"},
                          Case{"HVN", "HVN10"}, Case{"B2H", "HVN10"}, Case{"G04", "GRL4"}}) {
        SCOPED_TRACE(c.code);
        BootLoader::Options options;
        options.code = c.code;
        Maintained setup(options);
        // Opened without asking "ID": the model comes from the boot loader alone.
        setup.link.Close(true);
        setup.link.Open(setup.product.SlavePath().c_str(), true, false);
        ASSERT_FALSE(setup.link.GetProductID().IsIdentified());
        setup.link.EnterMaintenanceMode();
        const Util::ProductID& identity = setup.link.GetProductID();
        EXPECT_TRUE(identity.IsIdentified());
        const CProductType* row = FindProductTypeByIdentity(identity);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->GetCode(), c.row);
    }
}

TEST(MaintenanceProtocol, MeasurementModeIsEnteredAndLeft)
{
    Maintained setup;
    setup.link.EnterMeasurementMode();
    EXPECT_EQ(setup.link.GetMode(), COrletFile::measurementMode);
    EXPECT_EQ(setup.link.GetProductID().GetProperty("BIOS"), "112");
    // The "!D" reset, then command 6 (not 4) opens the mode.
    EXPECT_EQ(setup.product.Commands().back(), "!D");
    EXPECT_EQ(setup.CommandNumbers(), std::vector<int>{6});

    // Commands work in the mode; leaving it brings the text firmware back.
    setup.link.IssueCommand(ProductCommands::identifyCommand, nullptr, 0);
    setup.link.ReadIdentity(true);
    setup.link.LeaveMaintenanceMode(true, true);
    EXPECT_EQ(setup.link.GetMode(), COrletFile::normalMode);
    EXPECT_EQ(setup.CommandNumbers(), (std::vector<int>{6, 2, 5}));
    EXPECT_EQ(setup.loader.Rate(), 9600);
}

TEST(MaintenanceProtocol, StoredBlocksLeaveOnePacketDelayApart)
{
    for (int delayMs : {55, 0, 200}) {
        SCOPED_TRACE(delayMs);
        Maintained setup;
        setup.link.SetPacketDelay(delayMs);
        setup.link.EnterMaintenanceMode();
        std::vector<unsigned char> data = Pattern(4 * 128, 2);
        setup.link.Write(1, 0, data.data(), int(data.size()), nullptr);
        std::vector<std::int64_t> starts = setup.loader.StoredBlockStarts();
        ASSERT_EQ(starts.size(), 4u);
        // The product answers each block at once: every gap is the delay.
        for (std::size_t i = 1; i < starts.size(); ++i) {
            std::int64_t gap = starts[i] - starts[i - 1];
            EXPECT_GE(gap, delayMs * 1000);
            EXPECT_LT(gap, delayMs * 1000 + 5'000);
        }
    }
}



TEST(MaintenanceProtocol, ABlockLostOnTheWayToTheProductEndsTheStoreWithATimeOut)
{
    // Where each block of an undisturbed store arrives on the product's clock.
    std::vector<std::int64_t> starts;
    std::int64_t begun = 0;
    {
        Maintained clean;
        clean.link.EnterMaintenanceMode();
        begun = clean.product.Now();
        std::vector<unsigned char> data = Pattern(4 * 128, 6);
        clean.link.Write(1, 0, data.data(), int(data.size()), nullptr);
        starts = clean.loader.StoredBlockStarts();
    }
    ASSERT_EQ(starts.size(), 4u);
    for (int lost : {0, 2, 3}) {
        SCOPED_TRACE(lost);
        Maintained setup;
        setup.link.EnterMaintenanceMode();
        std::int64_t at = setup.product.Now() + (starts[std::size_t(lost)] - begun);
        setup.product.InjectFault(TestSupport::SimulatedProduct::Fault::DroppedInput, at, at + 1000);
        std::vector<unsigned char> data = Pattern(4 * 128, 6);
        std::string failure = FailureOf([&] { setup.link.Write(1, 0, data.data(), int(data.size()), nullptr); });
        // The host waits its 10 s for the ACK and stops; the product keeps
        // exactly the blocks it acknowledged.
        EXPECT_EQ(failure, "Timeout reading from " + setup.product.SlavePath() +
                               ". No response received in 10000 mSec.");
        EXPECT_GE(setup.product.Now() - at, 10 * second);
        EXPECT_LT(setup.product.Now() - at, 11 * second);
        std::vector<unsigned char> memory = setup.loader.Memory(0x0002);
        ASSERT_EQ(memory.size(), std::size_t(lost) * 128);
        EXPECT_TRUE(std::equal(memory.begin(), memory.end(), data.begin()));
    }
}

TEST(MaintenanceProtocol, AStoreEndsOnlyWhenTheProductAnswersAgainAfterItsReset)
{
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent after the reset" : "back after the reset");
        Maintained setup;
        std::vector<unsigned char> data = Pattern(128, 1);
        setup.link.Write(2, 0, data.data(), int(data.size()), nullptr);
        ASSERT_EQ(setup.link.GetMode(), COrletFile::maintenanceMode);
        setup.loader.GetFaults()->silentAfterLeave = silent;
        const std::int64_t start = setup.product.Now();
        const std::string failure = FailureOf([&] { setup.link.ReturnToCommandMode(20000); });
        EXPECT_EQ(setup.CommandNumbers().back(), 5);
        EXPECT_EQ(setup.link.GetMode(), COrletFile::normalMode);
        if (silent) {
            EXPECT_EQ(failure, "No response from the product after its reset: the settings may not have been stored.");
            EXPECT_GE(setup.product.Now() - start, 20 * second) << "the product had its whole time";
        } else {
            EXPECT_EQ(failure, "(no failure)");
            EXPECT_LT(setup.product.Now() - start, 5 * second);
        }
        const std::int64_t closing = setup.product.Now();
        setup.link.Close(false);
        EXPECT_LT(setup.product.Now() - closing, second) << "closing waits for no second reset";
    }
}

TEST(MaintenanceProtocol, APortThatGoesAwayEndsTheOperationAtOnceWithTheCableMessage)
{
    using Fault = TestSupport::SimulatedProduct::Fault;
    const struct {
        const char* what;
        std::function<void(Maintained&)> before;  // brings the link to where the line is cut
        std::function<void(Maintained&)> operation;
        std::int64_t cutAfter = 1 * second;
    } cases[] = {
        {"mid-store", [](Maintained& setup) { setup.link.EnterMaintenanceMode(); },
         [](Maintained& setup) {
             std::vector<unsigned char> data = Pattern(32 * 128, 2);
             setup.link.Write(1, 0, data.data(), int(data.size()), nullptr);
         }},
        {"mid-fetch",
         [](Maintained& setup) {
             setup.loader.SetMemory(0x0001, Pattern(32 * 128, 3));
             setup.link.EnterMaintenanceMode();
         },
         [](Maintained& setup) {
             std::vector<unsigned char> back(32 * 128);
             setup.link.Read(0, 0, back.data(), int(back.size()), nullptr);
         }},
        {"while the product answers its reset", [](Maintained&) {},
         [](Maintained& setup) { setup.link.EnterMaintenanceMode(); }, 100'000},
        {"while the link looks for the product after its reset", [](Maintained&) {},
         [](Maintained& setup) { setup.link.EnterMaintenanceMode(); }, 2'500'000},
        {"when the link turns back to the command rate",
         [](Maintained& setup) {
             setup.link.EnterMaintenanceMode();
             setup.link.SetTransferBaud(38400);
         },
         [](Maintained& setup) {
             setup.product.Clock().Settle();  // the hang-up has reached the port
             setup.link.WaitForCommandMode(20000, true);
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Maintained setup;
        c.before(setup);
        const std::int64_t cut = setup.product.Now() + c.cutAfter;
        setup.product.InjectFault(Fault::CutLine, cut);
        const std::string failure = FailureOf([&] { c.operation(setup); });
        EXPECT_EQ(failure.rfind("The connection to the product on " + setup.product.SlavePath() + " was lost (", 0), 0u)
            << failure;
        EXPECT_NE(failure.find("\nPlease:\n1. Check that the product is connected to your computer on " +
                               setup.product.SlavePath() + " using a serial cable of the correct type."),
                  std::string::npos)
            << failure;
        EXPECT_GE(setup.product.Now(), cut);
        EXPECT_LT(setup.product.Now() - cut, second) << "noticed at once, not after a time-out";
        EXPECT_EQ(FailureOf([&] { setup.link.WriteByte(0); }), failure)
            << "every later step fails with it at once";
        const std::int64_t closing = setup.product.Now();
        setup.link.Close(false);
        EXPECT_LT(setup.product.Now() - closing, second);
    }
}

TEST(MaintenanceProtocol, APortWhoseDeviceIsRemovedIsLostAtTheNextQuietRead)
{
    TestSupport::SimulatedProduct product;
    Platform::ScopedClock clock{product.Clock()};
    const std::filesystem::path device =
        std::filesystem::path(std::getenv("ORVANE_SANDBOX")) / "ttyUSB-test";
    std::filesystem::create_symlink(product.SlavePath(), device);
    COrletFile link;
    link.Open(device.c_str(), true, false);
    std::filesystem::remove(device);
    char byte = 0;
    int got = 0;
    WinUtil::CSerial& line = link;
    const std::string failure = FailureOf([&] { line.Read(&byte, 1, &got, 500); });
    EXPECT_EQ(failure.rfind("The connection to the product on " + device.string() + " was lost (", 0), 0u)
        << failure;
    link.Close(true);
}

}  // namespace
