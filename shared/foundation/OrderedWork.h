#pragma once

// Independent pieces of work whose results are taken in the order they were
// added, computed side by side on the shared pool. Up to `threads` jobs of the
// pool take the pieces in order, one after another, so that a short piece
// frees its thread for the next one; taking a result that no job has started
// yet runs it, and every one before it, on the taking thread. A busy pool
// therefore delays nothing, and one thread runs every piece on the caller.
// The pieces may refer to the caller's data: destroying the work starts no
// further piece and waits for those running.

#include "foundation/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>

namespace Util {

template <class Result>
class OrderedWork {
public:
    // threads: how many may run side by side (0: one per core).
    explicit OrderedWork(int threads) : threads(threads) {}
    ~OrderedWork()
    {
        // Jobs the pool has not started yet find nothing left to take.
        state->next = int(state->pieces.size());
        for (int running = state->running; running > 0; running = state->running)
            state->running.wait(running);
    }
    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;

    // Adds a piece, before Start; returns its index for Take.
    int Add(std::function<Result()> work)
    {
        state->pieces.emplace_back(std::move(work));
        return int(state->pieces.size()) - 1;
    }

    // Hands the pieces added to the pool's threads.
    void Start()
    {
        const int count = int(state->pieces.size());
        const int used = threads > 0 ? std::min(threads, count) : WorkerPool::ThreadsFor(count);
        for (int i = 0; i < used && used > 1; ++i)
            WorkerPool::Shared().Submit([shared = state] {
                ++shared->running;
                for (int piece = shared->next++; piece < int(shared->pieces.size()); piece = shared->next++)
                    shared->Run(piece);
                if (--shared->running == 0)
                    shared->running.notify_all();
            });
    }

    // The result of the piece at index (its exception rethrown), once only.
    Result Take(int index)
    {
        for (int piece = state->next; piece <= index; piece = state->next)
            if (state->next.compare_exchange_weak(piece, piece + 1))
                state->Run(piece);
        return state->pieces[std::size_t(index)].result.get();
    }

private:
    struct Piece {
        explicit Piece(std::function<Result()> work) : work(std::move(work)), result(promise.get_future()) {}
        std::function<Result()> work;
        std::promise<Result> promise;
        std::future<Result> result;
    };

    // Shared with the pool's jobs, which may start after the work is gone.
    struct State {
        void Run(int index)
        {
            Piece& piece = pieces[std::size_t(index)];
            try {
                piece.promise.set_value(piece.work());
            } catch (...) {
                piece.promise.set_exception(std::current_exception());
            }
        }

        std::deque<Piece> pieces;
        std::atomic<int> next = 0;     // the first piece no thread has taken
        std::atomic<int> running = 0;  // the pool's jobs taking pieces
    };

    int threads;
    std::shared_ptr<State> state = std::make_shared<State>();
};

}  // namespace Util
