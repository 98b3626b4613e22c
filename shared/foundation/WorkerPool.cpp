/*
 * Runs submitted jobs on a fixed set of threads fed from one queue. Enqueue adds at the back and
 * wakes one thread, Work takes from the front, and the mutex guards the queue on both sides.
 */
#include "foundation/WorkerPool.h"

#include <algorithm>
#include <limits>

namespace Util {

WorkerPool::WorkerPool(int threads)
{
    const int count = std::max(threads, 1);
    this->threads.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        this->threads.emplace_back([this](std::stop_token stop) { Work(stop); });
}

WorkerPool::~WorkerPool()
{
    {
        // Dropped before the running jobs are waited for, so that their
        // futures report the broken promise at once.
        std::deque<std::function<void()>> dropped;
        // Declared after dropped, so it unlocks first: the dropped jobs are destroyed without the
        // mutex held.
        std::lock_guard lock(mutex);
        dropped.swap(jobs);
    }
    for (std::jthread& thread : threads)
        thread.request_stop();
    threads.clear();
}

int WorkerPool::ThreadsFor(int jobs)
{
    const int cores = int(std::max(std::thread::hardware_concurrency(), 1u));
    return std::clamp(jobs, 1, cores);
}

WorkerPool& WorkerPool::Shared()
{
    static WorkerPool pool(ThreadsFor(std::numeric_limits<int>::max()));
    return pool;
}

void WorkerPool::Enqueue(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex);
        jobs.push_back(std::move(job));
    }
    queued.notify_one();
}

void WorkerPool::Work(std::stop_token stop)
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex);
            // False means a stop was requested and the queue is empty; a job still queued is taken
            // even after a stop request.
            if (!queued.wait(lock, stop, [this] { return !jobs.empty(); }))
                return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        job();
    }
}

}  // namespace Util
