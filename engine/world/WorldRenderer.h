#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Forward.h"
#include "engine/core/Ref.h"
#include "engine/render/GpuTexture.h"
#include "engine/render/Mesh.h"
#include "engine/render/ModelData.h"
#include "engine/render/Renderer3D.h"

namespace engine {

class Camera;
class MeshRenderer;
class SpriteRenderer;

// Draws the 3D world of the loaded scenes into the bound target: every active camera, by
// depth, sees every active mesh renderer. Meshes and pictures go to the GPU once, the
// first time they are drawn, and stay while their data lives; a morphing mesh has a copy
// of its own, reshaped when its weights change. Made and used while a GpuContext is
// current.
class WorldRenderer {
public:
    [[nodiscard]] static std::unique_ptr<WorldRenderer> create(Log& log, std::string& error);

    // Gathers what the cameras see on a target of this size (a sprite that asks is told the
    // size it is shown at); false when there is no active camera, so there is nothing to
    // draw. Meshes and pictures that are new or changed go up meanwhile.
    bool gather(Engine& engine, int width, int height);
    // Whether what was gathered can look other than what was drawn last: other cameras or
    // draws, or meshes and pictures sent up since.
    bool changed() const;
    // Draws what was gathered into the bound target of this size.
    void draw(int width, int height);
    const Renderer3DStats& stats() const { return stats_; }

private:
    struct View {
        std::vector<Camera3D> cameras;  // in drawing order
        std::vector<MeshDraw> draws;
    };
    struct Morphed {
        Ref<MeshRenderer> owner;
        std::weak_ptr<const MeshData> data;
        std::unique_ptr<Mesh> mesh;
        std::vector<float> weights;  // the shape it holds
        bool seen = false;
    };
    WorldRenderer(Log& log, std::unique_ptr<Renderer3D> renderer) : log_(log), renderer_(std::move(renderer)) {}
    const Mesh* meshFor(const std::shared_ptr<const MeshData>& data);
    const Mesh* morphedMeshFor(MeshRenderer& renderer);
    const GpuTexture* pictureFor(const std::shared_ptr<const ModelData::Image>& image, bool mipmaps = false);
    void addMeshes(GameObject& object, std::vector<MeshDraw>& draws);
    void addSprites(GameObject& object, const std::vector<Camera*>& cameras, int width, int height, std::vector<MeshDraw>& draws);

    Log& log_;
    std::unique_ptr<Renderer3D> renderer_;
    std::unique_ptr<Mesh> unitQuad_;  // every sprite, scaled to its picture
    // Keyed by the data they came from; the weak half says when that data is gone.
    std::map<const MeshData*, std::pair<std::weak_ptr<const MeshData>, std::unique_ptr<Mesh>>> meshes_;
    std::map<const MeshRenderer*, Morphed> morphed_;
    std::map<const ModelData::Image*, std::pair<std::weak_ptr<const ModelData::Image>, std::unique_ptr<GpuTexture>>> pictures_;
    std::map<const ModelData::Image*, std::uint64_t> pictureRevisions_;
    View gathered_;
    View drawn_;
    bool uploaded_ = false;
    Renderer3DStats stats_;
};

}  // namespace engine
