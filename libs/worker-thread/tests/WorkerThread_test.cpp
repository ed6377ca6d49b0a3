#include "WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using std::chrono::microseconds;

TEST(WorkerThread, JobsPostedWhileTheThreadLooksOrSleepsRunOnceInOrder)
{
    // A thread that sleeps at once and one that looks for its next job for a
    // while; each job posted at once, while the second still looks, and once
    // it sleeps; every third job fails. Every job runs once, in order, and
    // a failure reaches the wait() of its own job only.
    for (const microseconds spin : {microseconds(0), microseconds(300)}) {
        WorkerThread worker(spin);
        std::vector<int> ran;
        const microseconds delays[] = {microseconds(0), microseconds(50), microseconds(3000)};
        for (int job = 0; job < 30; ++job) {
            std::this_thread::sleep_for(delays[job % 3]);
            worker.post([&ran, job] {
                ran.push_back(job);
                if (job % 3 == 1)
                    throw std::runtime_error("job " + std::to_string(job));
            });
            EXPECT_TRUE(worker.pending());
            std::string error;
            try {
                worker.wait();
            } catch (const std::runtime_error& e) {
                error = e.what();
            }
            EXPECT_FALSE(worker.pending());
            EXPECT_EQ(error, job % 3 == 1 ? "job " + std::to_string(job) : "") << spin.count() << " us";
            worker.wait(); // nothing left to wait for
        }
        ASSERT_EQ(ran.size(), 30u) << spin.count() << " us";
        for (int job = 0; job < 30; ++job)
            EXPECT_EQ(ran[job], job);
    }
}

TEST(WorkerThread, EndsAfterTheJobInHandWhetherItLooksSleepsOrWorks)
{
    // Destroyed with its thread looking for a job, asleep, or running a job
    // nobody waits for: the object ends, and that job has run to its end.
    struct Case
    {
        microseconds spin;
        microseconds before; // between the last job's end and the end
        bool lastUnwaited;
    } cases[] = {{microseconds(0), microseconds(0), false},      {microseconds(5000), microseconds(0), false},
                 {microseconds(300), microseconds(3000), false}, {microseconds(5000), microseconds(0), true},
                 {microseconds(0), microseconds(0), true}};
    for (const Case& c : cases) {
        std::atomic<int> done{0};
        {
            WorkerThread worker(c.spin);
            worker.post([&done] { ++done; });
            worker.wait();
            std::this_thread::sleep_for(c.before);
            if (c.lastUnwaited)
                worker.post([&done] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    ++done;
                });
        }
        EXPECT_EQ(done, c.lastUnwaited ? 2 : 1) << c.spin.count() << " us";
    }
}
