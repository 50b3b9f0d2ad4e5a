#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Color.h"
#include "engine/render/Mesh.h"
#include "engine/render/TextureSampling.h"

namespace engine {

// A glTF 2.0 model (.glb or .gltf with the files it names) as plain data: nodes with their
// place in the tree and their transform, meshes of primitives with a material each,
// materials' base colour and picture (with how it is sampled and placed), skins, morph
// targets and animations. Reading checks every index and byte range against what the file
// holds, and its sizes against the limits on outside input: a model that cannot be read
// gives the reason, never a crash. What cannot be drawn (a primitive of lines, a picture
// that does not decode) is left out, and said in its warnings.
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
        TextureSampling sampling = TextureSampling::modelDefault();
        // Picture coordinates to where the picture is read (an offset, turn and scale).
        glm::mat3 uvTransform{1.0f};
        bool blended = false;
        bool unlit = false;
    };
    struct Primitive {
        MeshData mesh;
        int material = -1;
    };
    struct Mesh {
        std::string name;
        std::vector<Primitive> primitives;
        std::vector<float> weights{};  // of its morph targets, at rest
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
        std::vector<float> weights{};  // its mesh's morph weights, when it sets its own
    };
    struct Skin {
        std::vector<int> joints;  // node indices
        std::vector<glm::mat4> inverseBindMatrices;
    };
    struct Channel {
        enum class Path { Translation, Rotation, Scale, Weights };
        int node = -1;
        Path path = Path::Translation;
        bool step = false;  // else linear
        std::vector<float> times;
        std::vector<glm::vec4> values;  // xyz, or a quaternion's xyzw
        // Morph weights: `width` of them a key, one after the other.
        std::vector<float> weights{};
        std::size_t width = 0;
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
    // What reading left out, and why; each said once.
    std::vector<std::string> warnings;

    // An animation without a name of its own is called so, by its place in the file.
    static std::string defaultAnimationName(std::size_t index) { return "Animation" + std::to_string(index); }

    // Another file that a model names (a text model's buffers and pictures), by its path
    // relative to the model's own folder joined to that folder; false, with the reason,
    // when there is none.
    using ReadFile = std::function<bool(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why)>;

    // Reads a .glb or .gltf file (the kind from its first bytes), and the files it names
    // beside it.
    [[nodiscard]] static std::optional<ModelData> load(const std::string& path, std::string& error);
    // A model file's bytes (the kind from its first bytes): `path` is where it is among the
    // files `neighbours` reads (its folder is where the files it names are looked for).
    [[nodiscard]] static std::optional<ModelData> read(std::span<const std::uint8_t> bytes, const std::string& path,
                                                       const ReadFile& neighbours, std::string& error);
    // A .glb that names no other file.
    [[nodiscard]] static std::optional<ModelData> loadBinary(const std::vector<std::uint8_t>& bytes, std::string& error);
};

}  // namespace engine
