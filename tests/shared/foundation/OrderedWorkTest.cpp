/*
 * Checks a queue of work pieces whose results are taken by index, whatever order the pieces finish
 * in. A caller adds pieces, starts the work and then takes results; a piece's exception comes out
 * of the Take for its index. The tests also cover who runs a piece: the caller when there is one
 * thread or the shared pool is busy, and nobody once the work is destroyed.
 */
#include "foundation/OrderedWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(OrderedWorkTest, ResultsComeInTheOrderAddedWithTheirExceptionsHoweverManyThreads)
{
    // The counts run from a single thread to several, and 0 has to give the same results too.
    for (int threads : {1, 2, 8, 0}) {
        Util::OrderedWork<int> work(threads);
        for (int i = 0; i < 12; ++i)
            work.Add([i] {
                if (i == 5)
                    throw std::runtime_error("piece 5");
                // Later pieces finish first where they run side by side.
                std::this_thread::sleep_for(std::chrono::microseconds(200 * (12 - i)));
                return i * i;
            });
        work.Start();
        for (int i = 0; i < 12; ++i) {
            // The exception must not disturb the pieces after it: indexes 6 to 11 still deliver
            // their squares.
            if (i == 5)
                EXPECT_THROW(work.Take(i), std::runtime_error) << threads << " threads";
            else
                EXPECT_EQ(work.Take(i), i * i) << threads << " threads";
        }
    }
}

TEST(OrderedWorkTest, OneThreadRunsEveryPieceOnTheCaller)
{
    Util::OrderedWork<std::thread::id> work(1);
    for (int i = 0; i < 3; ++i)
        work.Add([] { return std::this_thread::get_id(); });
    work.Start();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(work.Take(i), std::this_thread::get_id());
}

// With every thread of the pool held elsewhere, taking a result runs its piece,
// and those before it, on the taking thread instead of waiting for the pool.
TEST(OrderedWorkTest, TakingDoesNotWaitForABusyPool)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> held = 0;
    std::vector<std::future<void>> holders;
    // The count must equal what the pool can run at once. If it were larger, the waiting loop
    // below would never end.
    const int poolThreads = Util::WorkerPool::ThreadsFor(1 << 20);
    for (int i = 0; i < poolThreads; ++i)
        holders.push_back(Util::WorkerPool::Shared().Submit([&held, released] {
            ++held;
            released.wait();
        }));
    while (held < poolThreads)
        std::this_thread::yield();

    {
        Util::OrderedWork<int> work(4);
        for (int i = 0; i < 4; ++i)
            work.Add([i] { return i + 100; });
        work.Start();
        // Taking index 2 first also runs 0 and 1, so the next call finds the result of 0 already
        // there.
        EXPECT_EQ(work.Take(2), 102);
        EXPECT_EQ(work.Take(0), 100);
        EXPECT_EQ(work.Take(3), 103);
    }
    // The holders are released after the work is gone, so its destruction must not wait for the
    // pool either.
    release.set_value();
    for (std::future<void>& holder : holders)
        holder.get();
}

// The pieces refer to the caller's data: once the work is gone none runs.
TEST(OrderedWorkTest, DestroyingTheWorkWaitsForRunningPiecesAndStartsNoMore)
{
    std::atomic<int> started = 0;
    std::atomic<int> running = 0;
    {
        Util::OrderedWork<int> work(3);
        for (int i = 0; i < 50; ++i)
            work.Add([&] {
                ++started;
                ++running;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                --running;
                return 0;
            });
        work.Start();
        // Fifty pieces of 2 ms on three threads need over 30 ms, so many are still unstarted when
        // the first result arrives and the block ends.
        work.Take(0);
    }
    EXPECT_EQ(running, 0);
    const int startedThen = started;
    // The pause gives a piece that was wrongly left in the queue time to start and change the
    // count.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(started, startedThen);
}

}  // namespace
