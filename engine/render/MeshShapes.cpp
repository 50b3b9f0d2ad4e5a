#include "engine/render/MeshShapes.h"

namespace engine::MeshShapes {

namespace {
// Adds a face spanned by two edges from its centre, its normal along their cross product.
void addFace(MeshData& mesh, glm::vec3 centre, glm::vec3 right, glm::vec3 up) {
    auto base = static_cast<std::uint32_t>(mesh.positions.size());
    glm::vec3 normal = glm::normalize(glm::cross(right, up));
    const glm::vec2 corners[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (auto c : corners) {
        mesh.positions.push_back(centre + right * c.x + up * c.y);
        mesh.normals.push_back(normal);
        // Pictures are stored top row first: v = 0 at the top.
        mesh.uvs.push_back({(c.x + 1) / 2, (1 - c.y) / 2});
    }
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + i);
}
}  // namespace

MeshData cube(float size) {
    MeshData mesh;
    float h = size / 2;
    addFace(mesh, {0, 0, h}, {h, 0, 0}, {0, h, 0});
    addFace(mesh, {0, 0, -h}, {-h, 0, 0}, {0, h, 0});
    addFace(mesh, {h, 0, 0}, {0, 0, -h}, {0, h, 0});
    addFace(mesh, {-h, 0, 0}, {0, 0, h}, {0, h, 0});
    addFace(mesh, {0, h, 0}, {h, 0, 0}, {0, 0, -h});
    addFace(mesh, {0, -h, 0}, {h, 0, 0}, {0, 0, h});
    return mesh;
}

MeshData quad(float width, float height) {
    MeshData mesh;
    addFace(mesh, {0, 0, 0}, {width / 2, 0, 0}, {0, height / 2, 0});
    return mesh;
}

}  // namespace engine::MeshShapes
