/*
 * Checks how RealClock turns readings of time into frame ticks, with readings that the tests set
 * by hand. A tick's length is the time since the tick before, less any rest announced through
 * rested(), and is held to a bound. The rest still counts in the running time, so timers see it
 * while movement does not. The last test puts such a clock into an engine and watches a tween and
 * a sleeping task.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/tween/TweenManager.h"
#include "tests/support/EngineRig.h"

using engine::FrameTick;
using engine::RealClock;
using testing_support::EngineRig;

namespace {

// A real clock on readings the test sets, so that no test waits for real time.
struct SetTime {
    // The clock starts from a reading other than 0, so a time of 0 at its first tick shows that
    // only differences count.
    double now = 100;
    std::unique_ptr<RealClock> clock(double maxStep = RealClock::kDefaultMaxStep) {
        // The clock reads now through this pointer, so the SetTime has to outlive it.
        return std::make_unique<RealClock>(maxStep, [this] { return now; });
    }
};

class Sleeper : public engine::Component {
public:
    bool woke = false;
    void sleep(double seconds) { startTask(nap(seconds)); }

private:
    // Runs as an engine task; woke stays false until the engine's time has passed the wait.
    engine::Task nap(double seconds) {
        co_await engine::seconds(seconds);
        woke = true;
    }
};

}  // namespace

TEST(RealClockTest, EachFrameIsAsLongAsTheTimeSinceTheOneBeforeWithinTheBound) {
    struct Case {
        const char* what;
        double readingStep;
        double delta;
    } cases[] = {
        {"a frame at 60 a second", 1.0 / 60, 1.0 / 60},
        {"a slow frame keeps its length", 0.05, 0.05},
        {"a stall counts as the bound", 3.0, 0.1},
    };
    for (const auto& c : cases) {
        SetTime time;
        auto clock = time.clock();
        // The first tick only sets the point that later ones are measured from.
        EXPECT_DOUBLE_EQ(clock->tick(0).time, 0) << c.what;
        time.now += c.readingStep;
        FrameTick tick = clock->tick(1);
        EXPECT_NEAR(tick.delta, c.delta, 1e-9) << c.what;
        // The running time grows by the bounded length too: after a stall of 3 s it stands at 0.1.
        EXPECT_NEAR(tick.time, c.delta, 1e-9) << c.what;
    }
}

TEST(RealClockTest, ARestCountsTowardsTheTimeButNotTowardsTheFramesLength) {
    SetTime time;
    auto clock = time.clock();
    clock->tick(0);
    time.now += 0.02;
    clock->tick(1);
    clock->rested(2.0);
    time.now += 2.01;
    FrameTick afterRest = clock->tick(2);
    // 2.01 s passed and 2.0 of them were rest, which leaves a frame of 0.01 s, while the time
    // takes in the whole 2.01.
    EXPECT_NEAR(afterRest.delta, 0.01, 1e-9);
    EXPECT_NEAR(afterRest.time, 0.02 + 2.01, 1e-9);
    // A rest said longer than the time that passed counts only that time.
    clock->rested(5.0);
    time.now += 1.0;
    FrameTick shortRest = clock->tick(3);
    // Taking 5 s of rest from 1 s must give 0 and not a negative length; the time goes from 2.03
    // to 3.03.
    EXPECT_NEAR(shortRest.delta, 0, 1e-9);
    EXPECT_NEAR(shortRest.time, 3.03, 1e-9);
}

TEST(RealClockTest, TheEngineMovesTweensByTheRealFrameAndWakesTimersAfterARest) {
    SetTime time;
    EngineRig rig;
    rig.engine().useClock(time.clock());
    Sleeper* sleeper = nullptr;
    engine::GameObject* moved = nullptr;
    // The function fills the two pointers when the scene is built, so they are null until then.
    rig.engine().scenes().registerScene("S", 0, [&](engine::Scene& scene) {
        moved = &scene.createObject("Moved");
        sleeper = &moved->addComponent<Sleeper>();
    });
    rig.engine().scenes().loadScene("S");
    rig.frames(1);
    time.now += 0.05;
    rig.frames(1);
    // Three frames of 50 ms each, a slow machine's: a 0.3 s move is half way after them.
    rig.engine().tweens().moveLocalX(*moved, 100, 0.3f);
    for (int i = 0; i < 3; ++i) {
        time.now += 0.05;
        rig.frames(1);
    }
    // Three times 0.05 s is 0.15 of the 0.3 s move, hence 50 of 100.
    EXPECT_NEAR(moved->transform().localPosition().x, 50, 0.5);

    sleeper->sleep(1.0);
    // The rest is announced before the reading moves on. Unannounced, the second would count as a
    // stall, bounded to 0.1 s, and the 1 s timer would not be due.
    rig.engine().rested(1.0);
    time.now += 1.0;
    rig.frames(1);
    EXPECT_TRUE(sleeper->woke) << "the rest brought the clock to the timer";
    EXPECT_NEAR(rig.engine().time().deltaTime(), 0, 1e-6) << "nothing moved on by the rest";
}
