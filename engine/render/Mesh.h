#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// A mesh as it is made or read: corners with their normals and picture coordinates, a
// colour each when it has them (which multiplies its material's), for a skinned mesh the
// four joints and weights of each corner; triangles as indices. Its morph targets are
// shapes it blends towards: each moves every corner (and turns its normal) by its own
// offsets, times the target's weight.
struct MeshData {
    struct MorphTarget {
        std::vector<glm::vec3> positions;  // offsets, one a corner
        std::vector<glm::vec3> normals;    // offsets, one a corner, or none
    };
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> colours{};
    std::vector<glm::u16vec4> joints;
    std::vector<glm::vec4> weights;
    std::vector<std::uint32_t> indices;
    std::vector<MorphTarget> targets{};
};

// A mesh on the GPU, drawn by the 3D renderer. Made and used while a GpuContext is current.
class Mesh {
public:
    // Null, with the reason, when the data does not hold together (lists of different
    // lengths, an index past the corners, no triangles).
    [[nodiscard]] static std::unique_ptr<Mesh> upload(const MeshData& data, std::string& error);
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    bool skinned() const { return skinned_; }
    bool coloured() const { return coloured_; }
    std::size_t triangles() const { return indexCount_ / 3; }
    // Replaces the corners' places and normals (a morphed shape), as many as it has.
    void updateCorners(const std::vector<glm::vec3>& positions, const std::vector<glm::vec3>& normals);
    // Draws its triangles with the bound program.
    void draw() const;

private:
    Mesh() = default;
    unsigned vertexArray_ = 0;
    unsigned buffers_[7] = {};
    std::size_t indexCount_ = 0;
    std::size_t corners_ = 0;
    bool skinned_ = false;
    bool coloured_ = false;
};

}  // namespace engine
