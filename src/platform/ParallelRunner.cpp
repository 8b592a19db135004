#include "platform/ParallelRunner.h"

#include "platform/ParallelLimit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

bool RunParallel(size_t count, const std::function<void(size_t)>& task, const std::function<bool(double)>& progress)
{
    if (count == 0)
        return true;
    const size_t limit = CParallelLimit::Current();
    if (limit == 1) {
        for (size_t i = 0; i < count; ++i) {
            task(i);
            if (progress && i + 1 < count && !progress(static_cast<double>(i + 1) / static_cast<double>(count)))
                return false;
        }
        return true;
    }
    std::atomic<size_t> next {0};
    std::atomic<size_t> done {0};
    std::atomic<bool> cancel {false};
    std::exception_ptr failure;
    std::mutex lock;
    std::condition_variable changed;
    auto work = [&] {
        try {
            for (size_t i; !cancel && (i = next++) < count;) {
                task(i);
                {
                    // Counted under the lock: a count made between the waiter's test and its wait would
                    // leave it asleep for the whole timeout.
                    std::lock_guard<std::mutex> guard(lock);
                    ++done;
                }
                changed.notify_all();
            }
        } catch (...) {
            std::lock_guard<std::mutex> guard(lock);
            if (!failure)
                failure = std::current_exception();
            cancel = true;
        }
        changed.notify_all();
    };
    size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, std::min<size_t>(count, 32));
    if (limit > 0)
        threads = std::min(threads, limit);
    std::vector<std::thread> pool;
    pool.reserve(threads);
    // A thread that cannot start (a memory limit leaves no room for its stack) leaves the work to the
    // threads that did, or to this one.
    auto startWorkers = [&](size_t upTo) {
        try {
            while (pool.size() < upTo)
                pool.emplace_back(work);
        } catch (const std::system_error&) {
        }
    };
    // One worker first: a small record is done before more threads would have started, which then
    // cost a tiny command more than its work (and every core a flush of their page tables).
    startWorkers(1);
    if (!pool.empty() && threads > 1) {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait_for(guard, std::chrono::microseconds(200), [&] { return done == count || cancel; });
    }
    if (done != count && !cancel)
        startWorkers(threads);
    if (pool.empty())
        work();
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(lock);
            changed.wait_for(guard, std::chrono::milliseconds(50), [&] { return done == count || cancel; });
        }
        if (done == count || cancel)
            break;
        if (progress && !progress(static_cast<double>(done) / static_cast<double>(count)))
            cancel = true;
    }
    for (std::thread& t : pool)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
    return done == count;
}

void RunParallelHere(size_t count, const std::function<void(size_t)>& task)
{
    if (count == 0)
        return;
    const size_t limit = CParallelLimit::Current();
    size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, std::min<size_t>(count, 32));
    if (limit > 0)
        threads = std::min(threads, limit);
    std::atomic<size_t> next {0};
    std::atomic<bool> cancel {false};
    std::exception_ptr failure;
    std::mutex lock;
    auto work = [&] {
        try {
            for (size_t i; !cancel && (i = next++) < count;)
                task(i);
        } catch (...) {
            std::lock_guard<std::mutex> guard(lock);
            if (!failure)
                failure = std::current_exception();
            cancel = true;
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    // A thread that cannot start leaves the work to those that did.
    try {
        while (pool.size() + 1 < threads && next < count)
            pool.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
    for (std::thread& t : pool)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}
