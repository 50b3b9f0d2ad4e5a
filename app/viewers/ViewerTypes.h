#pragma once

namespace engine {
class ComponentTypes;
}

// The viewers' components that a content bundle may hold, with their fields and the
// operations its buttons may call: the 3D viewer's manager, turning controls, zoom and the
// hint that the model turns; the characters and the book-template manager they work for.
void registerViewerTypes(engine::ComponentTypes& types);
