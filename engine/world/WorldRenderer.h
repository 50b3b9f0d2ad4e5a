#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Forward.h"
#include "engine/render/GpuTexture.h"
#include "engine/render/Mesh.h"
#include "engine/render/ModelData.h"
#include "engine/render/Renderer3D.h"

namespace engine {

// Draws the 3D world of the loaded scenes into the bound target: every active camera, by
// depth, sees every active mesh renderer. Meshes and pictures go to the GPU once, the
// first time they are drawn, and stay while their data lives. Made and used while a
// GpuContext is current.
class WorldRenderer {
public:
    [[nodiscard]] static std::unique_ptr<WorldRenderer> create(Log& log, std::string& error);

    // False when there is no active camera, so nothing was drawn.
    bool draw(Engine& engine, int width, int height);
    const Renderer3DStats& stats() const { return stats_; }

private:
    WorldRenderer(Log& log, std::unique_ptr<Renderer3D> renderer) : log_(log), renderer_(std::move(renderer)) {}
    const Mesh* meshFor(const std::shared_ptr<const MeshData>& data);
    const GpuTexture* pictureFor(const std::shared_ptr<const ModelData::Image>& image);
    void addSprites(GameObject& object, std::vector<MeshDraw>& draws);

    Log& log_;
    std::unique_ptr<Renderer3D> renderer_;
    std::unique_ptr<Mesh> unitQuad_;  // every sprite, scaled to its picture
    // Keyed by the data they came from; the weak half says when that data is gone.
    std::map<const MeshData*, std::pair<std::weak_ptr<const MeshData>, std::unique_ptr<Mesh>>> meshes_;
    std::map<const ModelData::Image*, std::pair<std::weak_ptr<const ModelData::Image>, std::unique_ptr<GpuTexture>>> pictures_;
    std::map<const ModelData::Image*, std::uint64_t> pictureRevisions_;
    Renderer3DStats stats_;
};

}  // namespace engine
