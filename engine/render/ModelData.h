#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Color.h"
#include "engine/render/Mesh.h"

namespace engine {

// A glTF 2.0 model (.glb or .gltf) as plain data: nodes with their place in the tree and
// their transform, meshes of primitives with a material each, materials' base colour and
// picture, skins and animations. Reading checks every index and byte range against what
// the file holds: a model that cannot be read gives the reason, never a crash.
struct ModelData {
    struct Image {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;
        // Bumped by whoever changes the pixels in place (a camera picture), so that a
        // drawn copy is brought up to date.
        std::uint64_t revision = 0;
    };
    struct Material {
        std::string name;
        Color baseColour{1, 1, 1, 1};
        int image = -1;  // index into images, or none
        bool blended = false;
    };
    struct Primitive {
        MeshData mesh;
        int material = -1;
    };
    struct Mesh {
        std::string name;
        std::vector<Primitive> primitives;
    };
    struct Node {
        std::string name;
        int parent = -1;
        std::vector<int> children;
        glm::vec3 translation{0.0f};
        glm::quat rotation{1, 0, 0, 0};
        glm::vec3 scale{1.0f};
        int mesh = -1;
        int skin = -1;
    };
    struct Skin {
        std::vector<int> joints;  // node indices
        std::vector<glm::mat4> inverseBindMatrices;
    };
    struct Channel {
        enum class Path { Translation, Rotation, Scale };
        int node = -1;
        Path path = Path::Translation;
        bool step = false;  // else linear
        std::vector<float> times;
        std::vector<glm::vec4> values;  // xyz, or a quaternion's xyzw
    };
    struct Animation {
        std::string name;
        std::vector<Channel> channels;
        float length = 0;
    };

    std::vector<Node> nodes;
    std::vector<int> roots;
    std::vector<Mesh> meshes;
    std::vector<Material> materials;
    std::vector<Image> images;
    std::vector<Skin> skins;
    std::vector<Animation> animations;

    // Reads a .glb or .gltf file (the kind from its first bytes).
    [[nodiscard]] static std::optional<ModelData> load(const std::string& path, std::string& error);
    [[nodiscard]] static std::optional<ModelData> loadBinary(const std::vector<std::uint8_t>& bytes, std::string& error);
};

}  // namespace engine
