#include "engine/world/WorldRenderer.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/world/Camera.h"
#include "engine/render/MeshShapes.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/SpriteRenderer.h"
#include "engine/world/WorldMatrix.h"

namespace engine {

namespace {
bool sameRect(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool sameCamera(const Camera3D& a, const Camera3D& b) {
    return a.projection == b.projection && a.fieldOfView == b.fieldOfView && a.orthographicSize == b.orthographicSize &&
           a.nearPlane == b.nearPlane && a.farPlane == b.farPlane && sameRect(a.viewport, b.viewport) &&
           a.clearColour == b.clearColour && a.clearDepth == b.clearDepth && a.depth == b.depth && a.view == b.view;
}

bool sameDraw(const MeshDraw& a, const MeshDraw& b) {
    return a.mesh == b.mesh && a.baseColour == b.baseColour && a.picture == b.picture && a.video == b.video &&
           a.model == b.model && a.lit == b.lit && a.blended == b.blended && a.joints == b.joints;
}

template <class T, class Same>
bool sameList(const std::vector<T>& a, const std::vector<T>& b, Same same) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

// Drops cached GPU copies whose data nobody holds any more.
template <class Cache>
void forgetUnused(Cache& cache) {
    std::erase_if(cache, [](const auto& entry) { return entry.second.first.expired(); });
}
}  // namespace

std::unique_ptr<WorldRenderer> WorldRenderer::create(Log& log, std::string& error) {
    auto renderer = Renderer3D::create(error);
    if (!renderer) return nullptr;
    auto world = std::unique_ptr<WorldRenderer>(new WorldRenderer(log, std::move(renderer)));
    world->unitQuad_ = Mesh::upload(MeshShapes::quad(1, 1), error);
    if (!world->unitQuad_) return nullptr;
    return world;
}

const Mesh* WorldRenderer::meshFor(const std::shared_ptr<const MeshData>& data) {
    auto& entry = meshes_[data.get()];
    if (entry.first.expired() || !entry.second) {
        std::string error;
        entry = {data, Mesh::upload(*data, error)};
        uploaded_ = true;
        if (!entry.second) log_.error("a mesh cannot be drawn: " + error);
    }
    return entry.second.get();
}

const GpuTexture* WorldRenderer::pictureFor(const std::shared_ptr<const ModelData::Image>& image) {
    if (!image || image->rgba.empty()) return nullptr;
    auto& entry = pictures_[image.get()];
    std::uint64_t& drawnRevision = pictureRevisions_[image.get()];
    if (entry.first.expired() || !entry.second) {
        entry = {image, std::make_unique<GpuTexture>(image->width, image->height, image->rgba)};
        uploaded_ = true;
    } else if (drawnRevision != image->revision) {
        entry.second->update(image->rgba);
        uploaded_ = true;
    }
    drawnRevision = image->revision;
    return entry.second.get();
}

void WorldRenderer::addSprites(GameObject& object, std::vector<MeshDraw>& draws) {
    for (SpriteRenderer* sprite : object.getComponents<SpriteRenderer>()) {
        if (!sprite->isActiveAndEnabled() || !sprite->sprite || sprite->sprite->rgba.empty() || sprite->pixelsPerUnit <= 0)
            continue;
        MeshDraw draw;
        draw.mesh = unitQuad_.get();
        draw.picture = pictureFor(sprite->sprite);
        draw.baseColour = sprite->color;
        float width = static_cast<float>(sprite->sprite->width) / sprite->pixelsPerUnit;
        float height = static_cast<float>(sprite->sprite->height) / sprite->pixelsPerUnit;
        draw.model = glm::scale(localToWorld(object), glm::vec3(width, height, 1));
        draw.lit = false;
        draw.blended = true;
        draws.push_back(std::move(draw));
    }
}

bool WorldRenderer::gather(Engine& engine) {
    std::vector<Camera*> cameras;
    gathered_.draws.clear();
    std::vector<MeshDraw>& draws = gathered_.draws;
    engine.forEachActiveObject([&](GameObject& object) {
        for (Camera* camera : object.getComponents<Camera>())
            if (camera->isActiveAndEnabled()) cameras.push_back(camera);
        for (MeshRenderer* renderer : object.getComponents<MeshRenderer>()) {
            if (!renderer->isActiveAndEnabled() || !renderer->mesh) continue;
            MeshDraw draw;
            draw.mesh = meshFor(renderer->mesh);
            draw.baseColour = renderer->colour;
            draw.picture = pictureFor(renderer->picture);
            draw.model = localToWorld(object);
            draw.lit = renderer->lit;
            draw.blended = renderer->blended;
            draw.joints = renderer->jointMatrices();
            if (draw.mesh) draws.push_back(std::move(draw));
        }
        addSprites(object, draws);
        return false;
    });
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    gathered_.cameras.clear();
    for (const Camera* camera : cameras) gathered_.cameras.push_back(camera->view());
    forgetUnused(meshes_);
    forgetUnused(pictures_);
    std::erase_if(pictureRevisions_, [&](const auto& entry) { return !pictures_.contains(entry.first); });
    return !cameras.empty();
}

bool WorldRenderer::changed() const {
    return uploaded_ || !sameList(gathered_.cameras, drawn_.cameras, sameCamera) ||
           !sameList(gathered_.draws, drawn_.draws, sameDraw);
}

void WorldRenderer::draw(int width, int height) {
    stats_ = {};
    for (const Camera3D& camera : gathered_.cameras) {
        renderer_->render(camera, gathered_.draws, {}, width, height);
        stats_.drawCalls += renderer_->stats().drawCalls;
        stats_.triangles += renderer_->stats().triangles;
    }
    std::swap(drawn_, gathered_);
    uploaded_ = false;
}

}  // namespace engine
