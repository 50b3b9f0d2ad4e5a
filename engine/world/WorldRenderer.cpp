/*
 * Turns the active objects into a list of cameras and a list of draws, compares it with the one
 * last drawn, and renders it. A frame runs gather(), then changed() if the caller wants to skip an
 * identical picture, then draw(), which swaps the two lists. GPU copies are cached by the address
 * of their source data, with a weak reference beside it to tell when that data has died. An upload
 * sets a shared flag that lasts until the next draw, since a copy changed in place keeps its
 * pointer.
 */
#include "engine/world/WorldRenderer.h"

#include <algorithm>
#include <optional>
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

// Meshes and pictures are compared by pointer, so new corners or pixels in the same copy look
// equal here; uploaded_ covers those.
bool sameDraw(const MeshDraw& a, const MeshDraw& b) {
    return a.mesh == b.mesh && a.baseColour == b.baseColour && a.picture == b.picture && a.sampling == b.sampling &&
           a.uvTransform == b.uvTransform && a.video == b.video && a.model == b.model && a.lit == b.lit &&
           a.blended == b.blended && a.joints == b.joints;
}

template <class T, class Same>
bool sameList(const std::vector<T>& a, const std::vector<T>& b, Same same) {
    // The four-iterator form also compares lengths, so a longer list is never equal to its own
    // beginning.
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
    // A dead mesh's address can be used again by a new one, so finding the key is not enough: the
    // weak reference must be alive too. A failed upload leaves a null mesh, and the next call
    // tries again.
    auto& entry = meshes_[data.get()];
    if (entry.first.expired() || !entry.second) {
        std::string error;
        entry = {data, Mesh::upload(*data, error)};
        uploaded_ = true;
        if (!entry.second) log_.error("a mesh cannot be drawn: " + error);
    }
    return entry.second.get();
}

const Mesh* WorldRenderer::morphedMeshFor(MeshRenderer& renderer) {
    const MeshData& data = *renderer.mesh;
    // No weights at all also counts as still. A still renderer shares the common mesh and is not
    // marked seen, so gather() drops the copy it had and the next movement uploads one anew.
    bool still = std::all_of(renderer.morphWeights.begin(), renderer.morphWeights.end(), [](float w) { return w == 0; });
    if (data.targets.empty() || still) return meshFor(renderer.mesh);
    Morphed& entry = morphed_[&renderer];
    entry.seen = true;
    // The key is a bare address, so the owner and its data are checked before the copy is trusted
    // to be this renderer's.
    bool fresh = entry.owner.get() != &renderer || entry.data.lock() != renderer.mesh || !entry.mesh;
    if (fresh) {
        std::string error;
        // This replaces the whole entry, so `seen` has to be set again or gather() would erase the
        // copy just made.
        entry = {Ref<MeshRenderer>(&renderer), renderer.mesh, Mesh::upload(data, error), {}, true};
        if (!entry.mesh) log_.error("a mesh cannot be drawn: " + error);
    }
    if (entry.mesh && (fresh || entry.weights != renderer.morphWeights)) {
        // Every corner moved (and its normal turned) by each target's offsets times its weight.
        std::vector<glm::vec3> positions = data.positions, normals = data.normals;
        // Offsets are added to fresh copies of the resting shape, so they do not pile up: an
        // offset of 2 moves a corner by 1 at weight 0.5, and by 0.5 when the weight falls to 0.25.
        // Surplus weights, targets or offsets are ignored.
        for (std::size_t t = 0; t < data.targets.size() && t < renderer.morphWeights.size(); ++t) {
            float w = renderer.morphWeights[t];
            const auto& target = data.targets[t];
            if (w == 0) continue;
            for (std::size_t i = 0; i < positions.size() && i < target.positions.size(); ++i) positions[i] += target.positions[i] * w;
            for (std::size_t i = 0; i < normals.size() && i < target.normals.size(); ++i) normals[i] += target.normals[i] * w;
        }
        // Offsets can cancel a normal out, and normalizing zero length would give NaN.
        for (auto& n : normals) n = glm::length(n) > 0 ? glm::normalize(n) : glm::vec3(0, 0, 1);
        entry.mesh->updateCorners(positions, normals);
        entry.weights = renderer.morphWeights;
        uploaded_ = true;
    }
    return entry.mesh.get();
}

const GpuTexture* WorldRenderer::pictureFor(const std::shared_ptr<const ModelData::Image>& image, bool mipmaps) {
    if (!image || image->rgba.empty()) return nullptr;
    auto& entry = pictures_[image.get()];
    std::uint64_t& drawnRevision = pictureRevisions_[image.get()];
    // A new picture gets a new texture; a living one is refilled in place only when its revision
    // differs from the one last sent, so changed pixels need a changed revision to show.
    if (entry.first.expired() || !entry.second) {
        entry = {image, std::make_unique<GpuTexture>(image->width, image->height, image->rgba)};
        uploaded_ = true;
    } else if (drawnRevision != image->revision) {
        entry.second->update(image->rgba);
        uploaded_ = true;
    }
    drawnRevision = image->revision;
    // Users of one picture share its texture, and the first that needs mipmaps adds them.
    if (mipmaps && !entry.second->hasMipmaps()) {
        entry.second->generateMipmaps();
        uploaded_ = true;
    }
    return entry.second.get();
}

void WorldRenderer::addMeshes(GameObject& object, std::vector<MeshDraw>& draws) {
    for (MeshRenderer* renderer : object.getComponents<MeshRenderer>()) {
        if (!renderer->isActiveAndEnabled() || !renderer->mesh) continue;
        MeshDraw draw;
        draw.mesh = morphedMeshFor(*renderer);
        draw.baseColour = renderer->colour;
        draw.picture = pictureFor(renderer->picture, renderer->sampling.usesMipmaps());
        draw.sampling = renderer->sampling;
        draw.uvTransform = renderer->uvTransform;
        draw.model = localToWorld(object);
        draw.lit = renderer->lit;
        draw.blended = renderer->blended;
        draw.joints = renderer->jointMatrices();
        // The mesh is null when its upload failed; a missing picture does not stop the draw.
        if (draw.mesh) draws.push_back(std::move(draw));
    }
}

namespace {
// The size in pixels of a rectangle of the world (centred on its place, in its XY plane) as
// the camera shows it on a target of that size; nothing when it lies behind the camera.
std::optional<Vec2> shownSize(const Camera& camera, const glm::mat4& place, int width, int height) {
    Camera3D view = camera.view();
    float w = camera.viewport.width * static_cast<float>(width), h = camera.viewport.height * static_cast<float>(height);
    // An empty viewport shows nothing, and its height would be divided by below.
    if (w <= 0 || h <= 0) return std::nullopt;
    glm::mat4 toClip = view.projectionMatrix(w / h) * view.view * place;
    glm::vec2 low(1e30f), high(-1e30f);
    for (glm::vec2 corner : {glm::vec2(-0.5f, -0.5f), glm::vec2(0.5f, -0.5f), glm::vec2(-0.5f, 0.5f), glm::vec2(0.5f, 0.5f)}) {
        glm::vec4 clip = toClip * glm::vec4(corner, 0, 1);
        // One corner at or behind the camera's plane gives up the whole rectangle, as dividing by
        // such a w would give a meaningless place.
        if (clip.w <= 1e-6f) return std::nullopt;
        // From -1..1 to pixels: x = 0.5 in a viewport 800 wide gives (0.5 + 1) * 0.5 * 800 = 600.
        glm::vec2 pixel = (glm::vec2(clip) / clip.w + 1.0f) * 0.5f * glm::vec2(w, h);
        low = glm::min(low, pixel);
        high = glm::max(high, pixel);
    }
    // This is the upright box around the corners, not cut to the viewport, so a turned rectangle
    // measures larger than its sides.
    return Vec2{high.x - low.x, high.y - low.y};
}
}  // namespace

void WorldRenderer::addSprites(GameObject& object, const std::vector<Camera*>& cameras, int width, int height,
                               std::vector<MeshDraw>& draws) {
    for (SpriteRenderer* sprite : object.getComponents<SpriteRenderer>()) {
        if (!sprite->isActiveAndEnabled() || sprite->pixelsPerUnit <= 0) continue;
        // An explicit size counts only when both sides are positive; otherwise the picture
        // decides, 200 x 100 pixels at 100 per unit being 2 x 1. Without either it is zero, and no
        // screen size is reported.
        auto worldSize = [&] {
            if (sprite->size.x > 0 && sprite->size.y > 0) return glm::vec2(sprite->size.x, sprite->size.y);
            if (!sprite->sprite) return glm::vec2(0);
            return glm::vec2(static_cast<float>(sprite->sprite->width), static_cast<float>(sprite->sprite->height)) / sprite->pixelsPerUnit;
        };
        glm::mat4 place = glm::scale(localToWorld(object), glm::vec3(worldSize(), 1));
        // One picture serves all cameras, so the largest area shown is the one reported.
        if (sprite->onScreenSize) {
            Vec2 largest{0, 0};
            for (const Camera* camera : cameras)
                if (auto shown = shownSize(*camera, place, width, height); shown && shown->x * shown->y > largest.x * largest.y)
                    largest = *shown;
            if (largest.x > 0 && largest.y > 0) sprite->onScreenSize(largest);
        }
        // Checked after the callback, which may have supplied or replaced the picture; the size is
        // worked out again below for the same reason.
        if (!sprite->sprite || sprite->sprite->rgba.empty()) continue;
        MeshDraw draw;
        draw.mesh = unitQuad_.get();
        draw.picture = pictureFor(sprite->sprite);
        draw.baseColour = sprite->color;
        draw.model = glm::scale(localToWorld(object), glm::vec3(worldSize(), 1));
        draw.lit = false;
        draw.blended = true;
        draws.push_back(std::move(draw));
    }
}

bool WorldRenderer::gather(Engine& engine, int width, int height) {
    std::vector<Camera*> cameras;
    std::vector<GameObject*> objects;
    // Cameras are all collected before any sprite is added, because a sprite's screen size depends
    // on every one of them.
    engine.forEachActiveObject([&](GameObject& object) {
        for (Camera* camera : object.getComponents<Camera>())
            if (camera->isActiveAndEnabled()) cameras.push_back(camera);
        objects.push_back(&object);
        return false;
    });
    std::vector<MeshDraw>& draws = gathered_.draws;
    draws.clear();
    for (auto& entry : morphed_) entry.second.seen = false;
    for (GameObject* object : objects) {
        addMeshes(*object, draws);
        addSprites(*object, cameras, width, height, draws);
    }
    // A morphing renderer that was not drawn (gone, or out of the scene) lets its copy go.
    std::erase_if(morphed_, [](const auto& entry) { return !entry.second.seen || !entry.second.owner; });
    // Stable, so cameras of equal depth keep the order they were found in.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    gathered_.cameras.clear();
    for (const Camera* camera : cameras) gathered_.cameras.push_back(camera->view());
    forgetUnused(meshes_);
    forgetUnused(pictures_);
    // Runs after pictures_ is pruned, so that revisions go with their textures.
    std::erase_if(pictureRevisions_, [&](const auto& entry) { return !pictures_.contains(entry.first); });
    return !cameras.empty();
}

bool WorldRenderer::changed() const {
    // The flag survives repeated gathers until a draw, so an upload from a gather that was not
    // drawn still counts.
    return uploaded_ || !sameList(gathered_.cameras, drawn_.cameras, sameCamera) ||
           !sameList(gathered_.draws, drawn_.draws, sameDraw);
}

void WorldRenderer::draw(int width, int height) {
    stats_ = {};
    for (const Camera3D& camera : gathered_.cameras) {
        // Every camera renders the full draw list, so the totals count a mesh once per camera that
        // draws it.
        renderer_->render(camera, gathered_.draws, {}, width, height);
        stats_.drawCalls += renderer_->stats().drawCalls;
        stats_.triangles += renderer_->stats().triangles;
    }
    // Afterwards gathered_ holds the older view, so gather() must run again before the next
    // changed() or draw().
    std::swap(drawn_, gathered_);
    uploaded_ = false;
}

}  // namespace engine
