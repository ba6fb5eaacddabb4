#include "foundation/task_threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(TaskThreadsTest, EveryTaskRunsOnceAndItsFutureGivesItsOwnResult)
{
    for (unsigned count : {1u, 2u, 8u}) {
        CTaskThreads threads(count);
        std::atomic<int> runs{0};
        std::vector<std::future<int>> results;
        for (int i = 0; i < 100; ++i) results.push_back(threads.Run([i, &runs] { return ++runs, i * i; }));
        for (int i = 0; i < 100; ++i) EXPECT_EQ(results[size_t(i)].get(), i * i) << count << " threads";
        EXPECT_EQ(runs.load(), 100);
    }
}

TEST(TaskThreadsTest, NoMoreTasksRunAtOnceThanThreadsWereAskedFor)
{
    CTaskThreads threads(2);
    std::atomic<int> running{0}, most{0};
    std::vector<std::future<void>> done;
    for (int i = 0; i < 12; ++i)
        done.push_back(threads.Run([&] {
            const int now = ++running;
            for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            --running;
        }));
    for (auto& each : done) each.get();
    EXPECT_LE(most.load(), 2);
}

TEST(TaskThreadsTest, WhatATaskThrowsReachesItsFutureAndTheThreadsGoOn)
{
    CTaskThreads threads(1);
    std::future<int> failing = threads.Run([]() -> int { throw std::runtime_error("no memory"); });
    std::future<int> next = threads.Run([] { return 7; });
    EXPECT_THROW(failing.get(), std::runtime_error);
    EXPECT_EQ(next.get(), 7);
}

TEST(TaskThreadsTest, PartsRunOnceEachAndTheCallReturnsOnlyWhenAllHaveRunEvenWhenOneThrows)
{
    struct Case
    {
        unsigned parts;
        int throwing; // the part that throws, -1 for none
    };
    const Case cases[] = {{1, -1}, {5, -1}, {5, 0}, {5, 4}};
    CTaskThreads threads(3);
    for (const Case& c : cases) {
        std::vector<std::atomic<int>> runs(c.parts);
        auto part = [&](unsigned i) {
            if (int(i) == c.throwing) throw std::runtime_error("part failed");
            // Slow enough that a call returning before its parts end would see them unfinished.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ++runs[i];
        };
        if (c.throwing < 0)
            threads.RunParts(c.parts, part);
        else
            EXPECT_THROW(threads.RunParts(c.parts, part), std::runtime_error);
        for (unsigned i = 0; i < c.parts; ++i)
            EXPECT_EQ(runs[i].load(), int(i) == c.throwing ? 0 : 1) << c.parts << " parts, part " << i;
    }
}

TEST(TaskThreadsTest, PartsGivenByTheirOwnThreadsRunThereRatherThanWaitForEver)
{
    // Every thread busy with a task that cuts its own job into parts: were those parts queued, each
    // thread would wait for parts that no thread is left to run.
    CTaskThreads threads(2);
    std::vector<std::future<int>> jobs;
    for (int j = 0; j < 2; ++j)
        jobs.push_back(threads.Run([&threads] {
            std::atomic<int> sum{0};
            threads.RunParts(4, [&](unsigned i) { sum += int(i) + 1; });
            return sum.load();
        }));
    for (auto& job : jobs) {
        ASSERT_EQ(job.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_EQ(job.get(), 10);
    }
}

TEST(TaskThreadsTest, DestroyingThemLetsTheTasksGivenFinish)
{
    std::atomic<int> finished{0};
    {
        CTaskThreads threads(2);
        for (int i = 0; i < 20; ++i)
            threads.Run([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++finished;
            });
    }
    EXPECT_EQ(finished.load(), 20);
}

// Every subsystem gets the same threads, one a core, and tasks from several givers all run.
TEST(TaskThreadsTest, TheSharedThreadsAreOneForTheProcess)
{
    CTaskThreads& shared = CTaskThreads::Shared();
    EXPECT_EQ(&shared, &CTaskThreads::Shared());
    EXPECT_EQ(shared.Count(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::future<int>> fromThere;
    std::thread other([&] {
        for (int i = 0; i < 10; ++i) fromThere.push_back(CTaskThreads::Shared().Run([i] { return -i; }));
    });
    std::vector<std::future<int>> fromHere;
    for (int i = 0; i < 10; ++i) fromHere.push_back(shared.Run([i] { return i; }));
    other.join();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(fromHere[size_t(i)].get(), i);
        EXPECT_EQ(fromThere[size_t(i)].get(), -i);
    }
}

// A plugin runs in a child forked from the editor, which has no copy of the shared threads: tasks
// given there still run (on the giving thread) instead of waiting for ever.
TEST(TaskThreadsTest, TasksGivenInAForkedChildRunThere)
{
    CTaskThreads& shared = CTaskThreads::Shared();
    EXPECT_EQ(shared.Run([] { return 1; }).get(), 1); // the threads are started before the fork
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int sum = 0;
        for (int i = 1; i <= 5; ++i) sum += CTaskThreads::Shared().Run([i] { return i; }).get();
        ::_exit(sum == 15 ? 0 : 1);
    }
    int status = -1;
    for (int waited = 0; waited < 1000 && ::waitpid(child, &status, WNOHANG) == 0; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (status == -1) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the child waited for threads it does not have";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
