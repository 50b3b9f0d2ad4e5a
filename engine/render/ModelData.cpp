#include "engine/render/ModelData.h"

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_EXTERNAL_IMAGE
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <tiny_gltf.h>
#pragma GCC diagnostic pop

#include <cstring>
#include <fstream>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/core/PictureHeader.h"

namespace engine {

namespace {

// A model's pictures are PNG or JPEG, held to the picture limits by their headers before
// they are decoded.
bool loadPicture(tinygltf::Image* image, const int index, std::string* error, std::string* warning, int width, int height,
                 const unsigned char* bytes, int size, void* options) {
    auto header = PictureHeader::read({bytes, static_cast<std::size_t>(std::max(size, 0))});
    std::string why = "not a PNG or JPEG picture";
    if (!header || !header->fits(why)) {
        if (error) *error += "picture " + std::to_string(index) + " is " + why;
        return false;
    }
    return tinygltf::LoadImageData(image, index, error, warning, width, height, bytes, size, options);
}

// Reads one accessor's elements as floats (normalised integers become 0 to 1), after
// checking that all of them lie inside its buffer.
class AccessorReader {
public:
    AccessorReader(const tinygltf::Model& model, std::string& error) : model_(model), error_(error) {}

    bool floats(int index, int components, std::vector<float>& out) {
        const tinygltf::Accessor* accessor = check(index, components);
        if (!accessor) return false;
        out.resize(accessor->count * static_cast<std::size_t>(components));
        for (std::size_t i = 0; i < accessor->count; ++i)
            for (int c = 0; c < components; ++c)
                out[i * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] = component(*accessor, i, c);
        return true;
    }
    bool integers(int index, int components, std::vector<std::uint32_t>& out) {
        const tinygltf::Accessor* accessor = check(index, components);
        if (!accessor) return false;
        if (accessor->componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) return fail("whole numbers are stored as floats");
        out.resize(accessor->count * static_cast<std::size_t>(components));
        for (std::size_t i = 0; i < accessor->count; ++i)
            for (int c = 0; c < components; ++c)
                out[i * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] = raw(*accessor, i, c);
        return true;
    }

private:
    bool fail(const std::string& why) {
        error_ = "accessor " + why;
        return false;
    }
    const tinygltf::Accessor* check(int index, int components) {
        if (index < 0 || static_cast<std::size_t>(index) >= model_.accessors.size()) return fail("index out of range"), nullptr;
        const auto& accessor = model_.accessors[static_cast<std::size_t>(index)];
        if (tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type)) != components)
            return fail(std::to_string(index) + " has the wrong shape"), nullptr;
        if (accessor.sparse.isSparse) return fail(std::to_string(index) + " is sparse, which is not read"), nullptr;
        if (accessor.bufferView < 0 || static_cast<std::size_t>(accessor.bufferView) >= model_.bufferViews.size())
            return fail(std::to_string(index) + " has no buffer view"), nullptr;
        const auto& view = model_.bufferViews[static_cast<std::size_t>(accessor.bufferView)];
        if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model_.buffers.size())
            return fail(std::to_string(index) + " has no buffer"), nullptr;
        int componentSize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor.componentType));
        int stride = accessor.ByteStride(view);
        if (componentSize <= 0 || stride <= 0) return fail(std::to_string(index) + " has an unknown component type"), nullptr;
        std::size_t element = static_cast<std::size_t>(componentSize) * static_cast<std::size_t>(components);
        std::size_t bufferSize = model_.buffers[static_cast<std::size_t>(view.buffer)].data.size();
        std::size_t start = view.byteOffset + accessor.byteOffset;
        // The last element's end must lie inside both the view and the buffer.
        std::size_t end = accessor.count == 0 ? start : start + (accessor.count - 1) * static_cast<std::size_t>(stride) + element;
        if (view.byteOffset + view.byteLength > bufferSize || end > view.byteOffset + view.byteLength)
            return fail(std::to_string(index) + " reaches past the end of its buffer"), nullptr;
        return &accessor;
    }
    const unsigned char* at(const tinygltf::Accessor& accessor, std::size_t i, int c) const {
        const auto& view = model_.bufferViews[static_cast<std::size_t>(accessor.bufferView)];
        const auto& buffer = model_.buffers[static_cast<std::size_t>(view.buffer)];
        auto size = static_cast<std::size_t>(tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor.componentType)));
        return buffer.data.data() + view.byteOffset + accessor.byteOffset + i * static_cast<std::size_t>(accessor.ByteStride(view)) +
               static_cast<std::size_t>(c) * size;
    }
    std::uint32_t raw(const tinygltf::Accessor& accessor, std::size_t i, int c) const {
        const unsigned char* p = at(accessor, i, c);
        switch (accessor.componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            case TINYGLTF_COMPONENT_TYPE_BYTE: return *p;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p, sizeof v);
                return v;
            }
            default: {
                std::uint32_t v;
                std::memcpy(&v, p, sizeof v);
                return v;
            }
        }
    }
    float component(const tinygltf::Accessor& accessor, std::size_t i, int c) const {
        if (accessor.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
            float v;
            std::memcpy(&v, at(accessor, i, c), sizeof v);
            return v;
        }
        float v = static_cast<float>(raw(accessor, i, c));
        if (!accessor.normalized) return v;
        return accessor.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ? v / 255.0f : v / 65535.0f;
    }

    const tinygltf::Model& model_;
    std::string& error_;
};

template <class Vec, int N>
std::vector<Vec> asVectors(const std::vector<float>& flat) {
    std::vector<Vec> out(flat.size() / N);
    for (std::size_t i = 0; i < out.size(); ++i)
        for (int c = 0; c < N; ++c) out[i][c] = flat[i * N + static_cast<std::size_t>(c)];
    return out;
}

bool readPrimitive(AccessorReader& reader, const tinygltf::Primitive& source, ModelData::Primitive& primitive,
                   std::string& error) {
    if (source.mode != TINYGLTF_MODE_TRIANGLES && source.mode != -1) {
        error = "a primitive is not made of triangles";
        return false;
    }
    auto attribute = [&](const char* name) {
        auto it = source.attributes.find(name);
        return it == source.attributes.end() ? -1 : it->second;
    };
    std::vector<float> flat;
    MeshData& mesh = primitive.mesh;
    if (attribute("POSITION") < 0) {
        error = "a primitive has no positions";
        return false;
    }
    if (!reader.floats(attribute("POSITION"), 3, flat)) return false;
    mesh.positions = asVectors<glm::vec3, 3>(flat);
    if (attribute("NORMAL") >= 0) {
        if (!reader.floats(attribute("NORMAL"), 3, flat)) return false;
        mesh.normals = asVectors<glm::vec3, 3>(flat);
    } else {
        mesh.normals.assign(mesh.positions.size(), glm::vec3(0, 0, 1));
    }
    if (attribute("TEXCOORD_0") >= 0) {
        if (!reader.floats(attribute("TEXCOORD_0"), 2, flat)) return false;
        mesh.uvs = asVectors<glm::vec2, 2>(flat);
    }
    if (attribute("JOINTS_0") >= 0 && attribute("WEIGHTS_0") >= 0) {
        std::vector<std::uint32_t> joints;
        if (!reader.integers(attribute("JOINTS_0"), 4, joints) || !reader.floats(attribute("WEIGHTS_0"), 4, flat)) return false;
        for (std::size_t i = 0; i + 3 < joints.size(); i += 4)
            mesh.joints.push_back({joints[i], joints[i + 1], joints[i + 2], joints[i + 3]});
        mesh.weights = asVectors<glm::vec4, 4>(flat);
    }
    if (source.indices >= 0) {
        if (!reader.integers(source.indices, 1, mesh.indices)) return false;
    } else {
        for (std::uint32_t i = 0; i < mesh.positions.size(); ++i) mesh.indices.push_back(i);
    }
    primitive.material = source.material;
    return true;
}

std::optional<ModelData> convert(const tinygltf::Model& model, std::string& error) {
    ModelData data;
    AccessorReader reader(model, error);
    for (const auto& image : model.images) {
        ModelData::Image made;
        // Only 8-bit RGBA pictures are kept; others read as none (the material's colour stays).
        if (image.component == 4 && image.bits == 8 &&
            image.image.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
            made = {image.width, image.height, image.image};
        }
        data.images.push_back(std::move(made));
    }
    for (const auto& material : model.materials) {
        ModelData::Material made;
        made.name = material.name;
        const auto& factor = material.pbrMetallicRoughness.baseColorFactor;
        if (factor.size() == 4)
            made.baseColour = {static_cast<float>(factor[0]), static_cast<float>(factor[1]), static_cast<float>(factor[2]),
                               static_cast<float>(factor[3])};
        int texture = material.pbrMetallicRoughness.baseColorTexture.index;
        if (texture >= 0 && static_cast<std::size_t>(texture) < model.textures.size()) {
            int source = model.textures[static_cast<std::size_t>(texture)].source;
            if (source >= 0 && static_cast<std::size_t>(source) < data.images.size() &&
                !data.images[static_cast<std::size_t>(source)].rgba.empty())
                made.image = source;
        }
        made.blended = material.alphaMode == "BLEND";
        data.materials.push_back(made);
    }
    for (const auto& mesh : model.meshes) {
        ModelData::Mesh made;
        made.name = mesh.name;
        for (const auto& primitive : mesh.primitives) {
            ModelData::Primitive part;
            if (!readPrimitive(reader, primitive, part, error)) return std::nullopt;
            if (part.material >= static_cast<int>(data.materials.size())) part.material = -1;
            std::uint32_t corners = static_cast<std::uint32_t>(part.mesh.positions.size());
            for (auto index : part.mesh.indices)
                if (index >= corners) {
                    error = "mesh '" + excerpt(mesh.name, 60) + "' names a corner past its last";
                    return std::nullopt;
                }
            made.primitives.push_back(std::move(part));
        }
        data.meshes.push_back(std::move(made));
    }
    auto validNode = [&](int index) { return index >= 0 && static_cast<std::size_t>(index) < model.nodes.size(); };
    data.nodes.resize(model.nodes.size());
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        const auto& source = model.nodes[i];
        ModelData::Node& node = data.nodes[i];
        node.name = source.name;
        node.mesh = source.mesh >= 0 && static_cast<std::size_t>(source.mesh) < data.meshes.size() ? source.mesh : -1;
        node.skin = source.skin >= 0 && static_cast<std::size_t>(source.skin) < model.skins.size() ? source.skin : -1;
        if (source.matrix.size() == 16) {
            glm::mat4 m = glm::make_mat4(std::vector<float>(source.matrix.begin(), source.matrix.end()).data());
            node.translation = glm::vec3(m[3]);
            node.scale = {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
            node.rotation = glm::quat_cast(glm::mat3(glm::vec3(m[0]) / node.scale.x, glm::vec3(m[1]) / node.scale.y,
                                                     glm::vec3(m[2]) / node.scale.z));
        }
        if (source.translation.size() == 3)
            node.translation = {source.translation[0], source.translation[1], source.translation[2]};
        if (source.rotation.size() == 4)
            node.rotation = glm::quat(static_cast<float>(source.rotation[3]), static_cast<float>(source.rotation[0]),
                                      static_cast<float>(source.rotation[1]), static_cast<float>(source.rotation[2]));
        if (source.scale.size() == 3) node.scale = {source.scale[0], source.scale[1], source.scale[2]};
        for (int child : source.children) {
            if (!validNode(child) || data.nodes[static_cast<std::size_t>(child)].parent >= 0 || child == static_cast<int>(i)) {
                error = "node " + std::to_string(i) + " has a child that is no node of its own";
                return std::nullopt;
            }
            data.nodes[static_cast<std::size_t>(child)].parent = static_cast<int>(i);
            node.children.push_back(child);
        }
    }
    // A tree, not a loop: every node reaches a root within as many steps as there are nodes.
    for (std::size_t i = 0; i < data.nodes.size(); ++i) {
        int at = static_cast<int>(i);
        for (std::size_t steps = 0; at >= 0; ++steps, at = data.nodes[static_cast<std::size_t>(at)].parent)
            if (steps > data.nodes.size()) {
                error = "the nodes form a loop";
                return std::nullopt;
            }
        if (data.nodes[i].parent < 0) data.roots.push_back(static_cast<int>(i));
    }
    for (const auto& skin : model.skins) {
        ModelData::Skin made;
        for (int joint : skin.joints) {
            if (!validNode(joint)) {
                error = "a skin names a joint that is no node";
                return std::nullopt;
            }
            made.joints.push_back(joint);
        }
        if (skin.inverseBindMatrices >= 0) {
            std::vector<float> flat;
            if (!reader.floats(skin.inverseBindMatrices, 16, flat)) return std::nullopt;
            for (std::size_t i = 0; i + 15 < flat.size(); i += 16) made.inverseBindMatrices.push_back(glm::make_mat4(&flat[i]));
        }
        made.inverseBindMatrices.resize(made.joints.size(), glm::mat4(1.0f));
        data.skins.push_back(std::move(made));
    }
    for (const auto& animation : model.animations) {
        ModelData::Animation made;
        made.name = animation.name;
        for (const auto& channel : animation.channels) {
            if (channel.sampler < 0 || static_cast<std::size_t>(channel.sampler) >= animation.samplers.size() ||
                !validNode(channel.target_node))
                continue;
            const auto& sampler = animation.samplers[static_cast<std::size_t>(channel.sampler)];
            ModelData::Channel part;
            part.node = channel.target_node;
            int components = 3;
            if (channel.target_path == "rotation") {
                part.path = ModelData::Channel::Path::Rotation;
                components = 4;
            } else if (channel.target_path == "scale") {
                part.path = ModelData::Channel::Path::Scale;
            } else if (channel.target_path != "translation") {
                continue;  // morph weights are not played
            }
            part.step = sampler.interpolation == "STEP";
            std::vector<float> values;
            if (!reader.floats(sampler.input, 1, part.times) || !reader.floats(sampler.output, components, values))
                return std::nullopt;
            for (std::size_t i = 0; i + static_cast<std::size_t>(components) <= values.size(); i += static_cast<std::size_t>(components))
                part.values.push_back({values[i], values[i + 1], values[i + 2], components == 4 ? values[i + 3] : 0.0f});
            if (part.values.size() != part.times.size()) continue;  // cubic splines are not played
            if (!part.times.empty()) made.length = std::max(made.length, part.times.back());
            made.channels.push_back(std::move(part));
        }
        data.animations.push_back(std::move(made));
    }
    return data;
}

std::optional<ModelData> finish(bool loaded, const tinygltf::Model& model, const std::string& why, std::string& error) {
    if (!loaded) {
        error = "the model cannot be read: " + excerpt(why.empty() ? std::string("unknown reason") : why, 300);
        return std::nullopt;
    }
    auto data = convert(model, error);
    if (!data) error = "the model cannot be read: " + error;
    return data;
}

}  // namespace

std::optional<ModelData> ModelData::loadBinary(const std::vector<std::uint8_t>& bytes, std::string& error) {
    tinygltf::TinyGLTF reader;
    reader.SetImageLoader(loadPicture, nullptr);
    tinygltf::Model model;
    std::string why, warning;
    bool loaded = !bytes.empty() && reader.LoadBinaryFromMemory(&model, &why, &warning, bytes.data(),
                                                                 static_cast<unsigned int>(bytes.size()));
    if (bytes.empty()) why = "the file is empty";
    return finish(loaded, model, why, error);
}

std::optional<ModelData> ModelData::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "the model '" + excerpt(path) + "' cannot be opened";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0) return loadBinary(bytes, error);
    tinygltf::TinyGLTF reader;
    reader.SetImageLoader(loadPicture, nullptr);
    tinygltf::Model model;
    std::string why, warning;
    std::string folder = path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
    bool loaded = reader.LoadASCIIFromString(&model, &why, &warning, reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<unsigned int>(bytes.size()), folder);
    return finish(loaded, model, why, error);
}

}  // namespace engine
