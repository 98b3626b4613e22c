#pragma once

// A few threads of its own that run independent jobs, taken in the order they
// were submitted. Each job's result, or the exception it threw, comes back
// through its future. Destroying the pool drops the jobs not yet started
// (their futures report std::future_errc::broken_promise), lets the running
// ones end and joins the threads.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <vector>

namespace Util {

class WorkerPool {
public:
    // Starts that many threads, at least one.
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    template <class Job>
    auto Submit(Job job) -> std::future<std::invoke_result_t<Job&>>
    {
        auto task = std::make_shared<std::packaged_task<std::invoke_result_t<Job&>()>>(std::move(job));
        auto result = task->get_future();
        Enqueue([task] { (*task)(); });
        return result;
    }

    // The threads worth starting for jobs that each keep one core busy: one
    // per core, no more than the jobs, at least one.
    static int ThreadsFor(int jobs);

    // One pool for the whole process, one thread per core, started on first
    // use and kept: starting threads for every short burst of work would cost
    // more than the work, and each thread keeps what its allocator gave it.
    static WorkerPool& Shared();

private:
    void Enqueue(std::function<void()> job);
    void Work(std::stop_token stop);

    std::mutex mutex;
    std::condition_variable_any queued;
    std::deque<std::function<void()>> jobs;
    std::vector<std::jthread> threads;
};

}  // namespace Util
