// A touch screen's fingers through the real SDL window back-end: events pushed into SDL's
// own queue, as the system's driver would put them there, read by the display each frame.
#include <gtest/gtest.h>

#include "engine/gestures/Gestures.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiLayout.h"
#include "tests/support/TouchWindow.h"

using engine::TouchPhase;
using engine::Vec2;
using testing_support::TouchWindow;

namespace {

// A window with a button in the middle of the screen, counting its clicks and the swipes
// the gesture layer hears.
class SdlTouch : public ::testing::Test {
protected:
    // The scene callback fills `button` before the layout is asked for its rectangle, so
    // `onButton` is the centre of the button as laid out on this window. The tests aim their
    // touches from that point. A fatal failure here keeps the test body from running, so no test
    // goes on with a null `button`.
    void SetUp() override {
        ASSERT_TRUE(window.open()) << "no window on the virtual display";
        rig.loadScene("Touch", [this](engine::Scene& scene) {
            auto& canvas = scene.createObject("Canvas");
            canvas.addComponent<engine::Canvas>();
            auto& play = scene.createObject("Play", &canvas);
            play.transform().setSize({300, 200});
            play.addComponent<engine::Image>();
            button = &play.addComponent<engine::Button>();
            button->addClickAction([this] { ++clicks; });
        });
        // Counts a swipe of any finger; only the focus test reads the count.
        rig.engine().get<engine::Gestures>().onFingerSwipe([this](const engine::Finger&) { ++swipes; });
        auto rect = engine::UiLayout::screenRect(button->gameObject(), rig.engine().screen());
        ASSERT_TRUE(rect);
        onButton = rect->center();
    }
    const engine::Input& input() { return rig.engine().input(); }

    // Has to stay above `window`, which is constructed from it: members are built in the order
    // they are declared.
    testing_support::EngineRig rig;
    TouchWindow window{rig};
    // Owned by the scene's Play object, not by the fixture.
    engine::Button* button = nullptr;
    Vec2 onButton;
    int clicks = 0;
    int swipes = 0;
};

}  // namespace

TEST_F(SdlTouch, AFingerOnAButtonLooksPressedWhileOnItAndClicksOnReleaseInside) {
    window.finger(SDL_FINGERDOWN, 7, onButton);
    window.frames(1);
    EXPECT_TRUE(button->isPressed());
    // `at` takes parts of the window's width and height, counted from the bottom left: this is
    // halfway across and a tenth of the way up, below the button.
    window.finger(SDL_FINGERMOTION, 7, window.at(0.5f, 0.1f));
    window.frames(1);
    EXPECT_FALSE(button->isPressed()) << "slid off";
    // The button is 300 by 200, so it reaches 150 and 100 from its centre; an offset of 20, 10 is
    // well inside, for the return and for the release.
    window.finger(SDL_FINGERMOTION, 7, onButton + Vec2{20, 10});
    window.frames(1);
    EXPECT_TRUE(button->isPressed()) << "and back on";
    EXPECT_EQ(clicks, 0) << "it acts on release";
    window.finger(SDL_FINGERUP, 7, onButton + Vec2{20, 10});
    window.frames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isPressed());

    // This finger sends no motion before it lifts: the place carried by the release itself decides
    // that there is no click.
    window.finger(SDL_FINGERDOWN, 8, onButton);
    window.frames(1);
    window.finger(SDL_FINGERUP, 8, window.at(0.5f, 0.1f));
    window.frames(1);
    EXPECT_EQ(clicks, 1) << "let go outside it";
    EXPECT_FALSE(button->isPressed());
}

TEST_F(SdlTouch, TheMouseEventsSdlMakesOfATouchDoNotDoubleTheTap) {
    // Each step sends the finger's event together with the mouse event that SDL derives from it.
    // If both were taken, there would be two touches here and a second click on release.
    window.touchWithMouse(SDL_FINGERDOWN, 21, onButton);
    window.frames(1);
    EXPECT_EQ(input().touchCount(), 1) << "one finger, not a finger and a mouse";
    window.touchWithMouse(SDL_FINGERMOTION, 21, onButton + Vec2{5, 0});
    window.frames(1);
    window.touchWithMouse(SDL_FINGERUP, 21, onButton + Vec2{5, 0});
    window.frames(1);
    EXPECT_EQ(clicks, 1);
    // Two idle frames more, so that a click arriving late from the derived mouse events would
    // still be counted.
    window.frames(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(input().touchCount(), 0);

    // A mouse of its own waits while a finger is the pointer, and is the pointer after it.
    window.finger(SDL_FINGERDOWN, 22, window.at(0.5f, 0.1f));
    // Press and release both land on the button, which would make a click if the mouse were the
    // pointer. Finger 22 is down at that time, so `clicks` stays at 1.
    window.mouse(SDL_MOUSEBUTTONDOWN, 0, onButton);
    window.mouse(SDL_MOUSEBUTTONUP, 0, onButton);
    window.frames(1);
    window.finger(SDL_FINGERUP, 22, window.at(0.5f, 0.1f));
    window.frames(1);
    EXPECT_EQ(clicks, 1);
    // The same mouse press again, now that finger 22 has been lifted and a frame has passed: this
    // time it counts, from 1 to 2.
    window.mouse(SDL_MOUSEBUTTONDOWN, 0, onButton);
    window.frames(1);
    window.mouse(SDL_MOUSEBUTTONUP, 0, onButton);
    window.frames(1);
    EXPECT_EQ(clicks, 2);
}

TEST_F(SdlTouch, EachFingerIsATouchOfItsOwnWithItsIdPlaceAndPhases) {
    // SDL's ids 900 and 4 become 0 and 1: the engine numbers fingers by arrival, whatever SDL
    // calls them.
    window.finger(SDL_FINGERDOWN, 900, window.at(0.25f, 0.5f));
    window.finger(SDL_FINGERDOWN, 4, window.at(0.75f, 0.25f));
    window.frames(1);
    ASSERT_EQ(input().touchCount(), 2);
    EXPECT_EQ(input().touch(0).fingerId, 0) << "the first finger is the pointer";
    EXPECT_EQ(input().touch(1).fingerId, 1);
    EXPECT_EQ(input().touch(0).phase, TouchPhase::Began);
    EXPECT_NEAR(input().touch(1).position.x, 0.75f * window.screenSize().x, 0.5f);
    EXPECT_NEAR(input().touch(1).position.y, 0.25f * window.screenSize().y, 0.5f) << "from the bottom";
    EXPECT_TRUE(input().getMouseButtonDown(0));
    EXPECT_NEAR(input().mousePosition().x, 0.25f * window.screenSize().x, 0.5f);

    // Only finger 4 gets an event in this frame, so the other touch turns from Began to
    // Stationary. The step from 0.75 to 0.7 of the width gives the delta of -0.05 widths checked
    // below.
    window.finger(SDL_FINGERMOTION, 4, window.at(0.7f, 0.25f));
    window.frames(1);
    EXPECT_EQ(input().touch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(input().touch(1).phase, TouchPhase::Moved);
    EXPECT_NEAR(input().touch(1).deltaPosition.x, -0.05f * window.screenSize().x, 0.5f);

    // A lifted finger stays in the list for one frame as Ended and then leaves it, which is why
    // there are two touches and not three after finger 31 comes down.
    window.finger(SDL_FINGERUP, 900, window.at(0.25f, 0.5f));
    window.frames(1);
    EXPECT_EQ(input().touch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(input().getMouseButtonUp(0));
    // The next finger down takes the smallest free id: it is the pointer again.
    window.finger(SDL_FINGERDOWN, 31, window.at(0.5f, 0.9f));
    window.frames(1);
    ASSERT_EQ(input().touchCount(), 2);
    EXPECT_EQ(input().touch(0).fingerId, 0);
    EXPECT_EQ(input().touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input().touch(1).fingerId, 1);
    EXPECT_EQ(input().touch(1).phase, TouchPhase::Stationary);
}

TEST_F(SdlTouch, TouchesOfTheMouseAndFingersBeyondTenAreLeftOutAndPlacesAreKeptOnTheWindow) {
    // SDL_MOUSE_TOUCHID is the device id SDL puts on touches it makes from the mouse; an event
    // carrying it adds no touch.
    window.finger(SDL_FINGERDOWN, 1, onButton, SDL_MOUSE_TOUCHID);
    window.frames(1);
    EXPECT_EQ(input().touchCount(), 0) << "SDL's touches made of the mouse are the mouse";

    // Both parts are outside 0 to 1 and are brought back to the nearest edge: 1.5 becomes the full
    // width and -0.5 becomes 0.
    window.finger(SDL_FINGERDOWN, 2, window.at(1.5f, -0.5f));
    window.frames(1);
    ASSERT_EQ(input().touchCount(), 1);
    EXPECT_EQ(input().touch(0).position, (Vec2{window.screenSize().x, 0})) << "right of the window and below it: its corner";
    // Finger 2 is still down, so these twenty make 21 in all, of which ten are kept.
    for (SDL_FingerID id = 10; id < 30; ++id) window.finger(SDL_FINGERDOWN, id, window.at(0.1f, 0.1f));
    window.frames(1);
    EXPECT_EQ(input().touchCount(), 10);
    // Finger 29 came last and is not among the ten. Its motion and release must not be taken for
    // those of a finger that is, so no touch may show as Ended.
    window.finger(SDL_FINGERMOTION, 29, window.at(0.2f, 0.2f));
    window.finger(SDL_FINGERUP, 29, window.at(0.2f, 0.2f));
    window.frames(1);
    for (int i = 0; i < input().touchCount(); ++i) EXPECT_NE(input().touch(i).phase, TouchPhase::Ended) << i;
}

TEST_F(SdlTouch, LosingTheFocusCancelsTheFingersWithoutAClickOrASwipe) {
    window.finger(SDL_FINGERDOWN, 5, onButton);
    window.frames(1);
    // 140 pixels in a frame, still on the button: a swipe, were it let go.
    window.finger(SDL_FINGERMOTION, 5, onButton + Vec2{-140, 0});
    window.frames(1);
    // The finger must still be pressing here; otherwise the missing click at the end would prove
    // nothing.
    ASSERT_TRUE(button->isPressed());
    window.focus(false);
    window.frames(1);
    ASSERT_EQ(input().touchCount(), 1);
    EXPECT_EQ(input().touch(0).phase, TouchPhase::Canceled);
    EXPECT_FALSE(button->isPressed());
    window.focus(true);
    // The release arrives after the finger was cancelled and must find nothing to end: no click,
    // no swipe and no touch left in the list.
    window.finger(SDL_FINGERUP, 5, onButton + Vec2{-140, 0});
    window.frames(2);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(swipes, 0) << "the system had taken the finger";
    EXPECT_EQ(input().touchCount(), 0);

    window.finger(SDL_FINGERDOWN, 6, onButton);
    window.frames(1);
    window.finger(SDL_FINGERUP, 6, onButton);
    window.frames(1);
    EXPECT_EQ(clicks, 1) << "the next touch works";
}
