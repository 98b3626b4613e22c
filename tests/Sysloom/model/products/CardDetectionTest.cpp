#include "ProductTestSupport.h"

#include "catalogues/Roles.h"
#include "foundation/Exception.h"
#include "foundation/Progress.h"
#include "foundation/Stream.h"
#include "model/CardProducts.h"
#include "model/ModelTest.h"
#include "model/system/Card.h"
#include "model/system/CardType.h"
#include "model/system/SpeakerWiringTrial.h"
#include "platform/Clock.h"
#include "support/ProgressRecord.h"

#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace CardRoles;

namespace {

// A clock that cancels the operation after a few steps of the settling wait.
class CancellingClock : public Platform::ManualClock {
public:
    explicit CancellingClock(Util::CancelToken& token) : token(token) {}
    void Sleep(std::int64_t microseconds) override
    {
        ManualClock::Sleep(microseconds);
        if (++sleeps == 3)
            token.Cancel();
    }
    int SleepCount() const { return sleeps; }

private:
    Util::CancelToken& token;
    int sleeps = 0;
};

class CardDetectionTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        cards = CardsOf(Make(ProductRoles::KalvoV4()));
        ASSERT_NE(cards, nullptr);
        for (const CCardType* type : {Power(), Jumper6(), Jumper6(), ThreeOut96()})
            ASSERT_TRUE(cards->AddCard(type, cards->CountCards(type), nullptr));
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& info : cards->GetCards())
            names.push_back(info.card->GetName());
        return names;
    }
    void ExpectTestMode() { serial.Expect("%%\r", "TEST MODE\r"); }

    CardMakers makers;
    Platform::ManualClock clock;
    Platform::ScopedClock scopedClock{clock};
    CCardContainer* cards = nullptr;
};

}  // namespace

TEST_F(CardDetectionTest, ReportedCardsReplaceTheRemovableOnesAfterTheProductSettles)
{
    const std::int64_t start = clock.NowMicroseconds();
    serial.Expect("%%\r", "Ready\r");
    ExpectTestMode();
    serial.Expect("%C\r", "AO17  2\r\nAO06  3\r\nAS49\r\n");
    cards->DetectCards();
    EXPECT_GE(clock.NowMicroseconds() - start, 10'000'000);
    EXPECT_EQ(document.connectedProducts, std::vector<const CProduct*>{cards->GetProduct()});
    EXPECT_EQ(shell.CountCalls("RunOnUiThread"), 1);
    // The two adjacent removable cards went; the power supply stays.
    EXPECT_EQ(Names(), (std::vector<std::string>{"IEC", "AO17#2", "AO06#3", "AS49"}));
}

// The wait before the product is asked is counted down in the operation's
// progress, never two seconds without a moving bar, and its line goes after.
TEST_F(CardDetectionTest, TheWaitForTheProductIsCountedDownInTheProgress)
{
    TestSupport::ProgressRecord progress;
    const Util::PushProgressReporter scope(progress);
    ExpectTestMode();
    serial.Expect("%C\r", "AS49\r\n");
    const std::int64_t start = clock.NowMicroseconds();
    cards->DetectCards();

    EXPECT_LE(progress.LongestGap(start, clock.NowMicroseconds()), 2'000'000);
    std::vector<std::string> countdown;
    unsigned percent = 0;
    for (const auto& report : progress.seen) {
        EXPECT_GE(report.percent, percent) << report.text;
        percent = report.percent;
        if (countdown.empty() || countdown.back() != report.text)
            countdown.push_back(report.text);
    }
    const std::string waiting = "Waiting for the product to restart... ";
    std::vector<std::string> expected;
    for (int left = 10; left >= 1; --left)
        expected.push_back(waiting + std::to_string(left));
    expected.push_back("");
    EXPECT_EQ(countdown, expected);
    ASSERT_FALSE(progress.seen.empty());
    EXPECT_EQ(progress.seen.back().percent, 100u);
    EXPECT_GE(progress.seen.back().at - start, 10'000'000);
}

// The fetch reads the card list on the operation's thread while the window's
// thread may be trying a loudspeaker wiring: the trial's quiet document stands
// in on the window's thread alone, so the operation still reaches the product.
TEST_F(CardDetectionTest, ACardListReadWhileTheWindowsThreadTriesAWiringReachesTheProduct)
{
    ExpectTestMode();
    serial.Expect("%C\r", "AS49\r\n");
    std::string failure;
    {
        const CTrialWiringScope trial;
        std::thread operation([&] {
            try {
                cards->DetectCards();
            } catch (const Util::Exception& exception) {
                failure = exception.GetMessage();
            }
        });
        operation.join();
    }
    EXPECT_EQ(failure, "");
    EXPECT_EQ(document.connectedProducts, std::vector<const CProduct*>{cards->GetProduct()});
    EXPECT_EQ(Names(), (std::vector<std::string>{"IEC", "AS49"}));
}

// The questions may take six seconds: the user is told first what they wait
// for, in the log and as a status line (an operation's window shows it).
TEST_F(CardDetectionTest, AProductThatNeverEntersTestModeIsAskedAllTheSame)
{
    CapturedReports said;
    for (int attempt = 0; attempt < 3; ++attempt)
        serial.Expect("%%\r", "");
    serial.Expect("%C\r", "AO06  1\r\n");
    cards->DetectCards();
    EXPECT_EQ(Names(), (std::vector<std::string>{"IEC", "AO06#1"}));
    EXPECT_EQ(said.lines, std::vector<std::string>{"Asking the product for its cards..."});
    EXPECT_EQ(said.reports, (std::vector<std::pair<int, std::string>>{
                                {Util::Stream::LEVEL_PLAIN, "Asking the product for its cards..."}}));
}

TEST_F(CardDetectionTest, UnknownCodesShortLinesAndInstanceTexts)
{
    ExpectTestMode();
    serial.Expect("%C\r", "ZZZZ  1\r\nAO06  4\r\nAO0\r\nAO06  x\r\nAO06  9\r\nAO06-+5\r\nAO06  -2\r\nAO06  8\r\n");
    cards->DetectCards();
    // 4 -> 3; unreadable, 9 and -2 -> the first instance, once; 5 -> 4; 8 -> 7.
    EXPECT_EQ(Names(), (std::vector<std::string>{"IEC", "AO06#4", "AO06#1", "AO06#5", "AO06#8"}));
}

TEST_F(CardDetectionTest, AFloodOfLinesEndsWithAWarningAndALongLineIsCut)
{
    CapturedReports reports;
    ExpectTestMode();
    std::string flood = "AO17  2" + std::string(5000, '7') + "\r\n";
    for (int i = 0; i < 100; ++i)
        flood += "AO06  1\r\n";
    serial.Expect("%C\r", flood);
    cards->DetectCards();
    EXPECT_EQ(Names(), (std::vector<std::string>{"IEC", "AO17#1", "AO06#1"}));
    // The step's status line, then the one warning.
    ASSERT_EQ(reports.reports.size(), 2u);
    EXPECT_EQ(reports.reports[1].first, 1);
    EXPECT_NE(reports.reports[1].second.find("more than 64 cards"), std::string::npos);
    EXPECT_EQ(serial.discards, 1);
    EXPECT_TRUE(serial.input.empty());
}

TEST_F(CardDetectionTest, LinkFailuresLeaveTheCardsAsTheyWere)
{
    const std::vector<std::string> before = Names();
    ExpectTestMode();
    serial.Expect("%C\r", "", false);
    EXPECT_THROW(cards->DetectCards(), Util::Exception);
    EXPECT_EQ(Names(), before);

    document.connectError = "No product was detected.";
    EXPECT_THROW(cards->DetectCards(), Util::Exception);
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(shell.CountCalls("RunOnUiThread"), 0);
}

TEST_F(CardDetectionTest, ACancelDuringTheWaitEndsItAtOnce)
{
    const std::vector<std::string> before = Names();
    CancellingClock cancelling(link.cancelToken);
    Platform::ScopedClock scoped{cancelling};
    const std::int64_t start = cancelling.NowMicroseconds();
    EXPECT_THROW(cards->DetectCards(), Util::CancelException);
    EXPECT_LT(cancelling.NowMicroseconds() - start, 1'000'000);
    // The wait sleeps on the installed clock, and not once more after the
    // cancel.
    EXPECT_EQ(cancelling.SleepCount(), 3);
    EXPECT_TRUE(document.connectedProducts.empty());
    EXPECT_EQ(Names(), before);
}
