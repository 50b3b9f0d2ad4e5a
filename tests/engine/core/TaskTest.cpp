/*
 * Exercises coroutine tasks that a component starts, stops and awaits, driving a headless engine
 * one frame at a time. The fixture's component and the tasks write to one shared list of calls, so
 * a test can compare the exact order of updates, task steps and late updates. Setup leaves the
 * engine at frame 1 with an empty list, and the frame numbers expected below count on from there.
 * A second shared value counts live task frames, which shows when a stopped task has really been
 * destroyed and not just left asleep.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/EngineRig.h"

using engine::Component;
using engine::Task;
using testing_support::EngineRig;

namespace {

using Calls = std::vector<std::string>;

// Counts how many of its copies are alive, to prove that a stopped task's frame is freed.
struct Alive {
    // The count belongs to the test and must outlive the guard. Copying is deleted because a copy
    // would lower the count on destruction without having raised it.
    explicit Alive(int& count) : count_(count) { ++count_; }
    ~Alive() { --count_; }
    Alive(const Alive&) = delete;
    Alive& operator=(const Alive&) = delete;
    int& count_;
};

// A component whose tasks the tests write; it also marks its own frame calls.
class Host : public Component {
public:
    explicit Host(Calls& record) : calls(record) {}
    Calls& calls;
    std::uint64_t frame() { return engine().time().frameCount(); }
    // Gives entries such as "task@2": the label, then the frame it was written in. The plain
    // "update" and "late" entries carry no number.
    void mark(const std::string& what) { calls.push_back(what + "@" + std::to_string(frame())); }

protected:
    void update() override { calls.push_back("update"); }
    void lateUpdate() override { calls.push_back("late"); }
};

// The name is taken by value because the coroutine frame keeps its own copy across waits; a
// reference could outlast the caller's string. With frames at 0 the loop is skipped and the mark
// is made without any wait.
Task waitFramesThenMark(Host& host, int frames, std::string name) {
    for (int i = 0; i < frames; ++i) co_await engine::nextFrame();
    host.mark(name);
}

// Marks before its first wait, so starting it already leaves one entry; tests that count later
// entries clear the list first. The loop has no end, so the guard goes away only when the
// coroutine frame itself is destroyed.
Task markEveryFrame(Host& host, std::string name, int& alive) {
    Alive guard(alive);
    for (;;) {
        host.mark(name);
        co_await engine::nextFrame();
    }
}

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.loadScene("S", [&](engine::Scene& scene) { host = &scene.createObject("Host").addComponent<Host>(calls); });
        rig.frames(1);  // frame 1: started
        // Drops what the start-up frame wrote, so a test sees just its own calls.
        calls.clear();
    }
    // Matches at position 0 only, so a label is best chosen so that it doesn't begin "update" or
    // "late" or another label in the same test.
    Calls only(const std::string& prefix) const {
        Calls kept;
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0) kept.push_back(c);
        return kept;
    }

    Calls calls;    // these two outlive the engine, whose shutdown still reports
    int alive = 0;  // task frames alive
    // Members are destroyed in reverse order, so being declared after the list and the count makes
    // the engine go first, while both can still be written to.
    EngineRig rig;
    Host* host = nullptr;
};

}  // namespace

TEST_F(TaskTest, RunsAtOnceUpToItsFirstWait) {
    // The lambda captures nothing and takes the host as a parameter. Parameters are kept in the
    // coroutine frame, but captures live in the closure, a temporary that is gone once this
    // statement ends, while the task still has steps to run.
    host->startTask([](Host& h) -> Task {
        h.mark("before");
        co_await engine::nextFrame();
        h.mark("after");
    }(*host));
    EXPECT_EQ(calls, (Calls{"before@1"}));
}

TEST_F(TaskTest, NextFrameResumesAfterTheUpdatesAndBeforeTheLateUpdates) {
    host->startTask(waitFramesThenMark(*host, 1, "task"));
    rig.frames(1);
    EXPECT_EQ(calls, (Calls{"update", "task@2", "late"}));
}

TEST_F(TaskTest, EndOfFrameResumesAfterTheLateUpdatesOfTheSameFrame) {
    host->startTask([](Host& h) -> Task {
        co_await engine::endOfFrame();
        h.mark("end");
        // Waiting again from within the end-of-frame step must lead to the end of the next frame.
        // If it resumed in the same one, the second mark would read "end@2".
        co_await engine::endOfFrame();
        h.mark("end");
    }(*host));
    rig.frames(2);
    EXPECT_EQ(calls, (Calls{"update", "late", "end@2", "update", "late", "end@3"}));
}

TEST_F(TaskTest, SecondsEndOnTheFrameThatTheClockReachesThem) {
    // Started at frame 1 (t = 1/60); 0.25 s at 60 frames a second is 15 frames later.
    host->startTask([](Host& h) -> Task {
        co_await engine::seconds(0.25);
        h.mark("woke");
    }(*host));
    // Runs to frame 17, one past the expected wake, so a wake that came a frame late would show as
    // "woke@17" and not as a missing entry.
    rig.frames(16);
    EXPECT_EQ(only("woke"), (Calls{"woke@16"}));
}

TEST_F(TaskTest, ZeroSecondsStillWaitsForTheNextFrame) {
    host->startTask([](Host& h) -> Task {
        co_await engine::seconds(0);
        h.mark("woke");
    }(*host));
    EXPECT_TRUE(only("woke").empty());
    rig.frames(1);
    EXPECT_EQ(only("woke"), (Calls{"woke@2"}));
}

TEST_F(TaskTest, UntilGoesOnAtOnceWhenTheConditionHoldsElseOnTheFrameItHolds) {
    bool open = true;
    host->startTask([](Host& h, bool& flag) -> Task {
        co_await engine::until([&] { return flag; });
        h.mark("first");
        // The flag refers to the test's own variable, so the task closes its own gate here and the
        // test opens it again below.
        flag = false;
        co_await engine::until([&] { return flag; });
        h.mark("second");
    }(*host, open));
    EXPECT_EQ(only("first"), (Calls{"first@1"}));
    // Frames 2 to 4 pass with the condition false. It is set before frame 5 runs, hence
    // "second@5".
    rig.frames(3);
    EXPECT_TRUE(only("second").empty());
    open = true;
    rig.frames(1);
    EXPECT_EQ(only("second"), (Calls{"second@5"}));
}

TEST_F(TaskTest, StopByNameStopsEveryTaskOfThatNameAndFreesThem) {
    host->startTask("Blink", markEveryFrame(*host, "a", alive));
    host->startTask("Blink", markEveryFrame(*host, "b", alive));
    host->startTask("Other", markEveryFrame(*host, "c", alive));
    EXPECT_EQ(alive, 3);

    host->stopTask("Blink");
    // Checked before another frame runs: the two stopped frames must be freed within the stop call
    // itself.
    EXPECT_EQ(alive, 1);
    EXPECT_FALSE(host->isTaskRunning("Blink"));
    EXPECT_TRUE(host->isTaskRunning("Other"));
    calls.clear();
    rig.frames(2);
    EXPECT_TRUE(only("a").empty());
    EXPECT_TRUE(only("b").empty());
    EXPECT_EQ(only("c").size(), 2u);

    host->stopAllTasks();
    EXPECT_EQ(alive, 0);
}

TEST_F(TaskTest, StopByIdStopsOnlyThatTask) {
    auto first = host->startTask("Same", markEveryFrame(*host, "a", alive));
    host->startTask("Same", markEveryFrame(*host, "b", alive));
    // Both tasks share a name, so the id returned by the start call is what tells them apart.
    host->stopTask(first);
    calls.clear();
    rig.frames(1);
    EXPECT_TRUE(only("a").empty());
    EXPECT_EQ(only("b").size(), 1u);
}

TEST_F(TaskTest, TaskCanStopItselfByNameAndEndsAtItsNextWait) {
    host->startTask("Download", [](Host& h, int& count) -> Task {
        // A coroutine can't be destroyed while it is running, so the stop inside it must take
        // effect at its next wait. The guard's count returning to 0 shows that the frame was freed
        // then.
        Alive guard(count);
        co_await engine::nextFrame();
        h.stopTask("Download");
        h.mark("after-stop");  // the rest of this step still runs
        co_await engine::nextFrame();
        h.mark("never");
    }(*host, alive));
    rig.frames(3);
    EXPECT_EQ(only("after-stop"), (Calls{"after-stop@2"}));
    EXPECT_TRUE(only("never").empty());
    EXPECT_EQ(alive, 0);
}

TEST_F(TaskTest, DestroyingTheOwnerEndsItsTasks) {
    host->startTask(markEveryFrame(*host, "a", alive));
    rig.engine().destroy(host->gameObject());
    rig.frames(1);
    EXPECT_EQ(alive, 0);
    calls.clear();
    rig.frames(2);
    // The list must lack "update" and "late" as well, since the component went with its object.
    EXPECT_TRUE(calls.empty());
}

TEST_F(TaskTest, AwaitedTaskRunsInsideItsParentAndStopsWithIt) {
    host->startTask("Outer", [](Host& h, int& count) -> Task {
        // The awaited task waits through frames 2 and 3 and marks; the parent then goes on within
        // the same step, so both marks carry frame 3 and the endless child below starts in that
        // frame too.
        co_await waitFramesThenMark(h, 2, "inner");
        h.mark("outer");
        co_await [](Host&, int& c) -> Task {
            Alive guard(c);
            for (;;) co_await engine::nextFrame();
        }(h, count);
    }(*host, alive));
    rig.frames(2);
    EXPECT_EQ(only("inner"), (Calls{"inner@3"}));
    EXPECT_EQ(only("outer"), (Calls{"outer@3"}));
    EXPECT_EQ(alive, 1);
    // Only the parent has a name to stop, yet the guard sits in the child's frame, so the count
    // reaching 0 shows that stopping the parent destroys the child it awaits.
    host->stopTask("Outer");
    EXPECT_EQ(alive, 0);
}

TEST_F(TaskTest, FailingTaskIsLoggedAndEnds) {
    host->startTask("Bad", [](Host&) -> Task {
        co_await engine::nextFrame();
        throw std::runtime_error("no bundle");
    }(*host));
    rig.frames(2);
    // The exception must not leave the frame loop: it becomes a log line made from the task's name
    // and the exception's text.
    EXPECT_TRUE(rig.engine().log().contains("task 'Bad' failed: no bundle"));
    EXPECT_FALSE(host->isTaskRunning("Bad"));
}

TEST_F(TaskTest, TaskStartedFromATaskRunsAtOnceToo) {
    host->startTask([](Host& h) -> Task {
        co_await engine::nextFrame();
        // With 0 frames to wait, the child marks before this call returns, so "child@2" comes
        // ahead of "parent@2".
        h.startTask("Child", waitFramesThenMark(h, 0, "child"));
        h.mark("parent");
    }(*host));
    rig.frames(1);
    EXPECT_EQ(calls, (Calls{"update", "child@2", "parent@2", "late"}));
}

namespace {
// Tries to start a task while it is being destroyed.
class StartsWhenDestroyed : public Host {
public:
    StartsWhenDestroyed(Calls& c, int& alive) : Host(c), alive_(alive) {}

protected:
    void onDestroy() override { startTask(markEveryFrame(*this, "zombie", alive_)); }

private:
    int& alive_;
};
}  // namespace

TEST_F(TaskTest, TaskStartedDuringDestroyNeverOutlivesItsOwner) {
    auto& doomed = rig.engine().createObject("Doomed").addComponent<StartsWhenDestroyed>(calls, alive);
    // Lets the component live through a frame before its object is destroyed.
    rig.frames(1);
    rig.engine().destroy(doomed.gameObject());
    rig.frames(2);
    EXPECT_EQ(alive, 0);
    // The task's first act would be a mark, so an empty list shows that its body never began, not
    // merely that it was stopped early.
    EXPECT_TRUE(only("zombie").empty());
}

TEST_F(TaskTest, SleepingTasksWakeInOrderOfWakeTimeAndEqualTimesInOrderOfStart) {
    // Frames are 1/60 s apart: every wait below ends in the same frame (the seventh from
    // now), at different times or at the same one.
    const double waits[] = {0.115, 0.105, 0.110, 0.105, 0.101, 0.115, 0.110, 0.101, 0.112, 0.105};
    for (int i = 0; i < 10; ++i) {
        host->startTask([](Host& h, double wait, int index) -> Task {
            co_await engine::seconds(wait);
            h.mark("t" + std::to_string(index));
        }(*host, waits[i], i));
    }
    rig.frames(7);
    // Six frames make 0.1 s and seven about 0.1167 s, so all ten waits fall due in frame 8. Sorted
    // by time, 0.101 gives tasks 4 and 7, 0.105 gives 1, 3 and 9, 0.110 gives 2 and 6, 0.112 gives
    // 8, and 0.115 gives 0 and 5.
    EXPECT_EQ(only("t"), (Calls{"t4@8", "t7@8", "t1@8", "t3@8", "t9@8", "t2@8", "t6@8", "t8@8", "t0@8", "t5@8"}));
}

TEST_F(TaskTest, ManySleepingTasksDoNotDelayOthersAndStopCleanly) {
    for (int i = 0; i < 1000; ++i) host->startTask("sleep", [](Host&) -> Task { co_await engine::seconds(1e9); }(*host));
    host->startTask(waitFramesThenMark(*host, 2, "frames"));
    host->startTask([](Host& h) -> Task {
        // 0.02 s is 1.2 frames, so it falls due on the second frame from now, frame 3.
        co_await engine::seconds(0.02);
        h.mark("short");
    }(*host));
    rig.frames(2);
    EXPECT_EQ(only("frames"), (Calls{"frames@3"}));
    EXPECT_EQ(only("short"), (Calls{"short@3"}));
    // The two short tasks have ended and must no longer be counted, which leaves the thousand
    // sleepers.
    EXPECT_EQ(rig.engine().tasks().liveCount(), 1000u);
    host->stopTask("sleep");
    rig.frames(1);
    EXPECT_EQ(rig.engine().tasks().liveCount(), 0u);
}
