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

// A model with bones: each part bound whole to one bone, clips that move the bones.
struct Bone {
    std::string name;
    int parent = -1;  // an earlier bone, or none
    glm::vec3 at{0.0f};  // the rest place, from the parent
    glm::vec3 scale{1.0f};  // the scale it starts at (a part hidden until a clip shows it)
};
struct BoundPart {
    Part part;  // placed in the model's space, with every bone at rest
    int bone = 0;
};
struct Track {
    enum class Path { Translation, Rotation, Scale };
    int bone = 0;
    Path path = Path::Rotation;
    std::vector<float> times;
    // Translations are offsets from the bone's rest place; rotations quaternions (xyzw
    // through glm::quat); scales as they are.
    std::vector<glm::vec4> values;
};
struct Clip {
    std::string name;
    std::vector<Track> tracks;
};
struct Rig {
    std::vector<Bone> bones;
    std::vector<BoundPart> parts;
    std::vector<Clip> clips;
};

// A key list's values from rotations in degrees about x, y and z.
std::vector<glm::vec4> turns(const std::vector<glm::vec3>& degrees);
// One skinned mesh (a primitive a part) under a root node of that name, beside the bones.
std::vector<std::uint8_t> writeRiggedGlb(const std::string& rootName, const Rig& rig);
std::size_t triangles(const Rig& rig);

}  // namespace ModelMaker
