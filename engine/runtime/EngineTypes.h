#pragma once

#include "engine/core/Forward.h"

namespace engine {

class AssetTypes;
class ComponentTypes;

// The engine's own component types and asset kinds that a content bundle may hold:
// models (".glb"), pictures (".png", ".jpg"), clips (".ogg", ".wav"); cameras, models,
// 2D colliders and audio outputs.
void registerEngineTypes(ComponentTypes& components, AssetTypes& assets);

}  // namespace engine
