/*
 * Feeds pointer events into the engine's input and checks the fingers, swipes and pinch ratios
 * that come out. Events are queued first and take effect when the next frame runs, so the tests
 * alternate between queuing and running frames. The fixture collects the distance of each swipe
 * reported, and most tests then ask for the current fingers. One pinch test needs no engine,
 * because the ratio is worked out from the positions stored in the fingers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/gestures/Gestures.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "tests/support/EngineRig.h"

namespace {

class GesturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.loadScene("Touch", [](engine::Scene&) {});
        // The callback writes to the fixture's list, which is declared after the rig; it fires
        // only while frames run, so the list is there by then.
        gestures().onFingerSwipe([this](const engine::Finger& f) { swipes.push_back(f.swipeScreenDelta()); });
    }
    engine::Gestures& gestures() { return rig.engine().get<engine::Gestures>(); }
    engine::Input& input() { return rig.engine().input(); }
    // A drag from `from` by `by` pixels over `frames` frames (at 60 a second).
    void drag(engine::Vec2 from, engine::Vec2 by, int frames) {
        input().queuePointer(engine::PointerAction::Down, from);
        rig.frames(1);
        // The steps are even: step i stands at i/frames of the way, so the last one is at the end
        // point. The cast keeps the division from rounding down to 0.
        for (int i = 1; i <= frames; ++i) {
            input().queuePointer(engine::PointerAction::Move, from + by * (static_cast<float>(i) / frames));
            rig.frames(1);
        }
        input().queuePointer(engine::PointerAction::Up, from + by);
        rig.frames(1);
    }

    testing_support::EngineRig rig;
    std::vector<engine::Vec2> swipes;
};

}  // namespace

TEST_F(GesturesTest, AQuickFingerBeyondTheThresholdIsASwipeWithItsWholeDelta) {
    // Five move frames at 60 a second take under a tenth of a second, and the 150 pixels are
    // counted from the first touch, not from the last step.
    drag({500, 600}, {-150, 20}, 5);
    ASSERT_EQ(swipes.size(), 1u);
    EXPECT_FLOAT_EQ(swipes[0].x, -150);
    EXPECT_FLOAT_EQ(swipes[0].y, 20);

    drag({500, 600}, {-90, 0}, 5);
    EXPECT_EQ(swipes.size(), 1u) << "short of the threshold";
    drag({500, 600}, {0, 300}, 60);
    EXPECT_EQ(swipes.size(), 1u) << "a whole second is a drag, not a swipe";
    // The finger lifted in this frame is left out here already, while the full list keeps it until
    // the next frame.
    EXPECT_TRUE(gestures().getFingers(false).empty());
    rig.frames(1);
    EXPECT_TRUE(gestures().fingers().empty()) << "a finger that went up is gone the frame after";
}

TEST_F(GesturesTest, FingersAreFilteredByWhereTheyBeganAndByTheirCount) {
    rig.engine().createObject("Canvas").addComponent<engine::Canvas>();
    auto& button = rig.engine().createObject("Button", rig.engine().find("Canvas"));
    button.transform().setSize({200, 200});
    button.addComponent<engine::Image>();
    input().queuePointer(engine::PointerAction::Down, {360, 640});  // on the element
    rig.frames(1);
    // The finger began on the button's image. Passing false keeps such fingers and true drops
    // them; the second argument asks for a number of fingers and gives none when the number
    // differs.
    EXPECT_EQ(gestures().getFingers(false).size(), 1u);
    EXPECT_TRUE(gestures().getFingers(true).empty());
    EXPECT_TRUE(gestures().getFingers(false, 2).empty());
    EXPECT_EQ(gestures().getFingers(false, 1).size(), 1u);
    input().queuePointer(engine::PointerAction::Up, {360, 640});
    rig.frames(1);
    EXPECT_TRUE(gestures().getFingers(false).empty());
}

TEST_F(GesturesTest, TheWheelPinchesOnlyWithASensitivity) {
    auto none = gestures().getFingers(false);
    input().queueScroll(2);
    rig.frames(1);
    EXPECT_FLOAT_EQ(gestures().getPinchRatio(none, 0), 1);
    // A turn of 2 at a sensitivity of 0.1 gives exp(-2 * 0.1), about 0.82, so this turn gives a
    // ratio below one, as fingers moving apart do.
    EXPECT_NEAR(gestures().getPinchRatio(none, 0.1f), std::exp(-0.2f), 1e-6);
    rig.frames(1);
    EXPECT_FLOAT_EQ(gestures().getPinchRatio(none, 0.1f), 1) << "the turn lasts one frame";
}

TEST(GesturesPinch, TwoFingersMovingApartWidenLessThanOne) {
    engine::Finger a, b;
    a.lastScreenPosition = {100, 100};
    b.lastScreenPosition = {200, 100};
    a.screenPosition = {50, 100};
    b.screenPosition = {250, 100};
    engine::Gestures gestures;
    // The ratio is the old distance over the new one: 100 / 200 = 0.5. A single finger has no
    // distance, so it gives the neutral 1.
    EXPECT_FLOAT_EQ(gestures.getPinchRatio({&a, &b}), 0.5f);
    EXPECT_FLOAT_EQ(gestures.getPinchRatio({&a}), 1);
}

TEST_F(GesturesTest, ATouchTheSystemTookIsGoneWithoutASwipe) {
    input().queuePointer(engine::PointerAction::Down, {500, 600});
    input().queueFinger(1, engine::PointerAction::Down, {200, 600});
    rig.frames(1);
    input().queuePointer(engine::PointerAction::Move, {300, 600});
    input().queueFinger(1, engine::PointerAction::Move, {100, 600});
    rig.frames(1);
    // Lifting the finger here would have been a swipe; a cancel ends the touch without reporting
    // one. The pointer counts as finger 0, which is why finger 1 is the one left.
    input().queuePointer(engine::PointerAction::Cancel, {300, 600});
    rig.frames(1);
    EXPECT_TRUE(swipes.empty()) << "200 pixels in two frames, but never let go";
    ASSERT_EQ(gestures().getFingers(false).size(), 1u);
    EXPECT_EQ(gestures().getFingers(false)[0]->index, 1) << "the other finger stays";
}

TEST_F(GesturesTest, AFingerLiftedAndPutDownWithinAFrameStartsAfreshAndTheOthersStay) {
    input().queuePointer(engine::PointerAction::Down, {500, 600});
    input().queueFinger(1, engine::PointerAction::Down, {200, 600});
    rig.frames(1);
    input().queuePointer(engine::PointerAction::Up, {500, 600});
    // The lift and the new press are both handled in one frame. Finger 0 must take its start from
    // the new press, or a later swipe would be measured from the old place.
    input().queuePointer(engine::PointerAction::Down, {400, 300});
    rig.frames(1);
    auto fingers = gestures().getFingers(false);
    ASSERT_EQ(fingers.size(), 2u);
    EXPECT_EQ(fingers[0]->index, 0);
    EXPECT_EQ(fingers[0]->startScreenPosition, (engine::Vec2{400, 300}));
    EXPECT_EQ(fingers[1]->index, 1);
    EXPECT_EQ(fingers[1]->screenPosition, (engine::Vec2{200, 600}));
}
