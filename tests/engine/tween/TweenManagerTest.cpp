/*
 * Checks the easing curves by known values, then runs tweens on two objects of a scene frame by
 * frame. A tween is started on an object, changes a value or a transform at each frame, and ends
 * at its exact end value, by a cancel or with its object. Time is counted in frames at 60 a
 * second, so half a second is 30 frames. Callbacks record what they see in locals of the test,
 * which stay alive while the frames run.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "tests/support/EngineRig.h"

using engine::Ease;
using engine::TweenManager;

TEST(Ease, EveryCurveRunsFromZeroToOneThroughItsKnownPoints) {
    // Walks the enum by number, which needs its values to run without gaps and InOutBounce to stay
    // the last. A curve added after it would not be tried.
    for (int c = 0; c <= static_cast<int>(Ease::InOutBounce); ++c) {
        auto curve = static_cast<Ease>(c);
        // The ends need care in some curves: the usual formula for InExpo, 2^(10(t - 1)), gives
        // about 0.001 at 0 and not 0, which this tolerance would refuse.
        EXPECT_NEAR(engine::ease(curve, 0), 0, 1e-6) << c;
        EXPECT_NEAR(engine::ease(curve, 1), 1, 1e-6) << c;
    }
    struct Case {
        Ease curve;
        float t;
        float value;
    };
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},         {Ease::InQuad, 0.5f, 0.25f},        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::OutCubic, 0.5f, 0.875f},     {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::InOutBounce, 0.5f, 0.5f},
        {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InBack, 0.5f, -0.0876975f},  {Ease::InSine, 0.5f, 0.2928932f},
        {Ease::InOutQuad, 0.75f, 0.875f},   {Ease::InExpo, 0.5f, 0.03125f},     {Ease::OutCirc, 0.5f, 0.8660254f},
    };
    // Some worked values: InOutCubic at 0.25 is 4 x 0.25³ = 0.0625, InOutQuad at 0.75 is 1 - 2 x
    // 0.25² = 0.875, and InExpo at 0.5 is 2^-5 = 0.03125. InBack is below 0 on purpose: clamping
    // applies to the time, not to the result.
    for (const auto& c : cases) EXPECT_NEAR(engine::ease(c.curve, c.t), c.value, 1e-5) << static_cast<int>(c.curve);
    EXPECT_EQ(engine::ease(Ease::InQuad, -1), 0.0f) << "outside 0 to 1 is clamped";
}

namespace {

// An engine at 60 frames a second and an object to tween.
class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.loadScene("S", [&](engine::Scene& scene) {
            box = &scene.createObject("Box");
            other = &scene.createObject("Other");
        });
    }
    TweenManager& tweens() { return rig.engine().tweens(); }
    // Runs the frames of this many seconds.
    void seconds(float s) { rig.frames(static_cast<int>(s * 60 + 0.5f)); }

    testing_support::EngineRig rig;
    engine::GameObject* box = nullptr;
    engine::GameObject* other = nullptr;
};

}  // namespace

TEST_F(TweenTest, AValueTweenStepsEveryFrameAfterItsDelayAndCallsBackOnce) {
    std::vector<float> steps;
    int completed = 0;
    // The delay is 30 frames and the run 60. The checks fall at frame 27, still waiting, at frame
    // 60, halfway at about 5, and at frame 96, past the end at frame 90. The slack of 0.2 is a
    // little more than one frame's step of 10 / 60.
    tweens().value(*box, 0, 10, 1, [&](float v) { steps.push_back(v); }).setDelay(0.5f).setOnComplete([&] { ++completed; });
    seconds(0.45f);
    EXPECT_TRUE(steps.empty()) << "still waiting";
    seconds(0.55f);
    ASSERT_FALSE(steps.empty());
    EXPECT_NEAR(steps.back(), 5, 0.2f);
    seconds(0.6f);
    EXPECT_FLOAT_EQ(steps.back(), 10) << "it ends exactly at its end";
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tweens().isTweening(*box));
}

TEST_F(TweenTest, PingPongLegsGoThereAndBackForTheirCountOrWithoutEnd) {
    std::vector<float> values;
    int completed = 0;
    // One count is a leg there and a leg back, so 2 counts make four legs of 30 frames, 120 in
    // all, and the completion comes once, after the last.
    tweens().value(*box, 0, 1, 0.5f, [&](float v) { values.push_back(v); }).setLoopPingPong(2).setOnComplete([&] { ++completed; });
    auto& endless = tweens().moveLocalX(*other, 4, 0.25f).setLoopPingPong();
    (void)endless;
    // Frames at 60 a second: a leg is 30 frames; legs end at frames 30, 60, 90, 120.
    std::vector<float> legEnds;
    for (int frame = 1; frame <= 120; ++frame) {
        rig.frames(1);
        if (frame % 30 == 0) legEnds.push_back(values.back());
    }
    for (std::size_t i = 0; i < legEnds.size(); ++i) EXPECT_NEAR(legEnds[i], i % 2 == 0 ? 1 : 0, 1e-4) << i;
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(values.back(), 0) << "two counts end back at the start";
    seconds(10);
    EXPECT_TRUE(tweens().isTweening(*other)) << "no count: without end";
}

TEST_F(TweenTest, RestartRunsFromTheStartForItsCount) {
    std::vector<float> values;
    tweens().value(*box, 0, 1, 0.5f, [&](float v) { values.push_back(v); }).setLoopRestart(3);
    float lastBeforeRestart = 0;
    bool restarted = false;
    for (int frame = 1; frame <= 100; ++frame) {
        rig.frames(1);
        if (frame == 31) {
            // Each run takes 30 frames, so frame 31 is the first of the second run, at about 1/30.
            // The value before it must be the full 1: a restart may not swallow the end of a run.
            restarted = values.back() < 0.1f;
            lastBeforeRestart = values[values.size() - 2];
        }
    }
    EXPECT_TRUE(restarted);
    EXPECT_NEAR(lastBeforeRestart, 1, 1e-4);
    EXPECT_FALSE(tweens().isTweening(*box)) << "three runs of half a second";
}

TEST_F(TweenTest, CancelsReachOnlyTheirTween) {
    auto first = tweens().moveLocalX(*box, 10, 1).id();
    auto second = tweens().scale(*box, {2, 2, 2}, 1).id();
    auto others = tweens().moveLocalY(*other, 5, 1).id();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(std::set<engine::TweenId>({first, second, others}).size(), 3u) << "ids are never shared";
    tweens().cancel(first);
    // At half a second the scale is about halfway from 1 to 2. It shows that cancelling by id left
    // the object's other tween running, while cancelling by object below ends what remains on it.
    seconds(0.5f);
    EXPECT_FLOAT_EQ(box->transform().localPosition().x, 0) << "cancelled";
    EXPECT_GT(box->transform().localScale().x, 1.2f);
    tweens().cancel(*box);
    EXPECT_FALSE(tweens().isTweening(*box));
    EXPECT_TRUE(tweens().isTweening(*other)) << "another object's tween runs on";
    seconds(1);
    EXPECT_FLOAT_EQ(other->transform().localPosition().y, 5);
    // Ids keep growing, so an id held after its tween has ended cannot cancel a later one by
    // accident.
    EXPECT_GT(tweens().moveLocalX(*box, 1, 1).id(), others) << "a new id, never an old one";
}

TEST_F(TweenTest, AnObjectThatIsDestroyedEndsItsTweensWithoutCallingBack) {
    int completed = 0;
    tweens().moveLocalX(*box, 10, 0.2f).setOnComplete([&] { ++completed; });
    rig.engine().destroy(*box);
    seconds(1);
    EXPECT_EQ(completed, 0);
    // The tween has to be dropped and not just skipped. A leftover would hold on to an object that
    // is gone.
    EXPECT_EQ(tweens().runningCount(), 0u);
}

TEST_F(TweenTest, CallbacksMayCancelAndStartTweensWhileTheyRun) {
    engine::TweenId self = 0;
    int steps = 0;
    // The callback takes the id by reference, because it is known only after value() has returned.
    // This works as the first step comes in a later frame, when the id has been set.
    self = tweens()
               .value(*box, 0, 1, 1,
                      [&](float) {
                          ++steps;
                          tweens().cancel(self);  // its own, from its own step
                          tweens().moveLocalX(*other, 3, 0.1f);
                      })
               .id();
    int chained = 0;
    // The second move starts inside the first one's completion, while the manager is going through
    // its tweens. Its own completion has to be kept as well, and y ends at 2 after both moves.
    tweens().moveLocalY(*box, 1, 0.1f).setOnComplete([&] { tweens().moveLocalY(*box, 2, 0.1f).setOnComplete([&] { ++chained; }); });
    seconds(1);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(chained, 1);
    EXPECT_FLOAT_EQ(box->transform().localPosition().y, 2);
    EXPECT_FLOAT_EQ(other->transform().localPosition().x, 3);
}

TEST_F(TweenTest, AlphaColourAndRotationsReachTheirEnds) {
    auto& image = box->addComponent<engine::Image>();
    image.color = {1, 1, 1, 1};
    tweens().alpha(*box, 0, 0.5f).setEase(Ease::InQuad);
    tweens().rotateAroundZ(*other, 90, 0.5f);
    seconds(0.25f);
    // The progress is 0.5² = 0.25, so alpha has gone from 1 to 0.75; a linear fade would be at
    // 0.5.
    EXPECT_NEAR(image.color.a, 0.75f, 0.03f) << "in-quad: a quarter of the way at half the time";
    seconds(0.5f);
    EXPECT_FLOAT_EQ(image.color.a, 0);
    EXPECT_NEAR(other->transform().localEulerAngles().z, 90, 1e-3);
    tweens().rotateTo(*other, {0, 0, -90}, 0.5f);
    tweens().colour(*box, {1, 0, 0, 1}, 0.5f);
    seconds(1);
    // The angle may be reported as -90 or as 270. Adding 360 and taking the remainder turns both
    // into 270.
    EXPECT_NEAR(std::fmod(other->transform().localEulerAngles().z + 360, 360), 270, 1e-2);
    EXPECT_FLOAT_EQ(image.color.g, 0);
    EXPECT_FLOAT_EQ(image.color.a, 1);
}
