#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// A mesh as it is made or read: corners with their normals and picture coordinates, and
// for a skinned mesh the four joints and weights of each corner; triangles as indices.
struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<glm::u16vec4> joints;
    std::vector<glm::vec4> weights;
    std::vector<std::uint32_t> indices;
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
    std::size_t triangles() const { return indexCount_ / 3; }
    // Draws its triangles with the bound program.
    void draw() const;

private:
    Mesh() = default;
    unsigned vertexArray_ = 0;
    unsigned buffers_[6] = {};
    std::size_t indexCount_ = 0;
    bool skinned_ = false;
};

}  // namespace engine
