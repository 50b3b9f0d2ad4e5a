#pragma once

#include "engine/core/Forward.h"

namespace engine {

class AssetTypes;
class ComponentTypes;

// The engine's own component types and asset kinds that a content bundle may hold:
// models (".glb"), pictures (".png", ".jpg"), clips (".ogg", ".wav"); cameras, models,
// 2D colliders, audio outputs, canvases, images, texts and buttons (whose presses call
// operations of the tree's components).
void registerEngineTypes(ComponentTypes& components, AssetTypes& assets);

}  // namespace engine
