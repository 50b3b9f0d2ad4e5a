#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/ModelData.h"

namespace engine {

// Shows the camera's picture on a quad of the world. It owns the capture buffer: made
// once at the capture size, so that its address stays the same for the plane's life;
// the camera writes each frame into it and the tracker reads it there.
class pvVideoPlane : public Component {
public:
    // Makes the buffer and the quad; later calls change nothing.
    void Allocate(int width, int height);
    std::uint8_t* buffer() { return picture_ ? picture_->rgba.data() : nullptr; }
    int width() const { return picture_ ? picture_->width : 0; }
    int height() const { return picture_ ? picture_->height : 0; }
    // The buffer's pixels become the picture drawn.
    void ApplyTexture();
    // How many times the picture was brought up to date.
    std::uint64_t appliedCount() const { return picture_ ? picture_->revision : 0; }

private:
    std::shared_ptr<ModelData::Image> picture_;
};

}  // namespace engine
