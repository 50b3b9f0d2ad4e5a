/*
 * Makes the pieces that the scene builders put together, from a root canvas down to captioned
 * buttons. The basic helpers create one object under a parent, size it and return it or its text,
 * so that the caller can go on to change it. The button helpers build on these, adding a click
 * action that checks its button still exists. The back and home buttons share one navigation
 * component per canvas, made by whichever of them needs it first.
 */
#include "app/scenes/Layout.h"

#include <algorithm>

#include "app/core/UIBtn_Controll.h"

namespace Layout {

engine::GameObject& canvas(engine::Scene& scene, const std::string& name, engine::GameObject* parent, int sortingOrder) {
    auto& root = scene.createObject(name, parent);
    auto& c = root.addComponent<engine::Canvas>();
    // The units of every size and position given under this canvas: a panel 720 wide spans the
    // design's full width.
    c.referenceResolution = {720, 1280};
    // The whole design inside the screen, whatever its shape: 4:3 and 19.5:9 alike show every
    // part of it, with room to spare along one side.
    c.screenMatchMode = engine::ScreenMatchMode::Expand;
    c.turnsWithScreen = true;
    c.sortingOrder = sortingOrder;
    return root;
}

// With the anchors on the parent's opposite corners, the size is what is added to the parent's
// own, so zero covers it exactly and follows it when it changes.
engine::GameObject& fill(engine::Scene& scene, engine::GameObject& parent, const std::string& name, engine::Color color) {
    auto& o = scene.createObject(name, &parent);
    o.transform().setAnchors({0, 0}, {1, 1});
    o.transform().setSize({0, 0});
    o.addComponent<engine::Image>().color = color;
    return o;
}

// The position is an offset from the object's anchor, so a later call to anchor() changes what it
// is measured from, not its numbers.
engine::GameObject& panel(engine::Scene& scene, engine::GameObject& parent, const std::string& name, engine::Vec2 size, engine::Vec2 at,
                          engine::Color color) {
    auto& o = scene.createObject(name, &parent);
    o.transform().setSize(size);
    o.transform().setAnchoredPosition(at);
    o.addComponent<engine::Image>().color = color;
    return o;
}

engine::Text& label(engine::Scene& scene, engine::GameObject& parent, const std::string& text, int fontSize) {
    auto& o = scene.createObject("Label", &parent);
    o.transform().setAnchors({0, 0}, {1, 1});
    o.transform().setSize({0, 0});
    auto& t = o.addComponent<engine::Text>();
    t.text = text;
    t.fontSize = fontSize;
    return t;
}

// Unlike a label, this text has a box of its own and does not stretch with its parent.
engine::Text& text(engine::Scene& scene, engine::GameObject& parent, const std::string& name, const std::string& words, int size,
                   engine::Vec2 at, engine::Vec2 box, engine::Color colour) {
    auto& o = scene.createObject(name, &parent);
    o.transform().setSize(box);
    o.transform().setAnchoredPosition(at);
    auto& t = o.addComponent<engine::Text>();
    t.text = words;
    t.fontSize = size;
    t.color = colour;
    return t;
}

engine::Button& button(engine::Scene& scene, engine::GameObject& parent, const std::string& name, const std::string& caption,
                       engine::Vec2 size, engine::Vec2 at, std::function<void(engine::Button&)> action) {
    auto& o = panel(scene, parent, name, size, at, {0.98f, 0.76f, 0.25f, 1});
    o.getComponent<engine::Image>()->sprite = "button";
    label(scene, o, caption);
    auto& b = o.addComponent<engine::Button>();
    // The action holds a Ref, not the bare reference, so that it can tell when the button is gone;
    // an empty action is also allowed and does nothing.
    engine::Ref<engine::Button> self(&b);
    b.addClickAction([self, action] {
        if (self && action) action(*self);
    });
    return b;
}

engine::Button& iconButton(engine::Scene& scene, engine::GameObject& parent, const std::string& name, const std::string& sprite,
                           const std::string& words, engine::Vec2 size, engine::Vec2 at, std::function<void(engine::Button&)> action) {
    auto& o = panel(scene, parent, name, size, at, engine::Color::white());
    o.getComponent<engine::Image>()->sprite = sprite;
    // Empty words leave out the caption and its pill altogether.
    if (!words.empty()) caption(scene, o, words);
    auto& b = o.addComponent<engine::Button>();
    engine::Ref<engine::Button> self(&b);
    b.addClickAction([self, action] {
        if (self && action) action(*self);
    });
    return b;
}

engine::Text& caption(engine::Scene& scene, engine::GameObject& element, const std::string& text) {
    auto& o = scene.createObject("Caption", &element);
    o.transform().setAnchors({0.5f, 0}, {0.5f, 0});
    o.transform().setPivot({0.5f, 1});
    o.transform().setAnchoredPosition({0, -4});
    // At least 120 wide, so short buttons still have room for words: a 112 button gets 120, a 240
    // one gets 240. The width is read once, so size the element before captioning it.
    o.transform().setSize({std::max(element.transform().size().x, 120.0f), 32});
    // On a light pill, so that it reads over a dark picture as well as on the shelf.
    auto& pill = o.addComponent<engine::Image>();
    pill.sprite = "button";
    pill.color = {1, 1, 1, 0.82f};
    // A tap on the pill is not caught here, though it hangs below the button.
    pill.raycastTarget = false;
    auto& t = o.addComponent<engine::Text>();
    t.text = text;
    t.fontSize = 22;
    t.color = {0.2f, 0.2f, 0.3f, 1};
    return t;
}

// Each call adds another OrientationLayout, so call it once per element.
void place(engine::GameObject& element, OrientationLayout::Placement portrait, OrientationLayout::Placement landscape) {
    auto& layout = element.addComponent<OrientationLayout>();
    layout.portrait = portrait;
    layout.landscape = landscape;
    // In place before the first frame is drawn.
    layout.apply();
}

// Both anchors on one point keep the size absolute. {0, 1} is the parent's top left corner, {1, 1}
// its top right.
void anchor(engine::GameObject& element, engine::Vec2 at) { element.transform().setAnchors(at, at); }

namespace {
// Reuses the canvas's component: backAndHomeButtons asks for it, then homeButton asks again and
// must get the same one.
UIBtn_Controll& navigation(engine::GameObject& canvas) {
    if (auto* existing = canvas.getComponent<UIBtn_Controll>()) return *existing;
    return canvas.addComponent<UIBtn_Controll>();
}
}  // namespace

// The screen's way back and way home, in its top corners.
void backAndHomeButtons(engine::Scene& scene, engine::GameObject& canvas) {
    engine::Ref<UIBtn_Controll> self(&navigation(canvas));
    auto& back = iconButton(scene, canvas, "BackBtn", "btn_back", "뒤로", {112, 112}, {86, -80}, [self](engine::Button& b) {
        if (self) self->BackBtnClickFn(b);
    });
    // Now {86, -80} counts from the top left corner: 86 to the right and 80 down.
    anchor(back.gameObject(), {0, 1});
    homeButton(scene, canvas);
}

void homeButton(engine::Scene& scene, engine::GameObject& canvas) {
    engine::Ref<UIBtn_Controll> self(&navigation(canvas));
    auto& home = iconButton(scene, canvas, "HomeBtn", "btn_home", "처음으로", {112, 112}, {-86, -80}, [self](engine::Button& b) {
        if (self) self->HomeBtnClickFn(b);
    });
    // The mirror image of the back button: 86 in from the right edge, at the same height.
    anchor(home.gameObject(), {1, 1});
}

}  // namespace Layout
