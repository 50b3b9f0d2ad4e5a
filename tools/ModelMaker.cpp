/*
 * Builds simple meshes and writes them out as glTF through tinygltf. The shape functions return
 * plain corner and index lists; the writers then turn parts, bones and clips into one tinygltf
 * model whose bytes all go into buffer 0. Each step appends to the model's lists and hands back an
 * index, so the order of appending matters: nodes of parts or bones go in before the clips that
 * refer to them, and the root node goes in last. A small record travels along the primitives to
 * remember what the final step must know: compression, pictures and unlit materials. That final
 * step makes the scene, declares the extensions and serializes, splitting the buffer and pictures
 * off when the output is text.
 */
#include "tools/ModelMaker.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <tiny_gltf.h>
#pragma GCC diagnostic pop

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <draco/compression/encode.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <cstring>
#include <sstream>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

namespace ModelMaker {

namespace {
constexpr float kPi = 3.14159265358979f;

void addTriangle(engine::MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }

// Positions, normals and picture coordinates grow together, so the returned index is valid for all
// three lists. The normal may have any length but zero, since it is normalized here.
std::uint32_t addCorner(engine::MeshData& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    m.positions.push_back(p);
    m.normals.push_back(glm::normalize(n));
    m.uvs.push_back(uv);
    return static_cast<std::uint32_t>(m.positions.size() - 1);
}

// Bytes of a list appended to the buffer, with its view and accessor.
template <class T>
int addAccessor(tinygltf::Model& model, const std::vector<T>& items, int componentType, int type, int target, bool bounds) {
    // Everything goes into buffer 0, which emptyModel creates. The padding starts each view on a
    // multiple of 4, as glTF wants for floats and 32-bit indices: after 5 bytes of data the next
    // view begins at 8.
    auto& buffer = model.buffers[0].data;
    while (buffer.size() % 4) buffer.push_back(0);
    std::size_t offset = buffer.size();
    buffer.resize(offset + items.size() * sizeof(T));
    // The items are copied as they lie in memory and no stride is set, so T must be tightly
    // packed, as the glm vectors and matrices and plain numbers used here are.
    std::memcpy(buffer.data() + offset, items.data(), items.size() * sizeof(T));
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = offset;
    view.byteLength = items.size() * sizeof(T);
    // A target of 0 marks data that is neither corners nor indices, such as key times or inverse
    // bind matrices.
    view.target = target;
    model.bufferViews.push_back(view);
    tinygltf::Accessor accessor;
    accessor.bufferView = static_cast<int>(model.bufferViews.size() - 1);
    accessor.componentType = componentType;
    accessor.count = items.size();
    accessor.type = type;
    // Bounds are worked out for glm::vec3 lists alone; for other types `bounds` has no effect.
    // glTF demands them for positions, which is why the callers ask for them there and not for
    // normals.
    if constexpr (std::is_same_v<T, glm::vec3>) {
        if (bounds) {
            glm::vec3 lo(1e30f), hi(-1e30f);
            for (const auto& p : items) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            accessor.minValues = {lo.x, lo.y, lo.z};
            accessor.maxValues = {hi.x, hi.y, hi.z};
        }
    }
    model.accessors.push_back(accessor);
    return static_cast<int>(model.accessors.size() - 1);
}
}  // namespace

// A grid of rings from the top pole to the bottom one. The default 32 by 16 gives 33 * 17 = 561
// corners and 32 * 16 * 2 = 1024 triangles, of which the 64 touching a pole with two corners have
// no area.
engine::MeshData sphere(float radius, int segments, int rings) {
    engine::MeshData m;
    for (int r = 0; r <= rings; ++r) {
        float v = static_cast<float>(r) / static_cast<float>(rings);
        float theta = v * kPi;
        // The last column lies on the first but has u = 1 instead of 0. Without it the last strip
        // would run its picture backwards from u = 31/32 to 0.
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / static_cast<float>(segments);
            float phi = u * 2 * kPi;
            glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            addCorner(m, n * radius, n, {u, v});
        }
    }
    // A ring holds segments + 1 corners, so with 32 segments ring 1 starts at corner 33.
    auto at = [&](int r, int s) { return static_cast<std::uint32_t>(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // Both triangles run counter-clockwise seen from outside, the side glTF takes as the
            // front.
            addTriangle(m, at(r, s), at(r, s + 1), at(r + 1, s));
            addTriangle(m, at(r, s + 1), at(r + 1, s + 1), at(r + 1, s));
        }
    return m;
}

// The side has its own corners, apart from the caps', because the normals differ at the rim. With
// 32 segments that makes 66 side corners and 34 a cap; the triangles are 64 and 32 a cap. The
// height must not be zero, as the slope divides by it.
engine::MeshData cylinder(float bottom, float top, float height, int segments) {
    engine::MeshData m;
    float half = height / 2;
    // How far the side's normal leans up. For a cone of bottom 1, top 0 and height 2 it is 0.5:
    // the normal (1, 0.5) is then square to the side's direction (-1, 2), since -1 + 1 = 0.
    float slope = (bottom - top) / height;
    for (int s = 0; s <= segments; ++s) {
        float u = static_cast<float>(s) / static_cast<float>(segments);
        float phi = u * 2 * kPi;
        glm::vec3 out(std::cos(phi), 0, std::sin(phi));
        glm::vec3 n = glm::normalize(out + glm::vec3(0, slope, 0));
        addCorner(m, out * bottom + glm::vec3(0, -half, 0), n, {u, 1});
        addCorner(m, out * top + glm::vec3(0, half, 0), n, {u, 0});
    }
    for (int s = 0; s < segments; ++s) {
        // Bottom and top corners alternate, so column s has its bottom at 2s and its top at 2s +
        // 1. The extra column at the seam keeps b1 and t1 in range for the last segment.
        auto b0 = static_cast<std::uint32_t>(2 * s), t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        addTriangle(m, b0, t0, b1);
        addTriangle(m, b1, t0, t1);
    }
    // The caps, each a fan around its centre.
    for (int cap = 0; cap < 2; ++cap) {
        float y = cap ? half : -half, radius = cap ? top : bottom;
        // A cone's point gets no cap, which would be a fan of triangles without area.
        if (radius <= 0) continue;
        glm::vec3 n(0, cap ? 1 : -1, 0);
        std::uint32_t centre = addCorner(m, {0, y, 0}, n, {0.5f, 0.5f});
        for (int s = 0; s <= segments; ++s) {
            float phi = static_cast<float>(s) / static_cast<float>(segments) * 2 * kPi;
            addCorner(m, {std::cos(phi) * radius, y, std::sin(phi) * radius}, n, {0.5f + std::cos(phi) / 2, 0.5f + std::sin(phi) / 2});
        }
        for (int s = 0; s < segments; ++s) {
            auto a = centre + 1 + static_cast<std::uint32_t>(s);
            // The same fan seen from above and from below runs opposite ways, so the top cap swaps
            // two corners to keep its front outward.
            if (cap) addTriangle(m, centre, a + 1, a);
            else addTriangle(m, centre, a, a + 1);
        }
    }
    return m;
}

// Each face has four corners of its own, 24 in all, so that its normal stays flat and its picture
// runs from 0 to 1.
engine::MeshData box(glm::vec3 size) {
    engine::MeshData m;
    glm::vec3 h = size * 0.5f;
    const glm::vec3 normals[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& n : normals) {
        // An axis lying in the face: x for the top and bottom, y for the four sides. With b = n x
        // a, a x b gives n again, so one corner order faces outward on all six faces. For n = (0,
        // 1, 0), a is (1, 0, 0) and b is (0, 0, -1).
        glm::vec3 a = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        glm::vec3 b = glm::cross(n, a);
        std::uint32_t first = static_cast<std::uint32_t>(m.positions.size());
        for (int corner = 0; corner < 4; ++corner) {
            // Bit 0 of the corner picks the side along a, bit 1 the side along b: corner 2 is (-a,
            // +b).
            float sa = corner & 1 ? 1.0f : -1.0f, sb = corner & 2 ? 1.0f : -1.0f;
            addCorner(m, (n + a * sa + b * sb) * h, n, {(sa + 1) / 2, (sb + 1) / 2});
        }
        addTriangle(m, first, first + 1, first + 2);
        addTriangle(m, first + 2, first + 1, first + 3);
    }
    return m;
}

engine::MeshData ring(float inner, float outer, int segments) {
    engine::MeshData m;
    // Two faces a little apart, so that neither shows through the other.
    for (int side = 0; side < 2; ++side) {
        glm::vec3 n(0, side ? -1 : 1, 0);
        // The faces end up 0.02 apart whatever the ring's size, in the mesh's own units before a
        // part's scale.
        glm::vec3 lift = n * 0.01f;
        std::uint32_t first = static_cast<std::uint32_t>(m.positions.size());
        for (int s = 0; s <= segments; ++s) {
            float phi = static_cast<float>(s) / static_cast<float>(segments) * 2 * kPi;
            glm::vec3 out(std::cos(phi), 0, std::sin(phi));
            // The picture runs across the band only: u is 0 at the inner edge and 1 at the outer,
            // and v stays 0 all the way round.
            addCorner(m, out * inner + lift, n, {0, 0});
            addCorner(m, out * outer + lift, n, {1, 0});
        }
        for (int s = 0; s < segments; ++s) {
            auto i0 = first + static_cast<std::uint32_t>(2 * s), o0 = i0 + 1, i1 = i0 + 2, o1 = i0 + 3;
            if (side) {
                addTriangle(m, i0, i1, o0);
                addTriangle(m, o0, i1, o1);
            } else {
                addTriangle(m, i0, o0, i1);
                addTriangle(m, o0, o1, i1);
            }
        }
    }
    return m;
}

// The turn about x is applied first, then y, then z, about fixed axes. turn(0, 90, 0) gives w = y
// = 0.707 and x = z = 0.
glm::quat turn(float x, float y, float z) { return glm::quat(glm::radians(glm::vec3(x, y, z))); }

std::size_t triangles(const std::vector<Part>& parts) {
    std::size_t n = 0;
    for (const auto& part : parts) n += part.mesh.indices.size() / 3;
    return n;
}

namespace {

// What a written model's primitives take along: whether they are compressed, and the
// pictures of its materials (for a text model, written beside it).
struct Writing {
    bool draco = false;
    // In step with the model's images: picture i holds the bytes of image i, which finish relies
    // on to name the files.
    std::vector<std::vector<std::uint8_t>> pictures;
    // Set by addPrimitive once a part is unlit, so that finish declares the extension.
    bool unlit = false;
};

// The edges of a mesh's triangles, as a list of lines.
std::vector<std::uint32_t> edges(const std::vector<std::uint32_t>& triangles) {
    std::vector<std::uint32_t> lines;
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3)
        for (int e = 0; e < 3; ++e) lines.insert(lines.end(), {triangles[i + e], triangles[i + (e + 1) % 3]});
    return lines;
}

// An accessor that names no view: its elements are in the primitive's compressed data.
int addCompressedAccessor(tinygltf::Model& model, std::size_t count, int componentType, int type) {
    tinygltf::Accessor accessor;
    accessor.componentType = componentType;
    accessor.count = count;
    accessor.type = type;
    model.accessors.push_back(accessor);
    return static_cast<int>(model.accessors.size() - 1);
}

// The mesh compressed with Draco into a view of the buffer; its attributes' ids by name.
int addDracoView(tinygltf::Model& model, const engine::MeshData& mesh, std::map<std::string, int>& ids) {
    draco::Mesh compressed;
    // The mesh needs at least one corner, and its lists, where filled, must be as long as its
    // positions, since the copying below reads `corners` elements from each.
    auto corners = static_cast<std::uint32_t>(mesh.positions.size());
    compressed.set_num_points(corners);
    auto add = [&](const char* name, draco::GeometryAttribute::Type type, int components, const float* values) {
        draco::GeometryAttribute attribute;
        attribute.Init(type, nullptr, static_cast<std::int8_t>(components), draco::DT_FLOAT32, false,
                       static_cast<std::int64_t>(sizeof(float)) * components, 0);
        // The mapping is the identity: point i uses value i of each attribute, so the mesh's
        // indices can serve as point indices unchanged.
        int id = compressed.AddAttribute(attribute, true, corners);
        for (std::uint32_t i = 0; i < corners; ++i)
            compressed.attribute(id)->SetAttributeValue(draco::AttributeValueIndex(i), values + static_cast<std::size_t>(i) * components);
        // The glTF extension refers to attributes by Draco's unique id, so that is what goes back
        // to the caller.
        ids[name] = static_cast<int>(compressed.attribute(id)->unique_id());
    };
    add("POSITION", draco::GeometryAttribute::POSITION, 3, &mesh.positions[0].x);
    if (!mesh.normals.empty()) add("NORMAL", draco::GeometryAttribute::NORMAL, 3, &mesh.normals[0].x);
    if (!mesh.uvs.empty()) add("TEXCOORD_0", draco::GeometryAttribute::TEX_COORD, 2, &mesh.uvs[0].x);
    if (!mesh.colours.empty()) add("COLOR_0", draco::GeometryAttribute::COLOR, 4, &mesh.colours[0].x);
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
        compressed.AddFace(
            {draco::PointIndex(mesh.indices[i]), draco::PointIndex(mesh.indices[i + 1]), draco::PointIndex(mesh.indices[i + 2])});
    draco::Encoder encoder;
    // In order, so that the corners keep their places (and the accessors their counts).
    encoder.SetEncodingMethod(draco::MESH_SEQUENTIAL_ENCODING);
    // Positions are rounded to a 14-bit grid. For a mesh 2 units along its longest side, a step is
    // about 2 / 16383 = 0.00012. No rounding is set for the other attributes.
    encoder.SetAttributeQuantization(draco::GeometryAttribute::POSITION, 14);
    draco::EncoderBuffer out;
    if (!encoder.EncodeMeshToBuffer(compressed, &out).ok()) return -1;
    auto& buffer = model.buffers[0].data;
    while (buffer.size() % 4) buffer.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buffer.size();
    view.byteLength = out.size();
    buffer.insert(buffer.end(), out.data(), out.data() + out.size());
    model.bufferViews.push_back(view);
    return static_cast<int>(model.bufferViews.size() - 1);
}

// The material's picture: a texture of an image (inside a binary file's buffer, or named
// for a file beside a text one) with its sampler.
int addPicture(tinygltf::Model& model, const Part& part, Writing& writing) {
    // The image starts out inside the buffer whatever the output; for a text model finish later
    // swaps the view for a file name. A picture used by two parts is stored twice.
    tinygltf::Image image;
    image.mimeType = "image/png";
    auto& buffer = model.buffers[0].data;
    while (buffer.size() % 4) buffer.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buffer.size();
    view.byteLength = part.picture.size();
    buffer.insert(buffer.end(), part.picture.begin(), part.picture.end());
    model.bufferViews.push_back(view);
    image.bufferView = static_cast<int>(model.bufferViews.size() - 1);
    model.images.push_back(image);
    writing.pictures.push_back(part.picture);
    tinygltf::Sampler sampler;
    int wrap = part.clampPicture ? TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE : TINYGLTF_TEXTURE_WRAP_REPEAT;
    sampler.wrapS = sampler.wrapT = wrap;
    // Nearest filtering shows the picture's pixels with hard edges and asks for no mipmaps.
    sampler.magFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
    sampler.minFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
    model.samplers.push_back(sampler);
    tinygltf::Texture texture;
    texture.source = static_cast<int>(model.images.size() - 1);
    texture.sampler = static_cast<int>(model.samplers.size() - 1);
    model.textures.push_back(texture);
    return static_cast<int>(model.textures.size() - 1);
}

// A material of the part's colour (and picture) and a primitive of its mesh (with its bones'
// weights, corner colours and morph targets when the mesh has them).
tinygltf::Primitive addPrimitive(tinygltf::Model& model, const Part& part, const engine::MeshData& mesh, Writing& writing) {
    // The mesh comes separately from the part because a rig passes a copy moved to its place;
    // name, colour, picture and flags still come from the part. Each call adds a material, even
    // for equal colours.
    tinygltf::Material material;
    material.name = part.name;
    material.pbrMetallicRoughness.baseColorFactor = {part.colour.r, part.colour.g, part.colour.b, part.colour.a};
    material.pbrMetallicRoughness.metallicFactor = 0;
    material.pbrMetallicRoughness.roughnessFactor = 0.8;
    if (!part.picture.empty()) material.pbrMetallicRoughness.baseColorTexture.index = addPicture(model, part, writing);
    if (part.unlit) {
        // An empty object, as the extension has no settings: its presence alone marks the material
        // unlit.
        material.extensions["KHR_materials_unlit"] = tinygltf::Value(tinygltf::Value::Object());
        writing.unlit = true;
    }
    model.materials.push_back(material);
    tinygltf::Primitive primitive;
    primitive.material = static_cast<int>(model.materials.size() - 1);
    primitive.mode = part.lines ? TINYGLTF_MODE_LINE : TINYGLTF_MODE_TRIANGLES;
    // Only plain triangle meshes are compressed: the Draco extension has no line lists, and
    // addDracoView does not carry joints, weights or morph targets. Other parts of the same model
    // fall through to ordinary accessors.
    if (writing.draco && !part.lines && mesh.joints.empty() && mesh.targets.empty()) {
        std::map<std::string, int> ids;
        int view = addDracoView(model, mesh, ids);
        tinygltf::Value::Object attributes;
        // Each attribute is named twice, in the primitive with its accessor and in the extension
        // with its Draco id, and the names must agree. The accessor's type must match the
        // component count given in addDracoView.
        for (const auto& [name, id] : ids) {
            int type = name == "TEXCOORD_0" ? TINYGLTF_TYPE_VEC2 : name == "COLOR_0" ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3;
            primitive.attributes[name] = addCompressedAccessor(model, mesh.positions.size(), TINYGLTF_COMPONENT_TYPE_FLOAT, type);
            attributes[name] = tinygltf::Value(id);
        }
        primitive.indices = addCompressedAccessor(model, mesh.indices.size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR);
        tinygltf::Value::Object extension{{"bufferView", tinygltf::Value(view)}, {"attributes", tinygltf::Value(attributes)}};
        primitive.extensions["KHR_draco_mesh_compression"] = tinygltf::Value(extension);
        return primitive;
    }
    primitive.attributes["POSITION"] =
        addAccessor(model, mesh.positions, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER, true);
    if (!mesh.normals.empty())
        primitive.attributes["NORMAL"] =
            addAccessor(model, mesh.normals, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER, false);
    if (!mesh.uvs.empty())
        primitive.attributes["TEXCOORD_0"] =
            addAccessor(model, mesh.uvs, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER, false);
    if (!mesh.colours.empty())
        primitive.attributes["COLOR_0"] =
            addAccessor(model, mesh.colours, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER, false);
    // Joints and weights belong together and need one entry a corner each; bound fills both.
    if (!mesh.joints.empty()) {
        primitive.attributes["JOINTS_0"] = addAccessor(model, mesh.joints, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4,
                                                       TINYGLTF_TARGET_ARRAY_BUFFER, false);
        primitive.attributes["WEIGHTS_0"] =
            addAccessor(model, mesh.weights, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER, false);
    }
    // Only positions morph. The order of the targets here is the order of the weights in clips and
    // in the mesh's starting weights.
    for (const auto& target : mesh.targets)
        primitive.targets.push_back(
            {{"POSITION", addAccessor(model, target.positions, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 0, true)}});
    std::vector<std::uint32_t> order = part.lines ? edges(mesh.indices) : mesh.indices;
    primitive.indices =
        addAccessor(model, order, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER, false);
    return primitive;
}

tinygltf::Model emptyModel() {
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "nura-content";
    // The one buffer every view refers to as buffer 0. The helpers index it without checking, so a
    // model has to start here.
    model.buffers.emplace_back();
    return model;
}

// The model with its root as the scene, written binary or as text; a text model's buffer
// and pictures become files beside it, named after `stem`.
Written finish(tinygltf::Model& model, tinygltf::Node root, const Writing& writing, bool binary, const std::string& stem) {
    // The root goes in after the nodes it lists as children, so parts or bones keep the indices
    // that clips and skins already hold.
    model.nodes.push_back(std::move(root));
    tinygltf::Scene scene;
    scene.nodes.push_back(static_cast<int>(model.nodes.size() - 1));
    model.scenes.push_back(scene);
    model.defaultScene = 0;
    if (writing.draco) {
        model.extensionsUsed.push_back("KHR_draco_mesh_compression");
        // Required and not just used, because compressed accessors name no view and a reader
        // without Draco would find no data in them.
        model.extensionsRequired.push_back("KHR_draco_mesh_compression");
    }
    // Not required: a reader that doesn't know it can still draw the material with ordinary
    // shading.
    if (writing.unlit) model.extensionsUsed.push_back("KHR_materials_unlit");
    Written written;
    if (!binary) {
        // The pictures are files of their own, not bytes of the buffer.
        for (std::size_t i = 0; i < model.images.size(); ++i) {
            // An image has either a view or a uri, so the view goes when the file name comes. The
            // names are numbered by image, as in model_0.png.
            model.images[i].bufferView = -1;
            model.images[i].mimeType.clear();
            model.images[i].uri = stem + "_" + std::to_string(i) + ".png";
            written.beside[model.images[i].uri] = writing.pictures[i];
        }
        model.buffers[0].uri = stem + ".bin";
        written.beside[model.buffers[0].uri] = model.buffers[0].data;
    }
    std::ostringstream out;
    tinygltf::TinyGLTF writer;
    // Text is written pretty-printed, binary as one .glb stream.
    writer.WriteGltfSceneToStream(&model, out, !binary, binary);
    std::string bytes = out.str();
    if (!binary) {
        // Named, not held: the writer would put the buffer into the text as data.
        auto text = nlohmann::json::parse(bytes);
        // Each entry is replaced whole, leaving just the length and the file name. A model without
        // pictures gets no image list from the loop below.
        text["buffers"][0] = {{"byteLength", model.buffers[0].data.size()}, {"uri", model.buffers[0].uri}};
        for (std::size_t i = 0; i < model.images.size(); ++i) text["images"][i] = {{"uri", model.images[i].uri}};
        bytes = text.dump(1);
    }
    written.model.assign(bytes.begin(), bytes.end());
    return written;
}

// The part's mesh moved to its place, bound whole to one bone.
engine::MeshData bound(const Part& part, int bone) {
    // The place is baked into the corners because glTF ignores the node transform of a skinned
    // mesh; only the bones move it.
    engine::MeshData mesh = part.mesh;
    glm::mat4 place = glm::translate(glm::mat4(1.0f), part.at) * glm::mat4_cast(part.turn) * glm::scale(glm::mat4(1.0f), part.scale);
    // The inverse transpose keeps normals square to the surface under uneven scale: with scale (2,
    // 1, 1), the normal (1, 1, 0) turns toward (0.5, 1, 0), not (2, 1, 0). No axis of the scale
    // may be zero, or there is no inverse.
    glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(place)));
    for (auto& p : mesh.positions) p = glm::vec3(place * glm::vec4(p, 1));
    for (auto& n : mesh.normals) n = glm::normalize(normals * n);
    // Full weight on the first joint and none on the other three, so the part follows its bone
    // rigidly. The number is the bone's index in the rig, which is also its place in the skin's
    // joints.
    mesh.joints.assign(mesh.positions.size(), glm::u16vec4(static_cast<std::uint16_t>(bone), 0, 0, 0));
    mesh.weights.assign(mesh.positions.size(), glm::vec4(1, 0, 0, 0));
    return mesh;
}

// A clip's tracks as channels of the nodes from `firstNode` on (a bone's, or a part's);
// translations offset from `rest` of each.
void addClip(tinygltf::Model& model, const Clip& clip, int firstNode, const std::vector<glm::vec3>& rest) {
    // In the order of Track::Path, whose value is the index; a change to either must be made to
    // both.
    static const char* const kPaths[] = {"translation", "rotation", "scale", "weights"};
    tinygltf::Animation animation;
    animation.name = clip.name;
    for (const Track& track : clip.tracks) {
        // A track needs at least one key, times in rising order and one value a time, as the first
        // and last times are taken as the bounds glTF requires.
        int input = addAccessor(model, track.times, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, 0, false);
        // This reference holds only until the next addAccessor, which may move the list, so the
        // bounds are set before the values are added.
        auto& times = model.accessors[static_cast<std::size_t>(input)];
        times.minValues = {track.times.front()};
        times.maxValues = {track.times.back()};
        int output = 0;
        if (track.path == Track::Path::Rotation) {
            output = addAccessor(model, track.values, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, 0, false);
        } else if (track.path == Track::Path::Weights) {
            // One weight a target, as many targets as the part's mesh has.
            const auto& node = model.nodes[static_cast<std::size_t>(firstNode + track.bone)];
            std::size_t targets = model.meshes[static_cast<std::size_t>(node.mesh)].primitives[0].targets.size();
            std::vector<float> weights;
            // Laid out key by key: two keys and two targets give x0, y0, x1, y1. A value has four
            // components, so a mesh animated this way can have at most four targets.
            for (const auto& v : track.values)
                for (std::size_t t = 0; t < targets; ++t) weights.push_back(v[static_cast<int>(t)]);
            output = addAccessor(model, weights, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, 0, false);
        } else {
            std::vector<glm::vec3> values;
            glm::vec3 at = rest[static_cast<std::size_t>(track.bone)];
            // An animated translation replaces the node's own instead of adding to it, so the rest
            // place is put back in. At rest (0, 1, 0), a key of (0, 0.5, 0) is written as (0, 1.5,
            // 0).
            for (const auto& v : track.values) values.push_back(track.path == Track::Path::Translation ? at + glm::vec3(v) : glm::vec3(v));
            output = addAccessor(model, values, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 0, false);
        }
        tinygltf::AnimationSampler sampler;
        sampler.input = input;
        sampler.output = output;
        sampler.interpolation = "LINEAR";
        animation.samplers.push_back(sampler);
        tinygltf::AnimationChannel channel;
        channel.sampler = static_cast<int>(animation.samplers.size() - 1);
        channel.target_node = firstNode + track.bone;
        channel.target_path = kPaths[static_cast<int>(track.path)];
        animation.channels.push_back(channel);
    }
    model.animations.push_back(animation);
}

// A rig's bones as nodes from the model's next on (each bound where it rests), its skin, and
// one skinned mesh of its parts under `root`; its clips after.
void addRig(tinygltf::Model& model, tinygltf::Node& root, const std::string& name, const Rig& rig, Writing& writing) {
    // Bone i becomes node first + i, as the loop adds nothing but bones. In a file of several
    // rigs, `first` skips the nodes of those before.
    auto first = static_cast<int>(model.nodes.size());
    std::vector<glm::mat4> inverseBinds;
    std::vector<glm::vec3> restPlaces, rests;
    for (std::size_t i = 0; i < rig.bones.size(); ++i) {
        const Bone& bone = rig.bones[i];
        // A parent must come before its children, since its place in the model is read here. Bones
        // at (0, 1, 0) and, under it, (0, 0.5, 0) put the second at (0, 1.5, 0).
        glm::vec3 place = bone.at + (bone.parent >= 0 ? restPlaces[static_cast<std::size_t>(bone.parent)] : glm::vec3(0.0f));
        restPlaces.push_back(place);
        rests.push_back(bone.at);
        // Only the place is undone, not the starting scale. A bone that starts at scale 0
        // therefore hides its parts until a clip scales it up, and at scale 1 they appear where
        // they were modelled.
        inverseBinds.push_back(glm::translate(glm::mat4(1.0f), -place));
        tinygltf::Node node;
        node.name = bone.name;
        node.translation = {bone.at.x, bone.at.y, bone.at.z};
        node.scale = {bone.scale.x, bone.scale.y, bone.scale.z};
        model.nodes.push_back(node);
        if (bone.parent >= 0) model.nodes[static_cast<std::size_t>(first + bone.parent)].children.push_back(first + static_cast<int>(i));
        else root.children.push_back(first + static_cast<int>(i));
    }
    tinygltf::Skin skin;
    skin.name = name;
    // Same order as the bones, so the joint numbers written by bound point at the right nodes.
    for (std::size_t i = 0; i < rig.bones.size(); ++i) skin.joints.push_back(first + static_cast<int>(i));
    skin.inverseBindMatrices = addAccessor(model, inverseBinds, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, 0, false);
    model.skins.push_back(skin);
    tinygltf::Mesh mesh;
    mesh.name = name + "Body";
    for (const auto& part : rig.parts) mesh.primitives.push_back(addPrimitive(model, part.part, bound(part.part, part.bone), writing));
    model.meshes.push_back(mesh);
    tinygltf::Node body;
    body.name = mesh.name;
    body.mesh = static_cast<int>(model.meshes.size() - 1);
    body.skin = static_cast<int>(model.skins.size() - 1);
    model.nodes.push_back(body);
    root.children.push_back(static_cast<int>(model.nodes.size() - 1));
    // Rig clips move bone nodes, which have no mesh, so they must not hold Weights tracks: addClip
    // counts the targets from the node's mesh.
    for (const auto& clip : rig.clips) addClip(model, clip, first, rests);
}

}  // namespace

std::vector<std::uint8_t> writeGlb(const std::string& rootName, const std::vector<Part>& parts) {
    // Uses writeModel's defaults, binary and uncompressed, so the bytes are the whole file and
    // nothing lies beside it.
    return writeModel({rootName, parts, {}}).model;
}

Written writeModel(const Model& made, bool binary, bool draco, const std::string& stem) {
    tinygltf::Model model = emptyModel();
    Writing writing{draco, {}};
    tinygltf::Node root;
    root.name = made.rootName;
    std::vector<glm::vec3> rests;
    // Each part adds exactly one node, starting from an empty model, so node i is part i. The
    // clips below count on it by passing 0 as the first node.
    for (const auto& part : made.parts) {
        tinygltf::Mesh mesh;
        mesh.name = part.name;
        mesh.primitives.push_back(addPrimitive(model, part, part.mesh, writing));
        // One starting weight a target, all zero, so the mesh shows its unmorphed shape until a
        // clip changes it.
        if (!part.mesh.targets.empty()) mesh.weights.assign(part.mesh.targets.size(), 0.0);
        model.meshes.push_back(mesh);
        tinygltf::Node node;
        node.name = part.name;
        node.mesh = static_cast<int>(model.meshes.size() - 1);
        // Here the place stays on the node and the mesh keeps its own space, which lets clips move
        // the part; a rig bakes it into the corners instead.
        node.translation = {part.at.x, part.at.y, part.at.z};
        node.rotation = {part.turn.x, part.turn.y, part.turn.z, part.turn.w};
        node.scale = {part.scale.x, part.scale.y, part.scale.z};
        model.nodes.push_back(node);
        root.children.push_back(static_cast<int>(model.nodes.size() - 1));
        rests.push_back(part.at);
    }
    for (const auto& clip : made.clips) addClip(model, clip, 0, rests);
    return finish(model, std::move(root), writing, binary, stem);
}

std::vector<glm::vec4> turns(const std::vector<glm::vec3>& degrees) {
    std::vector<glm::vec4> values;
    for (const auto& d : degrees) {
        glm::quat q = turn(d.x, d.y, d.z);
        // glTF stores quaternions as x, y, z, w while glm's constructor takes w first, so the
        // components are named one by one. addClip writes these values unchanged.
        values.emplace_back(q.x, q.y, q.z, q.w);
    }
    return values;
}

std::size_t triangles(const Rig& rig) {
    std::size_t n = 0;
    for (const auto& bound : rig.parts) n += bound.part.mesh.indices.size() / 3;
    return n;
}

std::vector<std::uint8_t> writeRiggedGlb(const std::string& rootName, const Rig& rig) {
    tinygltf::Model model = emptyModel();
    Writing writing;
    tinygltf::Node root;
    root.name = rootName;
    addRig(model, root, rootName, rig, writing);
    return finish(model, std::move(root), writing, true, "").model;
}

std::vector<std::uint8_t> writeRiggedGlb(const std::string& rootName, const std::vector<Rig>& rigs) {
    tinygltf::Model model = emptyModel();
    Writing writing;
    tinygltf::Node root;
    root.name = rootName;
    // The number keeps the skins and meshes apart by name, as in Friend0 and Friend1 for a root
    // called Friend. A first rig of 3 bones takes nodes 0 to 2 and its body node 3, so the next
    // rig's bones start at 4.
    for (std::size_t i = 0; i < rigs.size(); ++i) addRig(model, root, rootName + std::to_string(i), rigs[i], writing);
    return finish(model, std::move(root), writing, true, "").model;
}

}  // namespace ModelMaker
