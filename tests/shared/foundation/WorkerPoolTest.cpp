#include "foundation/WorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(WorkerPoolTest, ResultsAndExceptionsComeBackThroughEachJobsFuture)
{
    Util::WorkerPool pool(3);
    std::vector<std::future<int>> results;
    for (int i = 0; i < 20; ++i)
        results.push_back(pool.Submit([i] {
            if (i == 7)
                throw std::runtime_error("job 7");
            return i * i;
        }));
    for (int i = 0; i < 20; ++i) {
        if (i == 7)
            EXPECT_THROW(results[i].get(), std::runtime_error);
        else
            EXPECT_EQ(results[i].get(), i * i);
    }
}

TEST(WorkerPoolTest, JobsRunOnThePoolsThreadsSideBySide)
{
    // Three jobs that each wait for the other two end only when three threads run them at once.
    Util::WorkerPool pool(3);
    std::atomic<int> started = 0;
    std::vector<std::future<std::thread::id>> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(pool.Submit([&started] {
            ++started;
            while (started < 3)
                std::this_thread::yield();
            return std::this_thread::get_id();
        }));
    std::vector<std::thread::id> seen;
    for (auto& id : ids)
        seen.push_back(id.get());
    EXPECT_NE(seen[0], std::this_thread::get_id());
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
    EXPECT_NE(seen[0], seen[2]);
}

TEST(WorkerPoolTest, DestroyingThePoolFinishesRunningJobsAndDropsTheRest)
{
    // The running job ends only once the job queued behind it was dropped, so
    // the pool's end must drop it before it waits for the running one (a pool
    // that ran it, or waited first, fails here, the latter after a minute).
    std::promise<void> running;
    std::promise<std::shared_future<bool>> queuedBehind;
    std::future<bool> first;
    std::shared_future<bool> second;
    {
        Util::WorkerPool pool(1);
        first = pool.Submit([&running, behind = queuedBehind.get_future()]() mutable {
            running.set_value();
            return behind.get().wait_for(std::chrono::minutes(1)) == std::future_status::ready;
        });
        second = pool.Submit([] { return true; }).share();
        running.get_future().wait();
        queuedBehind.set_value(second);
    }
    EXPECT_TRUE(first.get()) << "the running job ended once the other was dropped";
    try {
        second.get();
        ADD_FAILURE() << "a job not started ran";
    } catch (const std::future_error& error) {
        EXPECT_EQ(error.code(), std::future_errc::broken_promise);
    }
}

TEST(WorkerPoolTest, ThreadsForTheJobs)
{
    const int cores = int(std::max(std::thread::hardware_concurrency(), 1u));
    EXPECT_EQ(Util::WorkerPool::ThreadsFor(0), 1);
    EXPECT_EQ(Util::WorkerPool::ThreadsFor(1), 1);
    EXPECT_EQ(Util::WorkerPool::ThreadsFor(1000), cores);
    EXPECT_EQ(Util::WorkerPool::ThreadsFor(2), std::min(2, cores));
}

}  // namespace
