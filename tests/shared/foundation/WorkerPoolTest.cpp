#include "foundation/WorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// Whether the thread of this process is asleep (waiting on a lock, a thread
// or a condition) rather than running or ready to run.
bool Sleeping(pid_t thread)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), {});
    // The state follows the name, which is in parentheses and may hold any.
    const std::size_t nameEnd = line.rfind(')');
    return nameEnd != std::string::npos && line.compare(nameEnd, 3, ") S") == 0;
}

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
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> running;
    std::future<bool> first;
    std::future<bool> second;
    std::thread releaser;
    {
        Util::WorkerPool pool(1);
        first = pool.Submit([&running, released] {
            running.set_value();
            released.wait();
            return true;
        });
        second = pool.Submit([] { return true; });
        running.get_future().wait();
        // Released once this thread sleeps in the pool's end, waiting for the
        // running job: the pool has dropped the other by then.
        releaser = std::thread([&release, destroyer = gettid()] {
            while (!Sleeping(destroyer))
                std::this_thread::yield();
            release.set_value();
        });
    }
    releaser.join();
    EXPECT_TRUE(first.get());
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
