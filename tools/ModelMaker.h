#pragma once

// Models for the demo content, made of coloured primitives and written as binary glTF.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/Mesh.h"

namespace ModelMaker {

// Primitives centred on the origin.
engine::MeshData sphere(float radius, int segments = 32, int rings = 16);
// Along y, from -height/2 to height/2; a cone when `top` is 0.
engine::MeshData cylinder(float bottom, float top, float height, int segments = 32);
engine::MeshData box(glm::vec3 size);
// A flat ring in the XZ plane.
engine::MeshData ring(float inner, float outer, int segments = 64);

struct Part {
    std::string name;
    engine::MeshData mesh;
    glm::vec4 colour;
    glm::vec3 at{0.0f};
    glm::quat turn{1, 0, 0, 0};
    glm::vec3 scale{1.0f};
};

// Degrees about x, y and z.
glm::quat turn(float x, float y, float z);

// One node a part under a root node of that name, one material a part.
std::vector<std::uint8_t> writeGlb(const std::string& rootName, const std::vector<Part>& parts);
std::size_t triangles(const std::vector<Part>& parts);

}  // namespace ModelMaker
