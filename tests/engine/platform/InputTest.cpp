/*
 * Steps an input object from frame to frame and checks the state seen after each step. Queued
 * events change nothing until beginFrame(), which also ends one-frame states such as key down, key
 * up and an ended touch. The pointer can be read in two ways, as mouse button 0 and as touch 0.
 */
#include <gtest/gtest.h>

#include "engine/platform/Input.h"

using engine::Input;
using engine::Key;
using engine::PointerAction;
using engine::TouchPhase;

TEST(Input, KeyPressIsDownForOneFrameAndUpOnTheNext) {
    Input input;
    input.queueKeyPress(Key::Escape);
    EXPECT_FALSE(input.getKeyDown(Key::Escape)) << "events wait for the next frame";
    input.beginFrame(0.016f);
    EXPECT_TRUE(input.getKeyDown(Key::Escape));
    EXPECT_TRUE(input.getKey(Key::Escape));
    input.beginFrame(0.016f);
    EXPECT_FALSE(input.getKeyDown(Key::Escape));
    EXPECT_TRUE(input.getKeyUp(Key::Escape));
    input.beginFrame(0.016f);
    EXPECT_FALSE(input.getKeyUp(Key::Escape));
    EXPECT_FALSE(input.getKey(Key::Escape));
}

TEST(Input, HeldKeyGoesDownOnce) {
    Input input;
    input.queueKey(Key::Space, true);
    input.beginFrame(0.016f);
    // The key is already held, so this event must not count as a second press.
    input.queueKey(Key::Space, true);  // a repeat from the keyboard
    input.beginFrame(0.016f);
    EXPECT_FALSE(input.getKeyDown(Key::Space));
    EXPECT_TRUE(input.getKey(Key::Space));
}

TEST(Input, PointerIsTheMouseButtonAndOneTouchThroughItsPhases) {
    Input input;
    input.queuePointer(PointerAction::Down, {100, 200});
    input.beginFrame(0.016f);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(input.getMouseButtonDown(0));
    EXPECT_FALSE(input.getMouseButtonDown(1));

    // A frame without pointer events turns the touch Stationary but leaves the button held.
    input.beginFrame(0.016f);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Stationary);
    EXPECT_TRUE(input.getMouseButton(0));

    input.queuePointer(PointerAction::Move, {130, 190});
    input.beginFrame(0.016f);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Moved);
    // 130 - 100 = 30 and 190 - 200 = -10, measured from the position in the frame before.
    EXPECT_EQ(input.touch(0).deltaPosition, (engine::Vec2{30, -10}));
    EXPECT_EQ(input.mousePosition(), (engine::Vec2{130, 190}));

    input.queuePointer(PointerAction::Up, {130, 190});
    input.beginFrame(0.016f);
    // The touch stays listed for the frame in which it ends, so its last phase can be read. It is
    // gone one frame later.
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(input.getMouseButtonUp(0));
    input.beginFrame(0.016f);
    EXPECT_EQ(input.touchCount(), 0);
}

TEST(Input, ACancelledTouchEndsWithoutARelease) {
    Input input;
    input.queuePointer(PointerAction::Down, {100, 200});
    input.queueFinger(1, PointerAction::Down, {300, 200});
    input.beginFrame(0.016f);
    input.queuePointer(PointerAction::Cancel, {100, 200});
    input.queueFinger(1, PointerAction::Cancel, {300, 200});
    input.beginFrame(0.016f);
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(input.touch(1).phase, TouchPhase::Canceled);
    EXPECT_FALSE(input.getMouseButton(0));
    EXPECT_FALSE(input.getMouseButtonUp(0)) << "no release, so no press acts on it";
    // The mouse position follows the pointer at 100, 200 and not the second finger at 300, 200.
    EXPECT_EQ(input.mousePosition(), (engine::Vec2{100, 200}));
    input.beginFrame(0.016f);
    EXPECT_EQ(input.touchCount(), 0);
}
