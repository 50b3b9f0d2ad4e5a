/*
 * Creates one picture shared by the component and its quad, so pixels written in place need no
 * copying between them.
 */
#include "engine/ar/pvVideoPlane.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshShapes.h"
#include "engine/world/MeshRenderer.h"

namespace engine {

void pvVideoPlane::Allocate(int width, int height) {
    if (picture_ || width <= 0 || height <= 0) return;
    picture_ = std::make_shared<ModelData::Image>();
    picture_->width = width;
    picture_->height = height;
    // Four bytes a pixel, zeroed: 640 x 480 takes 1,228,800 bytes.
    picture_->rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    auto& quad = gameObject().addComponent<MeshRenderer>();
    quad.mesh = std::make_shared<MeshData>(MeshShapes::quad(1, 1));
    quad.picture = picture_;
    quad.lit = false;
}

void pvVideoPlane::ApplyTexture() {
    // The revision counts updates, not pixel changes.
    if (picture_) ++picture_->revision;
}

}  // namespace engine
