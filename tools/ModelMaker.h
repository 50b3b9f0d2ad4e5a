#pragma once

// Models for the demo content and for the tests, made of coloured primitives and written as
// glTF, binary or text, with what publishers' models carry: pictures (repeated or held at
// their edges), morph targets, corner colours, meshes without normals, primitives of lines,
// animations with or without names, several skins, Draco compression.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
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

// A part: its mesh (written without normals when it has none, with its corners' colours and
// its morph targets when it has them), its material's colour and picture (a PNG file's
// bytes, repeated over picture coordinates beyond 0 to 1 unless held at its edges), and
// where it is; its material unlit (its colours as they are) when asked. A part of lines is
// written as the edges of its triangles.
struct Part {
    std::string name;
    engine::MeshData mesh;
    glm::vec4 colour;
    glm::vec3 at{0.0f};
    glm::quat turn{1, 0, 0, 0};
    glm::vec3 scale{1.0f};
    std::vector<std::uint8_t> picture{};
    bool clampPicture = false;
    bool lines = false;
    bool unlit = false;
};

// Degrees about x, y and z.
glm::quat turn(float x, float y, float z);

// One node a part under a root node of that name, one material a part.
std::vector<std::uint8_t> writeGlb(const std::string& rootName, const std::vector<Part>& parts);
std::size_t triangles(const std::vector<Part>& parts);

// A model with bones: each part bound whole to one bone, clips that move the bones.
struct Bone {
    std::string name;
    int parent = -1;        // an earlier bone, or none
    glm::vec3 at{0.0f};     // the rest place, from the parent
    glm::vec3 scale{1.0f};  // the scale it starts at (a part hidden until a clip shows it)
};
struct BoundPart {
    Part part;  // placed in the model's space, with every bone at rest
    int bone = 0;
};
struct Track {
    enum class Path { Translation, Rotation, Scale, Weights };
    int bone = 0;  // in a model of parts, the part
    Path path = Path::Rotation;
    std::vector<float> times;
    // Translations are offsets from the bone's rest place; rotations quaternions (xyzw
    // through glm::quat); scales as they are; morph weights one a target (x, y ...).
    std::vector<glm::vec4> values;
};
// A clip with an empty name is written without one.
struct Clip {
    std::string name;
    std::vector<Track> tracks;
};

// Parts under a root node, and clips that move the parts (or set their morph weights).
struct Model {
    std::string rootName;
    std::vector<Part> parts;
    std::vector<Clip> clips;
};
// How a model is written: binary with its pictures inside, or text that names its buffer
// and pictures as files beside it; its triangles compressed with Draco or not.
struct Written {
    std::vector<std::uint8_t> model;                          // the .glb or .gltf file
    std::map<std::string, std::vector<std::uint8_t>> beside;  // a text model's other files, by name
};
Written writeModel(const Model& model, bool binary = true, bool draco = false, const std::string& stem = "model");
struct Rig {
    std::vector<Bone> bones;
    std::vector<BoundPart> parts;
    std::vector<Clip> clips;
};

// A key list's values from rotations in degrees about x, y and z.
std::vector<glm::vec4> turns(const std::vector<glm::vec3>& degrees);
// One skinned mesh (a primitive a part) under a root node of that name, beside the bones.
std::vector<std::uint8_t> writeRiggedGlb(const std::string& rootName, const Rig& rig);
// Several rigs in one file, each with its own skin and mesh, side by side under the root.
std::vector<std::uint8_t> writeRiggedGlb(const std::string& rootName, const std::vector<Rig>& rigs);
std::size_t triangles(const Rig& rig);

}  // namespace ModelMaker
