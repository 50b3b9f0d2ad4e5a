#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/InputLimits.h"
#include "engine/render/Camera3D.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureSampling.h"

namespace engine {

class GpuTexture;
class Mesh;
class YuvTexture;

// One directional light and an ambient term.
struct Lighting {
    glm::vec3 direction{-0.4f, -1.0f, -0.6f};  // the way the light travels
    Color colour{1, 1, 1, 1};
    Color ambient{0.35f, 0.35f, 0.38f, 1};
};

// One mesh to draw: its base colour (times its corners' colours when it has them, and a
// picture, an RGBA one or a video frame's YUV planes, when it has one: an RGBA picture read
// as `sampling` says, where `uvTransform` moves the mesh's picture coordinates), where it
// is, whether light shades it, whether it blends over what lies behind, and for a skinned
// mesh the joints' matrices (each joint's world matrix times its inverse bind matrix).
struct MeshDraw {
    const Mesh* mesh = nullptr;
    Color baseColour{1, 1, 1, 1};
    const GpuTexture* picture = nullptr;
    TextureSampling sampling;
    glm::mat3 uvTransform{1.0f};
    const YuvTexture* video = nullptr;
    glm::mat4 model{1.0f};
    bool lit = true;
    bool blended = false;
    std::vector<glm::mat4> joints;
};

struct Renderer3DStats {
    std::size_t drawCalls = 0;
    std::size_t triangles = 0;
};

// Draws meshes seen by a camera into the bound target: the opaque ones first, in the
// order given, then the blended ones from the farthest to the nearest, without writing
// depth. Made and used while a GpuContext is current.
class Renderer3D {
public:
    // A skinned mesh has at most this many joints: as many as a model's skin may have.
    static constexpr std::size_t kMaxJoints = limits::kModelJoints;

    [[nodiscard]] static std::unique_ptr<Renderer3D> create(std::string& error);
    ~Renderer3D();
    Renderer3D(const Renderer3D&) = delete;
    Renderer3D& operator=(const Renderer3D&) = delete;

    void render(const Camera3D& camera, const std::vector<MeshDraw>& draws, const Lighting& lighting, int targetWidth, int targetHeight);
    const Renderer3DStats& stats() const { return stats_; }

    // Cameras in the order they draw: by depth, equal depths in the order given.
    static std::vector<const Camera3D*> drawingOrder(const std::vector<Camera3D>& cameras);

private:
    struct Uniforms {
        int model, viewProjection, palette, jointCount, picture, planeU, planeV, baseColour, toLight, lightColour, ambient, uvTransform;
    };
    // A program for one kind of draw: skinned or not, lit or not, with its corners' colours
    // or not, and its picture (none, RGBA, YUV, YUV through light).
    struct Variant {
        std::unique_ptr<ShaderProgram> program;
        Uniforms uniforms{};
    };
    struct FrameValues {
        glm::mat4 viewProjection{1.0f};
        Lighting lighting;
    };

    Renderer3D() = default;
    static int variantKey(bool skinned, bool lit, bool coloured, int picture);
    // A sampler object for a way of reading pictures, made once.
    unsigned sampler(const TextureSampling& sampling);
    // Built on first use; null (and the reason, when asked) when the driver refuses it.
    const Variant* variant(int key, std::string* error);
    void drawOne(const MeshDraw& draw);

    std::map<int, Variant> variants_;
    std::vector<std::pair<TextureSampling, unsigned>> samplers_;
    unsigned palette_ = 0;  // the joints' matrices of the skinned mesh being drawn
    FrameValues frame_;
    Renderer3DStats stats_;
};

}  // namespace engine
