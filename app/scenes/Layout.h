#pragma once

#include <functional>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include "app/ui/OrientationLayout.h"

// Small pieces the scene layouts are made of.
namespace Layout {

// The smallest side of anything a child taps, in layout units (48 dp on a 720-wide screen).
constexpr float kFingerSize = 96;

// A canvas for a 720 x 1280 upright layout, turned to 1280 x 720 on a wide screen, so that
// it keeps its size there; its parts are anchored so that both shapes show them whole.
// The design is whole on screens of any other shape too.
engine::GameObject& canvas(engine::Scene& scene, const std::string& name, engine::GameObject* parent = nullptr, int sortingOrder = 0);
// An element filling its parent.
engine::GameObject& fill(engine::Scene& scene, engine::GameObject& parent, const std::string& name, engine::Color color);
engine::GameObject& panel(engine::Scene& scene, engine::GameObject& parent, const std::string& name, engine::Vec2 size, engine::Vec2 at,
                          engine::Color color);
engine::Text& label(engine::Scene& scene, engine::GameObject& parent, const std::string& text, int fontSize = 36);
// A line of text in its own box at a place of its parent.
engine::Text& text(engine::Scene& scene, engine::GameObject& parent, const std::string& name, const std::string& words, int size,
                   engine::Vec2 at, engine::Vec2 box, engine::Color colour = engine::Color::black());
// A rounded button with a label; the action gets the button.
engine::Button& button(engine::Scene& scene, engine::GameObject& parent, const std::string& name, const std::string& caption,
                       engine::Vec2 size, engine::Vec2 at, std::function<void(engine::Button&)> action);
// A button that is a picture (one of the app's button pictures): a sign a child knows
// without reading, with its word small beneath when `caption` is not empty.
engine::Button& iconButton(engine::Scene& scene, engine::GameObject& parent, const std::string& name, const std::string& sprite,
                           const std::string& caption, engine::Vec2 size, engine::Vec2 at, std::function<void(engine::Button&)> action);
// A small word just beneath an element, outside it: it takes no taps.
engine::Text& caption(engine::Scene& scene, engine::GameObject& element, const std::string& text);

// Where an element goes on an upright screen and on a wide one.
void place(engine::GameObject& element, OrientationLayout::Placement portrait, OrientationLayout::Placement landscape);
// The element's anchor point in its parent, at once: (0, 1) is the top left corner.
void anchor(engine::GameObject& element, engine::Vec2 at);

// The back and home buttons of the camera and content screens, at the top of the canvas.
void backAndHomeButtons(engine::Scene& scene, engine::GameObject& canvas);
// The home button alone, at the top right.
void homeButton(engine::Scene& scene, engine::GameObject& canvas);

}  // namespace Layout
