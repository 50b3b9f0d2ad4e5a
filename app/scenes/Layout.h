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

// Small pieces the scene layouts are made of.
namespace Layout {

// A canvas for a 720 x 1280 portrait layout, shown whole on screens of any shape.
engine::GameObject& canvas(engine::Scene& scene, const std::string& name, engine::GameObject* parent = nullptr,
                           int sortingOrder = 0);
// An element filling its parent.
engine::GameObject& fill(engine::Scene& scene, engine::GameObject& parent, const std::string& name, engine::Color color);
engine::GameObject& panel(engine::Scene& scene, engine::GameObject& parent, const std::string& name, engine::Vec2 size,
                          engine::Vec2 at, engine::Color color);
engine::Text& label(engine::Scene& scene, engine::GameObject& parent, const std::string& text, int fontSize = 36);
// A rounded button with a label; the action gets the button.
engine::Button& button(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                       const std::string& caption, engine::Vec2 size, engine::Vec2 at,
                       std::function<void(engine::Button&)> action);

// The back and home buttons of the camera and content screens, at the top of the canvas.
void backAndHomeButtons(engine::Scene& scene, engine::GameObject& canvas);
// The home button alone, at the top right.
void homeButton(engine::Scene& scene, engine::GameObject& canvas);

}  // namespace Layout
