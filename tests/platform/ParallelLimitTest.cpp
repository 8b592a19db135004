// RunParallel under a limit: one thread runs the tasks on the caller, the limit is the making thread's
// alone and ends with the object. RunParallelHere runs every task once, the caller among the threads.
#include "platform/ParallelLimit.h"
#include "platform/ParallelRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

std::set<std::thread::id> ThreadsOf(std::size_t tasks)
{
    std::mutex lock;
    std::set<std::thread::id> ids;
    RunParallel(tasks, [&](std::size_t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::lock_guard<std::mutex> guard(lock);
        ids.insert(std::this_thread::get_id());
    }, nullptr);
    return ids;
}

TEST(ParallelLimitTest, OneThreadRunsTheTasksOnTheCallerAndTheLimitEndsWithTheObject)
{
    {
        const CParallelLimit one(1);
        EXPECT_EQ(ThreadsOf(16), (std::set<std::thread::id> {std::this_thread::get_id()}));
        // Another thread is not limited by this one's limit.
        std::size_t elsewhere = 0;
        std::thread([&] { elsewhere = CParallelLimit::Current(); }).join();
        EXPECT_EQ(elsewhere, 0u);
        {
            const CParallelLimit two(2);
            EXPECT_LE(ThreadsOf(16).size(), 2u);
        }
        EXPECT_EQ(CParallelLimit::Current(), 1u);
    }
    EXPECT_EQ(CParallelLimit::Current(), 0u);
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_EQ(ThreadsOf(16).count(std::this_thread::get_id()), 0u) << "without a limit the workers run them";
    }
}

TEST(ParallelLimitTest, ACancelOnTheCallerStopsAtTheNextTask)
{
    const CParallelLimit one(1);
    std::size_t ran = 0;
    const bool done = RunParallel(10, [&](std::size_t) { ++ran; }, [&](double share) { return share < 0.3; });
    EXPECT_FALSE(done);
    EXPECT_EQ(ran, 3u);
}

TEST(ParallelLimitTest, RunParallelHereRunsEachTaskOnceWithTheCallerAndPassesAFailureOn)
{
    for (const std::size_t limit : {std::size_t {0}, std::size_t {1}, std::size_t {3}}) {
        SCOPED_TRACE(limit);
        std::unique_ptr<CParallelLimit> bound = limit > 0 ? std::make_unique<CParallelLimit>(limit) : nullptr;
        std::vector<std::atomic<int>> runs(200);
        std::mutex lock;
        std::set<std::thread::id> ids;
        RunParallelHere(runs.size(), [&](std::size_t i) {
            ++runs[i];
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            std::lock_guard<std::mutex> guard(lock);
            ids.insert(std::this_thread::get_id());
        });
        for (std::size_t i = 0; i < runs.size(); ++i)
            ASSERT_EQ(runs[i].load(), 1) << i;
        // The caller takes tasks from the start, so it runs some whatever the workers do.
        EXPECT_EQ(ids.count(std::this_thread::get_id()), 1u);
        if (limit > 0) {
            EXPECT_LE(ids.size(), limit);
        }
    }
    EXPECT_THROW(RunParallelHere(100, [&](std::size_t i) {
        if (i == 5)
            throw std::runtime_error("task 5");
    }), std::runtime_error);
}

}  // namespace
