/*
 * Builds small canvases and checks where their elements land on the screen, which of them a point
 * hits, and what presses do to buttons and toggles. Layout and raycasts are asked for directly and
 * answer from the current tree, without a frame in between. Presses go through the input queue and
 * need a frame to be handled. Much of it shares one screen: a 200 x 100 button in the middle of a
 * 720 x 1280 canvas, and a cover that starts hidden.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/headless/ScriptRunner.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiRaycaster.h"
#include "tests/support/EngineRig.h"

using engine::GameObject;
using engine::Rect;
using engine::Vec2;
using testing_support::EngineRig;

namespace {

// A canvas with a button in the middle and, over everything, a cover that can be shown.
struct Screen {
    // The pointers are null until buildScreen() has run and refer to objects that live in the
    // rig's engine, so they must not be used after it.
    GameObject* canvas = nullptr;
    GameObject* button = nullptr;
    GameObject* cover = nullptr;
    int clicks = 0;
};

// With no position given, the element sits at its parent's centre, as the anchors are left at
// their defaults. Later siblings lie over earlier ones, so the order of calls matters.
GameObject& element(engine::Scene& scene, GameObject& parent, const char* name, Vec2 size, Vec2 at = {}) {
    auto& o = scene.createObject(name, &parent);
    o.transform().setSize(size);
    o.transform().setAnchoredPosition(at);
    return o;
}

// Anchors at opposite corners span the whole parent, and the size is added to that span. Zero
// therefore means exactly the parent's size and not an empty rectangle.
void stretch(GameObject& o) {
    o.transform().setAnchors({0, 0}, {1, 1});
    o.transform().setSize({0, 0});
}

// Fills `s` in place: its button's action counts into it.
void buildScreen(EngineRig& rig, Screen& s) {
    rig.loadScene("UI", [&](engine::Scene& scene) {
        s.canvas = &scene.createObject("Canvas");
        s.canvas->addComponent<engine::Canvas>();
        s.button = &element(scene, *s.canvas, "Play", {200, 100});
        s.button->addComponent<engine::Image>();
        // The action keeps a reference to the caller's struct. Filling a local one and returning a
        // copy would leave it counting into an object that is gone.
        s.button->addComponent<engine::Button>().addClickAction([&s] { ++s.clicks; });
        element(scene, *s.button, "Label", {200, 100}).addComponent<engine::Text>().text = "놀기";
        s.cover = &element(scene, *s.canvas, "Cover", {});
        // Made after the button, so it lies over it once shown. Its faint colour does not matter
        // for touches: a see-through image still takes them.
        stretch(*s.cover);
        s.cover->addComponent<engine::Image>().color = {0, 0, 0, 0.3f};
        s.cover->setActive(false);
    });
}

// Press and release are handled in separate frames, as a finger would give them, so the pressed
// state exists for a frame before the click.
void tapAt(EngineRig& rig, Vec2 point) {
    rig.engine().input().queuePointer(engine::PointerAction::Down, point);
    rig.frames(1);
    rig.engine().input().queuePointer(engine::PointerAction::Up, point);
    rig.frames(1);
}

}  // namespace

TEST(UiLayout, RectanglesFollowAnchorsPivotSizeAndTheCanvasScale) {
    EngineRig rig;
    Screen s;
    buildScreen(rig, s);
    auto rect = engine::UiLayout::screenRect(*s.button, rig.engine().screen());
    ASSERT_TRUE(rect);
    // The canvas centre is (360, 640). Taking away half of 200 x 100 gives the corner (260, 590).
    EXPECT_FLOAT_EQ(rect->x, 260);
    EXPECT_FLOAT_EQ(rect->y, 590);
    EXPECT_FLOAT_EQ(rect->width, 200);
    EXPECT_FLOAT_EQ(rect->height, 100);

    s.cover->setActive(true);
    auto full = engine::UiLayout::screenRect(*s.cover, rig.engine().screen());
    EXPECT_FLOAT_EQ(full->width, 720);
    EXPECT_FLOAT_EQ(full->height, 1280);

    // Twice the pixels of the layout: everything twice as big, in the same place.
    rig.screen().resize(1440, 2560);
    rect = engine::UiLayout::screenRect(*s.button, rig.engine().screen());
    EXPECT_FLOAT_EQ(rect->x, 520);
    EXPECT_FLOAT_EQ(rect->width, 400);

    // Half the size about a pivot at the bottom-left corner.
    rig.screen().resize(720, 1280);
    // With the pivot at its corner, the button's corner moves to the anchor point at (360, 640),
    // and the scale shrinks it from there: 200 x 0.5 = 100.
    s.button->transform().setPivot({0, 0});
    s.button->transform().setLocalScale({0.5f, 0.5f, 1});
    rect = engine::UiLayout::screenRect(*s.button, rig.engine().screen());
    EXPECT_FLOAT_EQ(rect->x, 360);
    EXPECT_FLOAT_EQ(rect->y, 640);
    EXPECT_FLOAT_EQ(rect->width, 100);
    auto label = engine::UiLayout::screenRect(*s.button->findChild("Label"), rig.engine().screen());
    EXPECT_FLOAT_EQ(label->width, 100) << "children scale with their parent";

    // An element under no canvas has no place on the screen, so callers have to check the result
    // before using it.
    EXPECT_FALSE(engine::UiLayout::screenRect(rig.engine().createObject("Loose"), rig.engine().screen()));
}

TEST(UiLayout, TheRectangleSizeIsWhatTheAnchorsSpanAndTheSizeAndCanBeSetSo) {
    EngineRig rig;
    Screen s;
    buildScreen(rig, s);
    // Size is added to what the anchors span. Stretched both ways with -20 gives 200 - 20 = 180 by
    // 100 - 20 = 80. Stretched only across with (10, 60) gives 200 + 10 = 210 by 60, since anchors
    // at the same height span nothing.
    struct Case {
        Vec2 min, max, size, rect;
    };
    // In the 200 x 100 button.
    const Case cases[] = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {30, 40}, {30, 40}}, {{0, 0}, {1, 1}, {-20, -20}, {180, 80}}, {{0, 1}, {1, 1}, {10, 60}, {210, 60}}};
    for (const auto& c : cases) {
        GameObject& inside = rig.engine().createObject("Inside", s.button);
        inside.transform().setAnchors(c.min, c.max);
        inside.transform().setSize(c.size);
        Vec2 size = engine::UiLayout::rectSize(inside, rig.engine().screen());
        EXPECT_FLOAT_EQ(size.x, c.rect.x);
        EXPECT_FLOAT_EQ(size.y, c.rect.y);
        // The reverse way: the wanted rectangle is given and the stored size has to follow from
        // it. For the fully stretched case, with its anchors unchanged, that is 150 - 200 = -50 by
        // 70 - 100 = -30.
        engine::UiLayout::setRectSize(inside, rig.engine().screen(), {150, 70});
        size = engine::UiLayout::rectSize(inside, rig.engine().screen());
        EXPECT_FLOAT_EQ(size.x, 150);
        EXPECT_FLOAT_EQ(size.y, 70);
    }
    GameObject& loose = rig.engine().createObject("Loose");
    loose.transform().setAnchors({0, 0}, {1, 1});
    loose.transform().setSize({12, 34});
    EXPECT_FLOAT_EQ(engine::UiLayout::rectSize(loose, rig.engine().screen()).y, 34) << "under no canvas: its size";
}

TEST(UiLayout, BlendedMatchKeepsAnUprightLayoutWholeOnATurnedScreen) {
    EngineRig rig;
    Screen s;
    buildScreen(rig, s);
    rig.screen().setOrientation(engine::ScreenOrientation::LandscapeLeft);
    // The turned screen is 1280 x 720, so the ratios to the upright design are 1.78 across and
    // 0.5625 down. Their product is 1, so an even blend on a logarithmic scale gives 1; a plain
    // average would give about 1.17.
    EXPECT_NEAR(s.canvas->getComponent<engine::Canvas>()->scaleFactor(rig.engine().screen()), 1.0f, 1e-5f);
}

TEST(UiRaycaster, HitsTopmostFirstAndSkipsHiddenAndLabels) {
    EngineRig rig;
    Screen s;
    buildScreen(rig, s);
    Vec2 middle{360, 640};
    auto hits = engine::UiRaycaster::raycastAll(rig.engine(), middle);
    ASSERT_EQ(hits.size(), 1u) << "the label takes no touches, the hidden cover none";
    EXPECT_EQ(hits[0], s.button);
    // Outside the button nothing is hit: the canvas itself takes no touches.
    EXPECT_TRUE(engine::UiRaycaster::raycastAll(rig.engine(), {10, 10}).empty());

    s.cover->setActive(true);
    hits = engine::UiRaycaster::raycastAll(rig.engine(), middle);
    ASSERT_EQ(hits.size(), 2u);
    // The list goes from front to back and still holds the button below. Whoever handles a press
    // has to take the first entry, or a covered button would react.
    EXPECT_EQ(hits[0], s.cover);
    EXPECT_EQ(hits.size(), 2u);
    EXPECT_FALSE(engine::UiRaycaster::raycastAll(rig.engine(), {10, 10}).empty());
}

TEST(UiRaycaster, CanvasWithAHigherSortingOrderIsOnTop) {
    EngineRig rig;
    Screen s;
    buildScreen(rig, s);
    auto& popup = rig.engine().createObject("PopupCanvas");
    popup.addComponent<engine::Canvas>().sortingOrder = 5;
    auto& panel = rig.engine().createObject("Panel", &popup);
    stretch(panel);
    panel.addComponent<engine::Image>();
    // Puts the first canvas last among its siblings, where sibling order alone would draw it over
    // the popup. The sorting order of 5 has to win over that.
    s.canvas->setAsLastSibling();
    auto hits = engine::UiRaycaster::raycastAll(rig.engine(), {360, 640});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0], &panel);
}

TEST(UiEvents, PressAndReleaseOnAButtonClicksItOnce) {
    EngineRig rig;
    Screen s;
    buildScreen(rig, s);
    tapAt(rig, {360, 640});
    EXPECT_EQ(s.clicks, 1);
    // The point is inside the button's rectangle, x 260 to 460 and y 590 to 690, but away from its
    // centre.
    tapAt(rig, {300, 600});  // on its label: the press goes up to the button
    EXPECT_EQ(s.clicks, 2);
}

TEST(UiEvents, NoClickWhenCoveredDisabledOrReleasedElsewhere) {
    EngineRig rig;
    Screen s;
    buildScreen(rig, s);
    s.cover->setActive(true);
    tapAt(rig, {360, 640});
    EXPECT_EQ(s.clicks, 0) << "a covered button takes no touch";

    s.cover->setActive(false);
    s.button->getComponent<engine::Button>()->interactable = false;
    tapAt(rig, {360, 640});
    EXPECT_EQ(s.clicks, 0);

    // Switched on again, so the zero clicks that follow come from where the release happens and,
    // later, from the dialog.
    s.button->getComponent<engine::Button>()->interactable = true;
    rig.engine().input().queuePointer(engine::PointerAction::Down, {360, 640});
    rig.frames(1);
    rig.engine().input().queuePointer(engine::PointerAction::Move, {10, 10});
    // Move and release are queued together and handled in one frame, in that order. The release
    // counts at its own position, off the button, although the press began on it.
    rig.engine().input().queuePointer(engine::PointerAction::Up, {10, 10});
    rig.frames(1);
    EXPECT_EQ(s.clicks, 0);

    auto dialog = rig.engine().dialogs().create("t", "m");
    dialog->show();
    tapAt(rig, {360, 640});
    EXPECT_EQ(s.clicks, 0) << "a dialog takes every touch";
}

TEST(UiEvents, APressThatEndsWithoutAReleaseClicksNothingAndLooksPressedNoMore) {
    EngineRig rig;
    Screen s;
    buildScreen(rig, s);
    auto* button = s.button->getComponent<engine::Button>();
    engine::Input& input = rig.engine().input();
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    // The order matters: the second case leaves its dialog open, which would take the presses of a
    // case after it. The dialog is closed only after the loop.
    const Case cases[] = {
        {"the system took the touch",
         [&] {
             input.queuePointer(engine::PointerAction::Cancel, {360, 640});
         }},
        {"a dialog took the pointer", [&] { rig.engine().dialogs().create("t", "m")->show(); }},
    };
    for (const auto& c : cases) {
        input.queuePointer(engine::PointerAction::Down, {360, 640});
        rig.frames(1);
        EXPECT_TRUE(button->isPressed()) << c.name;
        c.end();
        rig.frames(1);
        EXPECT_FALSE(button->isPressed()) << c.name;
        // A release that arrives late, after the press has already ended, must not be paired with
        // the old press and make a click.
        input.queuePointer(engine::PointerAction::Up, {360, 640});
        rig.frames(1);
        EXPECT_EQ(s.clicks, 0) << c.name;
    }
    button->interactable = false;
    rig.engine().dialogs().dismiss();
    input.queuePointer(engine::PointerAction::Down, {360, 640});
    rig.frames(1);
    EXPECT_FALSE(button->isPressed()) << "a button that takes no touches never looks pressed";
}

TEST(UiEvents, ToggleFlipsOnAPress) {
    EngineRig rig;
    Screen s;
    buildScreen(rig, s);
    auto& toggle = s.button->addComponent<engine::Toggle>();
    s.button->getComponent<engine::Button>()->removeAllClickActions();
    // With the button gone, a press on this object has just the toggle to go to. The frame is run
    // before the first tap so that the removal has happened by then.
    rig.engine().destroy(*s.button->getComponent<engine::Button>());
    rig.frames(1);
    std::vector<bool> seen;
    toggle.addValueAction([&](bool on) { seen.push_back(on); });
    tapAt(rig, {360, 640});
    tapAt(rig, {360, 640});
    // The toggle starts off: the first tap reports true and the second false, one call for each
    // change.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(ScriptTap, TapsTheElementByNameOrPathThroughTheRealInput) {
    EngineRig rig;
    Screen s;
    buildScreen(rig, s);
    engine::ScriptRunner script;
    std::string error;
    ASSERT_TRUE(script.parse("tap Play\ntap Canvas/Play\ntap Cover\n", error)) << error;
    // At most ten rounds, so a script that gets stuck fails the checks below instead of hanging.
    // The tick comes before the frame, which then handles the input that the tick has queued.
    for (int i = 0; i < 10 && !script.finished() && !script.failed(); ++i) {
        script.tick(rig.engine());
        rig.frames(1);
    }
    // Both taps before the failing line count, one by name and one by path. The cover exists but
    // is hidden, which the script treats like a missing element.
    EXPECT_EQ(s.clicks, 2);
    ASSERT_TRUE(script.failed());
    EXPECT_EQ(script.failure(), "script line 3: tap Cover: no active element with that name");
}

TEST(UiLayout, ARowPlacesItsChildrenBySiblingOrderAndFollowsAReorderAtOnce) {
    EngineRig rig;
    GameObject* row = nullptr;
    GameObject* pages[3] = {};
    rig.loadScene("Row", [&](engine::Scene& scene) {
        auto& canvas = scene.createObject("Canvas");
        canvas.addComponent<engine::Canvas>();
        row = &element(scene, canvas, "Row", {626, 880}, {0, 20});
        row->addComponent<engine::HorizontalLayoutGroup>().spacing = 40;
        // The x of 999 is there to be overruled: the row decides x. It leaves y alone, so 640 plus
        // the row's own 20 gives the 660 expected below.
        for (int i = 0; i < 3; ++i) pages[i] = &element(scene, *row, "Page", {626, 880}, {999, 0});
    });
    auto centreX = [&](GameObject* page) { return engine::UiLayout::screenRect(*page, rig.engine().screen())->center().x; };
    // Centres are 626 + 40 = 666 apart. The three pages and two gaps are 1958 wide; half of that
    // to the left of 360 is -619, and half a page back to the right is -306, which is 360 - 666.
    EXPECT_FLOAT_EQ(centreX(pages[0]), 360 - 666);
    EXPECT_FLOAT_EQ(centreX(pages[1]), 360);
    EXPECT_FLOAT_EQ(centreX(pages[2]), 360 + 666);
    EXPECT_FLOAT_EQ(engine::UiLayout::screenRect(*pages[1], rig.engine().screen())->center().y, 660) << "y is the child's own";

    pages[0]->setAsLastSibling();
    // No frame has run since the reorder, so the places are worked out when asked for and not kept
    // from the last layout.
    EXPECT_FLOAT_EQ(centreX(pages[1]), 360 - 666);
    EXPECT_FLOAT_EQ(centreX(pages[0]), 360 + 666);
    row->transform().setLocalPosition({-666, 20, 0});
    EXPECT_FLOAT_EQ(centreX(pages[0]), 360) << "the row moves its children with it";
    pages[2]->setActive(false);
    row->transform().setLocalPosition({0, 20, 0});
    // Two pages and one gap are 1292 wide, so the centres lie 333 on either side of the middle.
    // Page 1 now comes first among the visible ones.
    EXPECT_FLOAT_EQ(centreX(pages[1]), 360 - 333) << "hidden children take no place";
}

TEST(UiEvents, SwitchingOneToggleOfAGroupOnSwitchesTheOthersOff) {
    EngineRig rig;
    std::vector<engine::Toggle*> dots;
    rig.loadScene("Dots", [&](engine::Scene& scene) {
        auto& canvas = scene.createObject("Canvas");
        canvas.addComponent<engine::Canvas>();
        auto& group = element(scene, canvas, "Group", {200, 40});
        group.addComponent<engine::ToggleGroup>();
        // The toggles are never handed to the group: being children of the object that has it is
        // enough.
        for (int i = 0; i < 3; ++i) dots.push_back(&element(scene, group, "Dot", {40, 40}).addComponent<engine::Toggle>());
    });
    dots[0]->setIsOn(true);
    dots[2]->setIsOn(true);
    EXPECT_FALSE(dots[0]->isOn());
    EXPECT_FALSE(dots[1]->isOn());
    EXPECT_TRUE(dots[2]->isOn());
    // A group may have all its toggles off; nothing forces one to stay on.
    dots[2]->setIsOn(false);
    EXPECT_FALSE(dots[0]->isOn()) << "switching off turns no other on";
}

TEST(UiLayout, ACanvasThatTurnsWithTheScreenKeepsItsSizeOnATurnedScreen) {
    EngineRig rig;
    Screen s;
    buildScreen(rig, s);
    auto* canvas = s.canvas->getComponent<engine::Canvas>();
    canvas->screenMatchMode = engine::ScreenMatchMode::Expand;
    canvas->turnsWithScreen = true;
    rig.screen().setOrientation(engine::ScreenOrientation::LandscapeLeft);
    EXPECT_NEAR(canvas->scaleFactor(rig.engine().screen()), 1.0f, 1e-5f) << "a 1280 x 720 design on the 1280 x 720 screen";
    // The design size is swapped from 720 x 1280 to 1280 x 720 to follow the screen, so both
    // ratios are 1.
    EXPECT_EQ(canvas->referenceFor(rig.engine().screen()), (Vec2{1280, 720}));
    canvas->turnsWithScreen = false;
    // Without the swap, Expand takes the smaller ratio: 720 / 1280 = 0.5625 against 1280 / 720 =
    // 1.78. The larger one would push the top and bottom off the screen.
    EXPECT_NEAR(canvas->scaleFactor(rig.engine().screen()), 0.5625f, 1e-5f) << "the upright design whole: smaller";
}

TEST(UiRaycaster, AMaskedElementTakesNoTouchesOutsideItsMask) {
    EngineRig rig;
    Screen s;
    buildScreen(rig, s);
    // The button (200 x 100 at the centre) seen through a window over its left half.
    auto& window = rig.engine().createObject("Window", s.canvas);
    window.transform().setSize({100, 100});
    window.transform().setAnchoredPosition({-50, 0});
    window.addComponent<engine::RectMask>();
    s.button->setParent(&window);
    // The window's centre is 50 left of the canvas centre, so 50 to the right puts the button back
    // where it was before it became a child.
    s.button->transform().setAnchoredPosition({50, 0});
    // The window covers x 260 to 360 and the button 260 to 460. 300 is in both, 420 in the button
    // alone. The single hit also shows that the window, which has no image, takes no touches
    // itself.
    EXPECT_EQ(engine::UiRaycaster::raycastAll(rig.engine(), {300, 640}).size(), 1u);
    EXPECT_TRUE(engine::UiRaycaster::raycastAll(rig.engine(), {420, 640}).empty()) << "outside the window";
    auto seen = engine::UiLayout::visibleRect(*s.button, rig.engine().screen());
    ASSERT_TRUE(seen);
    // What can be seen is the overlap of button and window, 360 - 260 = 100 wide, while the button
    // itself stays 200 wide.
    EXPECT_FLOAT_EQ(seen->width, 100);
}
