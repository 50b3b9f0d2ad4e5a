#pragma once

namespace engine {
class ComponentTypes;
}

// The sound components that a content bundle may hold: a clip list its characters play from.
void registerAudioTypes(engine::ComponentTypes& types);
