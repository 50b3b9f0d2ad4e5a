#include "app/scenes/Layout.h"

#include "app/core/UIBtn_Controll.h"

namespace Layout {

engine::GameObject& canvas(engine::Scene& scene, const std::string& name, engine::GameObject* parent, int sortingOrder) {
    auto& root = scene.createObject(name, parent);
    auto& c = root.addComponent<engine::Canvas>();
    c.referenceResolution = {720, 1280};
    // The whole design inside the screen, whatever its shape: 4:3 and 19.5:9 alike show every
    // part of it, with room to spare along one side.
    c.screenMatchMode = engine::ScreenMatchMode::Expand;
    c.sortingOrder = sortingOrder;
    return root;
}

engine::GameObject& fill(engine::Scene& scene, engine::GameObject& parent, const std::string& name, engine::Color color) {
    auto& o = scene.createObject(name, &parent);
    o.transform().setAnchors({0, 0}, {1, 1});
    o.transform().setSize({0, 0});
    o.addComponent<engine::Image>().color = color;
    return o;
}

engine::GameObject& panel(engine::Scene& scene, engine::GameObject& parent, const std::string& name, engine::Vec2 size,
                          engine::Vec2 at, engine::Color color) {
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

engine::Button& button(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                       const std::string& caption, engine::Vec2 size, engine::Vec2 at,
                       std::function<void(engine::Button&)> action) {
    auto& o = panel(scene, parent, name, size, at, {0.98f, 0.76f, 0.25f, 1});
    o.getComponent<engine::Image>()->sprite = "button";
    label(scene, o, caption);
    auto& b = o.addComponent<engine::Button>();
    engine::Ref<engine::Button> self(&b);
    b.addClickAction([self, action] {
        if (self && action) action(*self);
    });
    return b;
}

namespace {
UIBtn_Controll& navigation(engine::GameObject& canvas) {
    if (auto* existing = canvas.getComponent<UIBtn_Controll>()) return *existing;
    return canvas.addComponent<UIBtn_Controll>();
}
}  // namespace

void backAndHomeButtons(engine::Scene& scene, engine::GameObject& canvas) {
    engine::Ref<UIBtn_Controll> self(&navigation(canvas));
    button(scene, canvas, "BackBtn", "뒤로", {160, 90}, {-260, 560}, [self](engine::Button& b) {
        if (self) self->BackBtnClickFn(b);
    });
    homeButton(scene, canvas);
}

void homeButton(engine::Scene& scene, engine::GameObject& canvas) {
    engine::Ref<UIBtn_Controll> self(&navigation(canvas));
    button(scene, canvas, "HomeBtn", "처음으로", {200, 90}, {240, 560}, [self](engine::Button& b) {
        if (self) self->HomeBtnClickFn(b);
    });
}

}  // namespace Layout
