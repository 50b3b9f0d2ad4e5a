// The worker-thread helper every engine thread runs on: its name, its stop, what it throws.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "engine/core/WorkerThread.h"

namespace {

using engine::WorkerThread;

// Asks the system for the calling thread's name, so it must run on the worker itself. The buffer
// starts zeroed, so a failed lookup gives an empty string.
std::string ownName() {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

TEST(WorkerThread, RunsItsWorkOnAThreadOfItsName) {
    struct Case {
        std::string asked, shown;
    };
    // Linux keeps at most 15 characters of a thread name, so the second name must arrive cut to "a
    // name longer t" and not be refused.
    for (const Case& c : {Case{"nura-video", "nura-video"}, Case{"a name longer than fifteen", "a name longer t"}}) {
        std::string seen;
        WorkerThread worker;
        // The worker writes the string and the test reads it after the join, so the two never
        // touch it at once.
        worker.start(c.asked, [&] { seen = ownName(); });
        worker.join();
        EXPECT_EQ(seen, c.shown);
        EXPECT_TRUE(worker.ended());
        EXPECT_EQ(worker.failure(), "");
    }
}

TEST(WorkerThread, AStopWakesAWaitThatWouldNeverEndAndJoins) {
    // Starts as true so that the false checked below can only have come from the wait's return
    // value.
    std::atomic<bool> waitSaidReady{true};
    WorkerThread worker;
    worker.start("nura-test", [&] {
        std::unique_lock lock(worker.mutex());
        waitSaidReady = worker.wait(lock, [] { return false; });
    });
    // Nothing tells the test that the thread has reached its wait, so the stop may come before it
    // or during it; the result must be the same.
    worker.stop();
    EXPECT_FALSE(waitSaidReady) << "a wait woken by the stop says so";
    EXPECT_TRUE(worker.ended());
    worker.stop();  // a second stop does nothing
}

TEST(WorkerThread, WhatTheWorkThrowsIsKeptAsItsFailure) {
    struct Case {
        const char* what;
        std::function<void()> work;
        std::string failure;
    };
    // An empty failure text means that nothing was thrown, so an exception with an empty message
    // needs a text put in its place.
    const Case cases[] = {{"an exception", [] { throw std::runtime_error("the file went"); }, "the file went"},
                          {"an exception without a text", [] { throw std::runtime_error(""); }, "an error without a text"},
                          {"something else", [] { throw 7; }, "an unknown error"}};
    for (const Case& c : cases) {
        WorkerThread worker;
        worker.start("nura-test", c.work);
        worker.join();
        EXPECT_TRUE(worker.ended()) << c.what;
        EXPECT_EQ(worker.failure(), c.failure) << c.what;
    }
}

TEST(WorkerThread, DestroyingItStopsItsWork) {
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    {
        // The wait's condition is never true, so only the destructor at the end of this block can
        // end it. The destructor must also join, or the flag could be read before the worker sets
        // it.
        WorkerThread worker;
        worker.start("nura-test", [&worker, stopped] {
            std::unique_lock lock(worker.mutex());
            worker.wait(lock, [] { return false; });
            *stopped = worker.stopping();
        });
    }
    EXPECT_TRUE(*stopped);
}

}  // namespace
