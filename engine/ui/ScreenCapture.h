#pragma once

#include <memory>
#include <vector>

#include "engine/ui/Forward.h"

namespace engine {

// Pictures of the screen as it is drawn: what asks for one gets the next frame drawn in its
// texture (RGBA, rows from the top, a new generation), filled by whatever draws the screen.
// Without a drawing (tests of the engine alone) nothing is ever filled.
class ScreenCapture {
public:
    void request(std::shared_ptr<Texture> into);
    bool pending() const { return !pending_.empty(); }
    // For the drawing: the textures to fill with the frame just drawn, each once.
    std::vector<std::shared_ptr<Texture>> take();

private:
    std::vector<std::weak_ptr<Texture>> pending_;
};

}  // namespace engine
