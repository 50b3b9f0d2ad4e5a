#pragma once

namespace engine {
class ComponentTypes;
}

// Every app component type that a content bundle may name, each folder registering its
// own (the engine's are registered by the engine).
void registerAppTypes(engine::ComponentTypes& types);
