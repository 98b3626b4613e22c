/*
 * Runs CSerial and the platform port against a simulated product on a pseudo-terminal-like path,
 * with its faults, baud rate and answers under the test's control. The product schedules bytes on
 * its own clock; once that clock is installed, the link's waits move it forward, so time-outs can
 * be checked to the microsecond without real waiting. The cancel test leaves it uninstalled and
 * runs in real time. LinkToProduct bundles product, clock and open link, and several tests also
 * search the log file for what the link recorded.
 */
#include "foundation/CancelToken.h"
#include "foundation/Exception.h"
#include "foundation/Serial.h"
#include "foundation/SerialLog.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "platform/SerialWait.h"
#include "support/TestFiles.h"
#include "support/serial/SimulatedProduct.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Fault = TestSupport::SimulatedProduct::Fault;
// Clock values are in microseconds, while the time-outs given to the link are in milliseconds;
// this factor joins the two.
constexpr std::int64_t ms = 1000;
// Gives the time that a number of bytes takes at a rate, at ten bits a byte: 132 bytes at 9600
// take 132 * 10 / 9600 s, or 137,500 microseconds.
constexpr auto LineTime = TestSupport::SimulatedProduct::LineTime;

// Returns the message, or a fixed text when nothing was thrown, so a missing error shows up as a
// plain mismatch. Exceptions of unrelated types pass through and fail the test.
std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Util::Exception& failure) {
        return failure.GetMessage();
    }
    return "(no error)";
}

// Returns the whole file. The log appends from one run to the next, so a search can also meet
// lines of earlier links, and the texts looked for should be specific to their test.
std::string LogText()
{
    return TestSupport::ReadFile(WinUtil::CSerial::LogStream::GetPath().c_str());
}

// A link open on a simulated product whose clock is the test's time.
struct LinkToProduct {
    explicit LinkToProduct(std::string identity = "KLV-30\rS/N 12345") : product(std::move(identity))
    {
        // The members are ready before this body runs, so the link already opens on the product's
        // clock. The start is taken afterwards and leaves out whatever time the opening used.
        EXPECT_TRUE(link.Open(product.SlavePath().c_str(), 9600, true)) << link.GetErrorText();
        start = product.Now();
    }
    std::int64_t Elapsed() { return product.Now() - start; }

    // The order of these members matters. The clock needs the product, and as destruction runs
    // backwards, the link goes first, while its clock is still installed and the product still
    // exists.
    TestSupport::SimulatedProduct product;
    Platform::ScopedClock clock{product.Clock()};
    WinUtil::CSerial link;
    std::int64_t start = 0;
};

TEST(SerialLink, ReadsARunThatComesInTwoPiecesAndOneLookWithNoTimeOut)
{
    LinkToProduct test;
    // At 9600 baud the first 100 bytes take about 104 ms and are in by 204 ms. The other 31 start
    // at 700 ms and end at about 732 ms, inside the 1000 ms time-out, so a single Read has to
    // gather both pieces.
    test.product.SendAt(test.start + 100 * ms, std::string(100, 'a'));
    test.product.SendAt(test.start + 700 * ms, std::string(31, 'b'));
    char buffer[200];
    int got = 0;
    test.link.Read(buffer, 131, &got, 1000);
    EXPECT_EQ(got, 131);
    EXPECT_EQ(std::string(buffer + 99, 3), "abb");
    EXPECT_EQ(test.Elapsed(), 700 * ms + LineTime(31, 9600)) << "the wait ended when the last byte came";

    test.product.SendAt(test.product.Now(), "xy");
    test.product.SendAt(test.product.Now() + 50 * ms, "z");
    // Moves the clock by two byte times, about 2 ms, so "xy" has arrived while "z" is still almost
    // 48 ms away.
    test.product.Clock().Advance(LineTime(2, 9600));
    test.link.Read(buffer, 10, &got, 0);
    EXPECT_EQ(got, 2) << "t = 0 takes what is there in one pass";
    test.link.Read(buffer, 10, &got, 0);
    EXPECT_EQ(got, 0);
}

TEST(SerialLink, TheProductsBytesTakeTenBitsEachAtItsRateOnTheClock)
{
    TestSupport::SimulatedProduct product;
    Platform::ScopedClock clock{product.Clock()};
    product.SetRate(38400);
    WinUtil::CSerial link;
    ASSERT_TRUE(link.Open(product.SlavePath().c_str(), 38400, true)) << link.GetErrorText();
    std::int64_t start = product.Now();
    product.SendAt(start, std::string(132, 'b'));
    char buffer[132];
    int got = 0;
    link.Read(buffer, 1, &got, 1000);
    EXPECT_EQ(got, 1);
    // Ten bits at 38400 baud are 260.4 microseconds, cut to 260.
    EXPECT_EQ(product.Now() - start, 260) << "the first byte is due after its own 10 bits";
    link.Read(buffer + 1, 131, &got, 1000);
    EXPECT_EQ(got, 131);
    EXPECT_EQ(product.Now() - start, 132 * 10 * 1'000'000 / 38400) << "a 132-byte block takes 34.375 ms";

    // Bytes sent while the line is busy wait for it.
    start = product.Now();
    product.SendAt(start, std::string(10, 'x'));
    product.SendAt(start, "y");
    char line[11];
    link.Read(line, 11, &got, 1000);
    EXPECT_EQ(std::string(line, 11), std::string(10, 'x') + "y");
    EXPECT_EQ(product.Now() - start, LineTime(11, 38400));
}

TEST(SerialLink, AWaitForABlockMovesTheClockToItsLastByteOrToAnEarlierDeadlineOrCut)
{
    constexpr std::int64_t never = TestSupport::SimulatedProduct::never;
    // At 9600 baud the deadline of 50 ms allows 480 bits, exactly 48 bytes. Ready is expected in
    // all three cases, so it does not promise the whole block: the caller still has to look at how
    // much is there or whether the line is gone.
    const struct {
        const char* what;
        std::int64_t deadline, cut;
        std::int64_t endsAt;
        int readable;  // -1: a cut line, nothing to count
    } cases[] = {
        {"the whole block", 1000 * ms, never, LineTime(132, 9600), 132},
        {"the deadline comes first", 50 * ms, never, 50 * ms, 48},
        {"the line is cut first", 1000 * ms, 20 * ms, 20 * ms, -1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        TestSupport::SimulatedProduct product;
        Platform::ScopedClock clock{product.Clock()};
        Platform::SerialPort port;
        ASSERT_EQ(port.Open(product.SlavePath()), 0);
        const std::int64_t start = product.Now();
        product.SendAt(start, std::string(132, 'b'));
        if (test.cut != never)
            product.InjectFault(Fault::CutLine, start + test.cut);
        EXPECT_EQ(Platform::WaitForInput(port.Descriptor(), -1, start + test.deadline, 132),
                  Platform::WaitResult::Ready);
        EXPECT_EQ(product.Now() - start, test.endsAt);
        if (test.readable >= 0) {
            EXPECT_EQ(port.BytesAvailable(), test.readable) << "all that came by then, in one piece";
        }
    }
}

TEST(SerialLink, AShortfallWithoutACountIsATimeOutAfterExactlyTheTimeOutOnTheClock)
{
    LinkToProduct test;
    auto realStart = std::chrono::steady_clock::now();
    char buffer[5];
    // Without a count pointer the caller cannot learn of a short read, so the link throws; in the
    // tests above, which pass one, Read returns with the smaller number.
    EXPECT_EQ(ErrorOf([&] { test.link.Read(buffer, 5, nullptr, 10'000); }),
              "Timeout reading from " + test.product.SlavePath() + ". No response received in 10000 mSec.");
    EXPECT_EQ(test.Elapsed(), 10'000 * ms);
    // Waited out on real time, the read would take the whole time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(10)) << "no real time spent";
}

// What the product sent that the link never read goes with the flush of the
// next open: the product waits for none of it to be read, and a read after
// the open waits out its time-out on the clock alone.
TEST(SerialLink, AReopenDropsWhatWasNeverReadAndWaitsForNoneOfIt)
{
    TestSupport::SimulatedProduct product;
    Platform::ScopedClock clock{product.Clock()};
    Platform::SerialPort port;
    ASSERT_EQ(port.Open(product.SlavePath()), 0);
    product.SendAt(product.Now(), std::string(8, 'b'));
    // Waiting without reading makes sure that all eight bytes lie unread at the port when it is
    // closed.
    ASSERT_EQ(Platform::WaitForInput(port.Descriptor(), -1, product.Now() + 1000 * ms, 8), Platform::WaitResult::Ready);
    port.Close();
    ASSERT_EQ(port.Open(product.SlavePath()), 0);

    const auto realStart = std::chrono::steady_clock::now();
    const std::int64_t start = product.Now();
    char buffer[8];
    EXPECT_EQ(port.Read(buffer, sizeof buffer, 100, -1).count, 0);
    EXPECT_EQ(product.Now() - start, 100 * ms);
    // The product's ceiling for bytes on their way is 5 s of real time.
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(4))
        << "waited on real time for bytes the flush dropped";
}

TEST(SerialLink, ACommandChecksEveryEchoAndAnyFaultNamesTheCommand)
{
    {
        // The inner blocks end each link, and with it its installed clock, before the next product
        // is set up.
        LinkToProduct test;
        EXPECT_EQ(test.link.Command("BN0\r", 500), "B.+0.0  ");
        EXPECT_EQ(test.link.Command("TY7\r", 500), "OK");
        EXPECT_EQ(test.product.Commands(), (std::vector<std::string>{"BN0", "TY7"}));
    }
    // Each fault is arranged just before the command. The delay of 600 lies above the 500 ms
    // time-out, and the noise case drops the command itself so that the stray bytes arrive where
    // the echo should be.
    const struct {
        const char* what;
        std::function<void(TestSupport::SimulatedProduct&, std::int64_t now)> arrange;
    } faults[] = {
        {"wrong echo", [](auto& product, auto now) { product.InjectFault(Fault::WrongEcho, now); }},
        {"no echo", [](auto& product, auto now) { product.InjectFault(Fault::NoEcho, now); }},
        {"dropped input", [](auto& product, auto now) { product.InjectFault(Fault::DroppedInput, now); }},
        {"silence", [](auto& product, auto now) { product.InjectFault(Fault::Silence, now); }},
        {"echo later than the time-out",
         [](auto& product, auto now) { product.InjectFault(Fault::LateAnswers, now, product.never, 600); }},
        {"rate mismatch", [](auto& product, auto) { product.SetRate(19200); }},
        {"noise instead of the echo", [](auto& product, auto now) {
             product.InjectFault(Fault::DroppedInput, now);
             product.SendAt(now + 100 * ms, "\x07\xff");
         }},
    };
    for (const auto& fault : faults) {
        // A new product for each round keeps faults without an end time from reaching the next
        // one.
        LinkToProduct test;
        fault.arrange(test.product, test.product.Now());
        EXPECT_EQ(ErrorOf([&] { test.link.Command("ID\r", 500); }), "Error executing \"ID\" command.") << fault.what;
        // The command stops at the first echo that is wrong or absent, so a failure costs at most
        // one time-out and not one for each character.
        EXPECT_LE(test.Elapsed(), 500 * ms) << fault.what;
    }
    EXPECT_NE(LogText().find("*** Wrong echo: sent 0x49, received 0x4a. ***"), std::string::npos)
        << "the wrong echo's bytes are in the log";
    {
        LinkToProduct reset;
        EXPECT_EQ(reset.link.Command("!R\r", 500), "Bye");
        char prompt = 0;
        reset.link.Read(&prompt, 1, nullptr, 500);
        EXPECT_EQ(prompt, '.') << "the prompt after the reset";
        // The CR arrives after two echoes; the prompt then takes its own line time.
        EXPECT_EQ(reset.Elapsed(), 100 * ms + 3 * LineTime(1, 9600));
    }
    {
        // A line that hangs up is no command fault: the port is gone, and says so.
        LinkToProduct cut;
        cut.product.InjectFault(Fault::CutLine, cut.product.Now());
        // Only the start is compared, because the reason in the brackets comes from the system.
        EXPECT_EQ(ErrorOf([&] { cut.link.Command("ID\r", 500); }).rfind(
                      "The connection to the product on " + cut.product.SlavePath() + " was lost (", 0),
                  0u);
        EXPECT_LE(cut.Elapsed(), 500 * ms);
    }
    LinkToProduct late;
    // The delay of 400 ms is inside the 500 ms allowed for one echo, but the three characters of
    // TY2 already need 1200 ms. A time-out for the command as a whole would therefore fail here.
    late.product.InjectFault(Fault::LateAnswers, late.product.Now(), late.product.never, 400);
    EXPECT_EQ(late.link.Command("TY2\r", 500), "OK") << "every echo within its own time-out";

    WinUtil::CSerial closed;
    // Using a link that was never opened is an error that throws, unlike a failed Open, which
    // returns false.
    EXPECT_EQ(ErrorOf([&] { closed.Command("ID\r", 500); }), "Port is not open.");
}

TEST(SerialLink, IdentifyJoinsTheAnswerLinesCutsAt512AndTriesTwice)
{
    {
        LinkToProduct test("KLV-30\rS/N 12345\rMicro 2.1");
        Util::ProductID identity = test.link.Identify();
        EXPECT_TRUE(identity.IsIdentified());
        EXPECT_EQ(identity.GetModelName(), "9KL30");
        EXPECT_EQ(identity.GetProperty("Serial number"), "12345");
        EXPECT_EQ(identity.GetProperty("Micro"), "2.1");
    }
    {
        // The 40 lines add up to more than 800 characters, well past the limit. The longest has 21
        // characters and a separator adds one, which is the 22 allowed below: at most 511
        // characters before the last line gives 533 after it.
        std::string answer = "KLV-30";
        for (int line = 0; line < 40; ++line)
            answer += "\rProperty" + std::to_string(line) + " 0123456789";
        LinkToProduct test(answer);
        std::size_t length = test.link.Identify().GetName().size();
        EXPECT_GE(length, 512u);
        EXPECT_LT(length, 512u + 22) << "reading stops with the line that passes 512 characters";
    }
    {
        LinkToProduct test;
        // The product is deaf for 400 ms, so the first try runs out at 500 ms and the second meets
        // a listening product. That is why a single command was recorded.
        test.product.InjectFault(Fault::DroppedInput, test.start, test.start + 400 * ms);
        EXPECT_TRUE(test.link.Identify().IsIdentified()) << "the second try answers";
        EXPECT_EQ(test.product.Commands().size(), 1u);
    }
    {
        LinkToProduct test;
        test.product.InjectFault(Fault::Silence, test.start);
        Util::ProductID nobody = test.link.Identify();
        EXPECT_FALSE(nobody.IsIdentified());
        EXPECT_EQ(nobody.GetModelName(), "product");
        EXPECT_EQ(test.Elapsed(), 1000 * ms) << "two tries of 500 ms";
    }
}

TEST(SerialLink, ReadLineRendersUnprintablesAndEndsAtACarriageReturnOrItsLimit)
{
    LinkToProduct test;
    // The explicit length of 15 is needed because the text contains a zero byte. The literal is
    // split after the hex escapes since "B" and "E" would otherwise be read as further hex digits.
    // Bytes 0x07 and 0xff come back as spaces, the newline stays and the zero byte disappears.
    test.product.SendAt(test.start, std::string("A\x07" "B\nC\0D\xff" "E\rnext\r", 15));
    EXPECT_EQ(test.link.ReadLine(100), "A B\nCD E");
    EXPECT_EQ(test.link.ReadLine(100), "next");
    EXPECT_EQ(test.link.ReadLine(100), "") << "nothing came";

    test.product.SendAt(test.product.Now(), std::string(4200, 'x') + "\r");
    EXPECT_EQ(test.link.ReadLine(100).size(), 4096u) << "noise cannot grow a line for ever";
    // What the limit cut off is not lost: the next call returns the remaining 4200 - 4096 = 104
    // characters, up to the CR.
    EXPECT_EQ(test.link.ReadLine(100).size(), 104u);
}

TEST(SerialLink, DiscardDropsPendingInputAndLogsIt)
{
    LinkToProduct test;
    test.product.SendAt(test.start, "OK\r");
    // Lets all three bytes arrive first, so that they are pending input when Discard looks.
    test.product.Clock().Advance(LineTime(3, 9600));
    test.link.Discard();
    char byte;
    int got = 0;
    test.link.Read(&byte, 1, &got, 0);
    EXPECT_EQ(got, 0);
    EXPECT_NE(LogText().find("Discarded: <- 4f4b0d OK<CR>\r\n"), std::string::npos) << LogText();
}

// A product that is answering already while the link still checks a
// command's echo cuts the command short; what it still sends of that answer
// is taken in by the discard before the next command, whose echo is then its
// own.
TEST(SerialLink, AnAnswerUnderWayWhenACommandFailsGoesBeforeTheNextCommand)
{
    LinkToProduct test;
    // The 301 bytes take about 313 ms, and the command fails at the first of them because it is no
    // echo. Discard has to wait for the rest to come in; if it returned at once, the next command
    // would be sent within these 50 ms and be lost.
    test.product.InjectFault(Fault::DroppedInput, test.start, test.start + 50 * ms);
    test.product.SendAt(test.start, std::string(300, 'x') + "\r");
    EXPECT_EQ(ErrorOf([&] { test.link.Command("ID\r", 500); }), "Error executing \"ID\" command.");
    test.link.Discard();
    EXPECT_EQ(test.link.Command("TY7\r", 500), "OK");
}

TEST(SerialLink, PollingReceivesThroughTheQueueAndCommandsPauseIt)
{
    LinkToProduct test;
    // On the schedule before the poll thread starts: its waits move the clock,
    // and a line scheduled behind it would come all at once.
    test.product.SendAt(test.start + 120 * ms, "hello\r");
    // SetPolling returns the interval that was in force before: 0 here, and 50 when polling is
    // switched off below.
    EXPECT_EQ(test.link.SetPolling(50, false, 0), 0);
    EXPECT_EQ(test.link.ReadLine(1000), "hello");
    EXPECT_EQ(test.link.Command("TY3\r", 500), "OK");
    EXPECT_TRUE(test.link.IsPolling()) << "the command restored polling";
    EXPECT_EQ(test.link.SetPolling(0, false, 0), 50);
    test.link.Close();
    std::string log = LogText();
    EXPECT_NE(log.find("Start polling: interval=50msec"), std::string::npos);
    EXPECT_NE(log.find("*** Poll thread terminated ***"), std::string::npos);
    // The line delivers one byte per byte time, and the poll thread traces each.
    std::size_t first = log.find("<- 68 h");
    // ReadLine takes its bytes from the queue that the poll thread fills. The second search makes
    // sure that reading from the queue does not trace them again.
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("<- 68 h", first + 1), std::string::npos) << "traced once, by the poll thread";
}

// What the product sent while the port was closed is dropped as the port
// opens again: the product does not wait for the link to read it, and the
// link's waits go on by the test's clock alone.
TEST(SerialLink, WhatThePortDropsAsItOpensIsNoLongerWaitedFor)
{
    LinkToProduct test;
    test.link.Close();
    test.product.SendAt(test.product.Now(), "lost");
    test.product.Clock().Advance(LineTime(4, 9600));
    test.product.Clock().Settle();  // the bytes lie at the port's end
    ASSERT_TRUE(test.link.Open(test.product.SlavePath().c_str(), 9600, true)) << test.link.GetErrorText();
    const std::int64_t opened = test.product.Now();
    char buffer[8];
    int got = 0;
    test.link.Read(buffer, 4, &got, 1000);
    EXPECT_EQ(got, 0) << "dropped as the port opened";
    EXPECT_EQ(test.product.Now() - opened, 1000 * ms) << "the read waited its time-out on the clock";

    test.product.SendAt(test.product.Now(), "kept");
    const std::int64_t sent = test.product.Now();
    test.link.Read(buffer, 4, &got, 1000);
    EXPECT_EQ(std::string(buffer, std::size_t(got)), "kept");
    EXPECT_EQ(test.product.Now() - sent, LineTime(4, 9600));
}

// A cancel has to wake a read that is already waiting, not just be noticed at its end. The read
// starts with 120 s to go, and the other thread cancels after 50 ms.
TEST(SerialLink, ACancelEndsALongReadAtOnce)
{
    TestSupport::SimulatedProduct product;  // its clock is not installed: real time
    WinUtil::CSerial link;
    ASSERT_TRUE(link.Open(product.SlavePath().c_str(), 9600, false));
    using Steady = std::chrono::steady_clock;
    auto token = std::make_shared<Util::CancelToken>();
    auto previous = Util::SetCurrentCancelToken(token);
    std::atomic<Steady::time_point> cancelledAt = Steady::time_point::max();
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Stored before the cancel, so the time is set by the time the read can end because of it.
        cancelledAt = Steady::now();
        token->Cancel();
    });
    char buffer[4];
    // A read the cancel missed would end only with its time-out, and then
    // with a time-out error.
    constexpr int timeOutMs = 120'000;
    EXPECT_THROW(link.Read(buffer, 4, nullptr, timeOutMs), Util::CancelException);
    EXPECT_LT(Steady::now() - cancelledAt.load(), std::chrono::milliseconds(timeOutMs));
    EXPECT_THROW(link.Command("ID\r", 500), Util::CancelException) << "a cancelled token stops every later wait";
    // The thread uses local variables by reference, so it has to be finished before they go. The
    // earlier token is then put back, as the cancelled one would stop the waits of later tests.
    canceller.join();
    Util::SetCurrentCancelToken(previous);
}

TEST(SerialLink, OpenRefusesASecondDeviceAndKeepsTheReasonOfAFailedOpen)
{
    TestSupport::SimulatedProduct product;
    WinUtil::CSerial first, second;
    ASSERT_TRUE(first.Open(product.SlavePath().c_str(), 9600, false));
    // A second Open on an open link is refused without disturbing the first, which still has its
    // name and rate further down. The other link is refused by the device, held by the first.
    EXPECT_FALSE(first.Open(product.SlavePath().c_str(), 9600, false)) << "already open";
    EXPECT_FALSE(second.Open(product.SlavePath().c_str(), 9600, false));
    EXPECT_EQ(second.GetErrorText(), "Device or resource busy\nAnother program is using the port.");
    EXPECT_FALSE(second.Open("/nonexistent/ttyUSB0", 9600, false));
    EXPECT_EQ(second.GetErrorText(), "No such file or directory\nThe device is not present: check that it is plugged in.");
    EXPECT_EQ(first.GetPortName(), product.SlavePath());
    EXPECT_EQ(first.GetBaudRate(), 9600);
    EXPECT_TRUE(first.SetBaudRate(28800));
    EXPECT_EQ(first.GetBaudRate(), 28800);
    first.Close();
    // After Close the link reports no rate and no port name, so neither can be read later to find
    // out what was open.
    EXPECT_EQ(first.GetBaudRate(), 0);
    EXPECT_EQ(first.GetPortName(), "");
}

}  // namespace
