/*
 * Exercises the looping interface effects (alpha pulses, a blink, a wobble, turning wheels) on a
 * running engine and judges them by what they leave on the object: alpha, position, angle, active
 * flag and running tweens. A typical test builds an element, adds the effect, lets one frame pass,
 * starts the effect by hand and then advances time. Time advances by counted frames, 60 to the
 * second, so a state can be checked at a chosen moment. Cancelling and stopping are checked with
 * no frame in between, so the resting state must be back when the call returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "app/ui/BtnTweenCon.h"
#include "app/ui/EffectYoYo.h"
#include "app/ui/EffectYoYo_Blink.h"
#include "app/ui/EffectYoYo_Camera.h"
#include "app/ui/EffectYoYo_Sprite.h"
#include "app/ui/WadleBook.h"
#include "app/ui/Wheel_Loop.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "tests/support/EngineRig.h"

namespace {

// Elements under a canvas at 60 frames a second.
class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.loadScene("S", [&](engine::Scene& scene) { canvas = &scene.createObject("Canvas"); });
        canvas->addComponent<engine::Canvas>();
    }
    // Passing false for withImage leaves an element with nothing of its own to fade, so a pulse on
    // it has to work through its children.
    engine::GameObject& element(const std::string& name, bool withImage = true) {
        auto& made = rig.engine().createObject(name, canvas);
        if (withImage) made.addComponent<engine::Image>();
        return made;
    }
    // The image is dereferenced unchecked, so the object must carry one.
    float alphaOf(engine::GameObject& object) { return object.getComponent<engine::Image>()->color.a; }
    // Rounding instead of truncating keeps a product just below a whole number from losing a
    // frame: 0.15 s gives 9 frames, 0.3 s gives 18.
    void seconds(float s) { rig.frames(static_cast<int>(std::lround(s * 60))); }

    testing_support::EngineRig rig;
    engine::GameObject* canvas = nullptr;
};

}  // namespace

TEST_F(EffectsTest, ARestartedPulseLeavesOneRunning) {
    auto& button = element("Button");
    auto& pulse = button.addComponent<EffectYoYo>();
    rig.frames(1);
    pulse.ResetEffect(false, 0);
    engine::TweenId first = pulse.boxID;
    pulse.ResetEffect(false, 0);
    EXPECT_NE(pulse.boxID, first);
    // The count covers the whole tween manager, so a first pulse that was merely forgotten when
    // boxID changed would show up here as 2.
    EXPECT_EQ(rig.engine().tweens().runningCount(), 1u);
    seconds(1);
    EXPECT_TRUE(rig.engine().tweens().isTweening(button)) << "a count of 0 pulses without end";
}

TEST_F(EffectsTest, TheCameraPulseEndsAfterItsThreeFadesAtFullAlpha) {
    auto& camera = element("Camera_Btn");
    auto& pulse = camera.addComponent<EffectYoYo_Camera>();
    rig.frames(1);
    // One leg takes 0.3 s, so a fade out and back takes 0.6 s and three take 1.8 s. The checks at
    // 1.7 s and 1.9 s stand on either side of that end.
    pulse.ResetEffect(false, 3);
    seconds(0.3f);
    EXPECT_NEAR(alphaOf(camera), 0, 1e-4) << "it fades out first";
    seconds(1.4f);
    EXPECT_TRUE(rig.engine().tweens().isTweening(camera)) << "1.7 s: still on its third fade";
    seconds(0.2f);
    EXPECT_FALSE(rig.engine().tweens().isTweening(camera));
    EXPECT_FLOAT_EQ(alphaOf(camera), 1);
}

TEST_F(EffectsTest, DelayedPulsesStartedTogetherBeginApartWithinOneLeg) {
    std::vector<engine::GameObject*> buttons;
    for (int i = 0; i < 6; ++i) buttons.push_back(&element("B" + std::to_string(i)));
    rig.frames(1);
    for (auto* b : buttons) b->addComponent<EffectYoYo>().ResetEffect(true, 1);
    // -1 marks a button that has not begun to fade. One that never does keeps it and fails the
    // lower bound of 1 below.
    std::vector<int> began(buttons.size(), -1);
    for (int frame = 1; frame <= 30; ++frame) {
        rig.frames(1);
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (began[i] < 0 && alphaOf(*buttons[i]) < 1) began[i] = frame;
    }
    std::set<int> distinct(began.begin(), began.end());
    // Separate buttons may happen to begin on the same frame, so more than two different starts
    // are asked for, not six.
    EXPECT_GT(distinct.size(), 2u);
    for (int frame : began) {
        EXPECT_GE(frame, 1);
        // 0.3 s is 18 frames, and one more is allowed for the frame on which the alpha first drops
        // below 1.
        EXPECT_LE(frame, 19) << "within 0.3 s";
    }
}

TEST_F(EffectsTest, ABlinkIsOnlyEverFullyOnOrOff) {
    auto& light = element("Light");
    auto& blink = light.addComponent<EffectYoYo_Blink>();
    rig.frames(1);
    blink.ResetEffect();
    std::set<float> seen;
    for (int frame = 0; frame < 120; ++frame) {
        rig.frames(1);
        seen.insert(alphaOf(light));
    }
    // Comparing the whole set demands both states within the 2 seconds, and a single in-between
    // alpha would add a third value and fail.
    EXPECT_EQ(seen, (std::set<float>{0.0f, 1.0f}));
}

TEST_F(EffectsTest, CancellingHidesTheElementOpaqueEvenIfItNeverStarted) {
    auto& idle = element("Idle");
    idle.getComponent<engine::Image>()->color.a = 0.3f;
    auto& pulse = idle.addComponent<EffectYoYo>();
    rig.frames(1);
    // ResetEffect was not called, so the alpha of 0.3 has to be put right by the cancel itself and
    // not by a tween's end.
    pulse.CancleTween();
    EXPECT_FALSE(idle.activeSelf());
    EXPECT_FLOAT_EQ(alphaOf(idle), 1);

    // Without an image the element's graphics pulse, and come back opaque.
    auto& group = element("Group", false);
    auto& label = rig.engine().createObject("Label", &group);
    label.addComponent<engine::Image>();
    auto& groupPulse = group.addComponent<EffectYoYo>();
    rig.frames(1);
    groupPulse.ResetEffect(false, 1);
    // 9 frames are half of an 18-frame leg, which puts the alpha midway between 1 and 0.
    seconds(0.15f);
    EXPECT_NEAR(alphaOf(label), 0.5f, 0.05f);
    // The tween is registered on the group although the label is what fades, so a cancel has to
    // look it up by the group.
    EXPECT_TRUE(rig.engine().tweens().isTweening(group));
    groupPulse.CancleTween();
    EXPECT_FALSE(rig.engine().tweens().isTweening(group)) << "the cancel reached the running tween";
    EXPECT_FLOAT_EQ(alphaOf(label), 1);
}

TEST_F(EffectsTest, AWobblingBookReturnsToWhereItRests) {
    auto& book = element("Book");
    // A resting place away from the origin tells a return to rest from a plain reset to zero.
    book.transform().setLocalPosition({10, 20, 0});
    auto& wobble = book.addComponent<WadleBook>();
    rig.frames(1);
    wobble.WadlePlay();
    seconds(0.6f);
    engine::Vec3 moving = book.transform().localPosition();
    EXPECT_FALSE(moving.x == 10 && moving.y == 20) << "it bounces";
    EXPECT_NE(book.transform().localEulerAngles().z, 0.0f);
    wobble.WadlePlay();  // on a moving book: back to rest first, then the wobble again
    // No frame has run since the second WadlePlay, so the call itself must have restored the
    // position. Otherwise the new wobble would take a displaced point as its rest.
    EXPECT_EQ(book.transform().localPosition().x, 10);
    seconds(0.6f);
    wobble.WadleStop();
    EXPECT_EQ(book.transform().localPosition().x, 10);
    EXPECT_EQ(book.transform().localPosition().y, 20);
    EXPECT_NEAR(book.transform().localEulerAngles().z, 0, 1e-4);
    EXPECT_FALSE(rig.engine().tweens().isTweening(book));
}

TEST_F(EffectsTest, AWheelTurnsOnceEveryWheelSpeedAndAButtonAnimationSwitches) {
    auto& wheel = element("Wheel");
    wheel.addComponent<Wheel_Loop>().wheel_speed = 2;
    rig.frames(1);  // it starts, and its first frame turns it
    float started = wheel.transform().localEulerAngles().z;
    // wheel_speed is the seconds for a full turn: 0.5 of 2 s is a quarter of 360 degrees.
    // Subtracting the starting angle removes what the first frame already turned.
    seconds(0.5f);
    EXPECT_NEAR(wheel.transform().localEulerAngles().z - started, 90, 0.5f) << "a quarter turn in half a second";
    seconds(2);
    EXPECT_NEAR(wheel.transform().localEulerAngles().z - started, 90, 0.5f) << "round again, and on";

    auto& anim = element("Anim");
    anim.setActive(false);
    auto& control = element("Btn").addComponent<BtnTweenCon>();
    control.btnAnim = &anim;
    control.WadlePlay();
    EXPECT_TRUE(anim.activeSelf());
    control.WadleStop();
    EXPECT_FALSE(anim.activeSelf());
}

TEST_F(EffectsTest, AWheelTurnsToItsAngleFromWhereItStands) {
    for (float startZ : {0.0f, 90.0f, 270.0f}) {
        auto& wheel = element("Wheel" + std::to_string(static_cast<int>(startZ)));
        wheel.transform().setLocalEulerAngles({0, 0, startZ});
        // Read before the component is added, while the wheel still stands at its starting angle.
        // From 0 the target is 360, and a quarter of the way is 90 degrees.
        float target = 360 + 2 * wheel.transform().localRotation().z;
        wheel.addComponent<Wheel_Loop>().wheel_speed = 2;
        rig.frames(1);
        float started = wheel.transform().localEulerAngles().z;
        seconds(0.5f);
        // The angle may wrap past 360 and read lower than before, and fmod keeps the sign of its
        // input. Adding 720 first keeps it positive: from 350 to 10 gives -340 + 720 = 380, which
        // leaves 20.
        float turned = std::fmod(wheel.transform().localEulerAngles().z - started + 720, 360.0f);
        EXPECT_NEAR(turned, (target - startZ) / 4, 0.5f) << "from " << startZ << " to " << target << ", a quarter of the way";
    }
}

TEST_F(EffectsTest, APictureInTheWorldPulsesWithoutEnd) {
    auto& star = rig.engine().createObject("Star");
    auto& sprite = star.addComponent<engine::SpriteRenderer>();
    // The 16 bytes are four for each of the 2 x 2 pixels.
    sprite.sprite = std::make_shared<engine::ModelData::Image>(engine::ModelData::Image{2, 2, std::vector<std::uint8_t>(16, 255)});
    auto& pulse = star.addComponent<EffectYoYo_Sprite>();
    rig.frames(1);
    pulse.ResetEffect(false);
    seconds(0.15f);
    EXPECT_NEAR(sprite.color.a, 0.5f, 0.05f);
    seconds(10);
    EXPECT_TRUE(rig.engine().tweens().isTweening(star));
    // An endless pulse has no last fade to restore the alpha, so the cancel must set it back to 1
    // as well as hide the object.
    pulse.CancleTween();
    EXPECT_FALSE(rig.engine().tweens().isTweening(star));
    EXPECT_FLOAT_EQ(sprite.color.a, 1);
    EXPECT_FALSE(star.activeSelf());
}
