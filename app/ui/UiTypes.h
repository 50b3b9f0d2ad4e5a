#pragma once

namespace engine {
class ComponentTypes;
}

// The layout adapters that a content bundle may hold: a place for each shape of the screen.
void registerUiTypes(engine::ComponentTypes& types);
