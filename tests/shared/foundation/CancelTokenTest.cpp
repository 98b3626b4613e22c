#include "foundation/CancelToken.h"
#include "foundation/Exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Runs body on a thread and answers what it threw: "cancel", "none" or "other".
std::future<const char*> RunOnThread(std::function<void()> body)
{
    return std::async(std::launch::async, [body = std::move(body)]() -> const char* {
        try {
            body();
        } catch (const Util::CancelException&) {
            return "cancel";
        } catch (...) {
            return "other";
        }
        return "none";
    });
}

TEST(CancelTokenTest, CancelWakesEveryKindOfWait)
{
    struct Case {
        const char* name;
        std::function<void(Util::CancelToken&)> wait;
    };
    const Case cases[] = {
        {"sleep", [](Util::CancelToken& token) { token.Sleep(24h); }},
        {"wait or throw", [](Util::CancelToken& token) { token.WaitOrThrow([] { return false; }); }},
        {"sleep on the current token",
         [](Util::CancelToken& token) {
             // The token object is owned by the test; share it without deleting it.
             Util::SetCurrentCancelToken(std::shared_ptr<Util::CancelToken>(&token, [](Util::CancelToken*) {}));
             Util::CancellableSleep(24h);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Util::CancelToken token;
        std::atomic<bool> waiting = false;
        auto outcome = RunOnThread([&] {
            waiting = true;
            test.wait(token);
        });
        while (!waiting)
            std::this_thread::yield();
        token.Cancel();
        EXPECT_STREQ(outcome.get(), "cancel");
    }
}

TEST(CancelTokenTest, WaitUntilSeesNotifiedChangeAndTimesOut)
{
    Util::CancelToken token;
    bool ready = false;
    auto waiter = std::async(std::launch::async, [&] { return token.WaitUntil([&] { return ready; }); });
    token.Notify([&] { ready = true; });
    EXPECT_TRUE(waiter.get());
    EXPECT_FALSE(token.WaitUntil([] { return false; }, 1ms));
    EXPECT_FALSE(token.IsCancelled());
}

TEST(CancelTokenTest, CancelledTokenThrowsAtOnceButKeepsReadyResults)
{
    Util::CancelToken token;
    token.Cancel();
    token.Cancel();
    EXPECT_TRUE(token.IsCancelled());
    EXPECT_THROW(token.ThrowIfCancelled(), Util::CancelException);
    EXPECT_THROW(token.Sleep(24h), Util::CancelException);
    EXPECT_TRUE(token.WaitOrThrow([] { return true; }));
    EXPECT_FALSE(token.WaitUntil([] { return false; }));
}

TEST(CancelTokenTest, SubscriptionIsCalledOnceWhileItLives)
{
    Util::CancelToken token;
    int kept = 0;
    int dropped = 0;
    auto subscription = token.OnCancel([&] { ++kept; });
    {
        auto ended = token.OnCancel([&] { ++dropped; });
    }
    auto moved = std::move(subscription);
    token.Cancel();
    token.Cancel();
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(dropped, 0);
}

TEST(CancelTokenTest, ThreadWithoutTokenGetsOneNothingCancels)
{
    std::thread([] {
        const auto token = Util::GetCurrentCancelToken();
        ASSERT_TRUE(token);
        EXPECT_FALSE(token->IsCancelled());
        EXPECT_EQ(Util::GetCurrentCancelToken(), token);
        auto mine = std::make_shared<Util::CancelToken>();
        EXPECT_EQ(Util::SetCurrentCancelToken(mine), token);
        EXPECT_EQ(Util::GetCurrentCancelToken(), mine);
    }).join();
}

}  // namespace
