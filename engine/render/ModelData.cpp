/*
 * Turns the bytes of a glTF model into plain ModelData that holds nothing of the loader's. The
 * bytes are first prepared as a GltfSource, then parsed by tinygltf with a picture loader and file
 * callbacks of our own, and the parsed model is walked once by a Reader. The Reader goes from
 * pictures to materials, meshes, nodes, skins and animations, as later steps look up what earlier
 * ones stored. Small defects leave a part out with a warning or silently, while broken structure
 * or exceeded limits refuse the model with a reason. The two loading functions at the end differ
 * only in where the bytes and neighbouring files come from.
 */
#include "engine/render/ModelData.h"

#define TINYGLTF_IMPLEMENTATION
#include "engine/render/TinyGltf.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/InputLimits.h"
#include "engine/core/Log.h"
#include "engine/core/PictureHeader.h"
#include "engine/core/RelativePath.h"
#include "engine/render/DracoMesh.h"
#include "engine/render/GltfAccessors.h"
#include "engine/render/GltfSource.h"

namespace engine {

namespace {

// What the reader knows how to honour when a file says it needs it.
const std::set<std::string> kUnderstood = {"KHR_draco_mesh_compression", "KHR_mesh_quantization", "KHR_texture_transform",
                                           "KHR_materials_unlit"};
// Picture formats of their own: without them a material shows its colour.
const std::set<std::string> kPictureFormats = {"KHR_texture_basisu", "EXT_texture_webp", "EXT_texture_avif", "MSFT_texture_dds"};

// A model's pictures are PNG or JPEG, held to the picture limits by their headers before
// they are decoded. One of another kind, or one that does not decode, is left out (its
// materials show their colour); one beyond the limits refuses the model.
bool loadPicture(tinygltf::Image* image, const int index, std::string* error, std::string* warning, int width, int height,
                 const unsigned char* bytes, int size, void* options) {
    // A negative size would turn into a huge unsigned length, so it is raised to 0 before the span
    // is made.
    auto header = PictureHeader::read({bytes, static_cast<std::size_t>(std::max(size, 0))});
    std::string why;
    if (!header) return true;
    if (!header->fits(why)) {
        if (error) *error += "picture " + std::to_string(index) + " is " + why;
        return false;
    }
    // The decoder's message goes to a string of its own and not to error, because a picture that
    // fails here does not refuse the model. Clearing the pixels marks it as left out: readImages
    // then finds a length that does not match the picture's size and warns.
    std::string failed;
    if (!tinygltf::LoadImageData(image, index, &failed, warning, width, height, bytes, size, options)) image->image.clear();
    return true;
}

// Names a part in messages, by its index when it has no name: an unnamed fourth mesh gives "mesh
// '3'". Names come from the model file and may be long, hence the excerpt.
std::string named(const std::string& kind, const std::string& name, std::size_t index) {
    return kind + " '" + (name.empty() ? std::to_string(index) : excerpt(name, 60)) + "'";
}

// Reads a model: every part checked as it is made into plain data.
class Reader {
public:
    // The accessors are given the same error string that fail writes to. That is why the methods
    // below return false straight after a failed accessor read, without a message of their own.
    Reader(const tinygltf::Model& model, const GltfSource& source, std::string& error)
        : model_(model), source_(source), error_(error), accessors_(model, error) {}

    // The order matters. Materials look at the pixels in data_.images, primitives at the materials
    // and their coordinate sets, nodes at the number of meshes, and animations at the meshes of
    // the nodes. The result is moved out of data_, so a Reader reads one model and is then spent.
    std::optional<ModelData> read() {
        if (!extensionsUnderstood()) return std::nullopt;
        readImages();
        readMaterials();
        if (!readMeshes() || !readNodes() || !readSkins() || !readAnimations()) return std::nullopt;
        return std::move(data_);
    }

private:
    bool fail(const std::string& why) {
        error_ = why;
        return false;
    }
    // Each text is kept once, so a model with a hundred line primitives in one mesh gives one
    // warning and not a hundred.
    void warn(const std::string& what) {
        if (std::find(data_.warnings.begin(), data_.warnings.end(), what) == data_.warnings.end()) data_.warnings.push_back(what);
    }
    // Indices come from the file as signed numbers, with a negative one for none. The sign is
    // tested before the cast, which would otherwise make a negative index a huge one.
    bool validNode(int index) const { return index >= 0 && static_cast<std::size_t>(index) < model_.nodes.size(); }

    // Only the required extensions are looked at: one that is merely used has a fallback in the
    // file by the glTF rules. A required picture format is let through with a warning, since the
    // shapes can still be shown without their pictures.
    bool extensionsUnderstood() {
        for (const auto& name : model_.extensionsRequired) {
            if (kUnderstood.contains(name)) continue;
            if (kPictureFormats.contains(name)) {
                warn("its pictures in the format " + excerpt(name, 60) + " are not read: their materials show their colour");
                continue;
            }
            return fail("it needs " + excerpt(name, 60) + ", which this app does not read: export the model without it");
        }
        return true;
    }

    // Stores one entry for each picture of the file, an empty one where it cannot be used. The
    // entries must stay in step with the file's own list, because textures name their picture by
    // its index there.
    void readImages() {
        for (std::size_t i = 0; i < model_.images.size(); ++i) {
            const auto& image = model_.images[i];
            ModelData::Image made;
            auto pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
            if (image.component == 4 && image.bits == 8 && image.image.size() == pixels * 4) {
                made = {image.width, image.height, image.image};
            } else if (image.component == 4 && image.bits == 16 && image.image.size() == pixels * 8) {
                // Sixteen bits a channel: the upper byte of each (little-endian) is its colour.
                made = {image.width, image.height, std::vector<std::uint8_t>(pixels * 4)};
                // Each channel takes two bytes, so channel b is read at b * 2 + 1: a red of 0x12AB
                // is stored as AB 12 and becomes 0x12.
                for (std::size_t b = 0; b < pixels * 4; ++b) made.rgba[b] = image.image[b * 2 + 1];
            } else {
                // Picture names are often left empty, so the file it was to come from is named in
                // their place, and its index when there is none either.
                warn(named("picture", image.name.empty() ? image.uri : image.name, i) +
                     " is missing or no PNG or JPEG picture: its materials show their colour");
            }
            data_.images.push_back(std::move(made));
        }
    }

    static TextureSampling sampling(const tinygltf::Sampler& sampler) {
        using S = TextureSampling;
        // A mode that is neither of the two named ones, an unknown number included, repeats, which
        // is also the glTF default.
        auto wrap = [](int mode) {
            return mode == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE     ? S::Wrap::ClampToEdge
                   : mode == TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT ? S::Wrap::MirroredRepeat
                                                                   : S::Wrap::Repeat;
        };
        // Starts from the model default so that a filter the file leaves out, or gives as an
        // unknown number, keeps its default value: the switch below has no case for it.
        S made = S::modelDefault();
        made.wrapS = wrap(sampler.wrapS);
        made.wrapT = wrap(sampler.wrapT);
        if (sampler.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST) made.magnify = S::Magnify::Nearest;
        switch (sampler.minFilter) {
            case TINYGLTF_TEXTURE_FILTER_NEAREST: made.minify = S::Minify::Nearest; break;
            case TINYGLTF_TEXTURE_FILTER_LINEAR: made.minify = S::Minify::Linear; break;
            case TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_NEAREST: made.minify = S::Minify::NearestMipmapNearest; break;
            case TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_NEAREST: made.minify = S::Minify::LinearMipmapNearest; break;
            case TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR: made.minify = S::Minify::NearestMipmapLinear; break;
            default: break;
        }
        return made;
    }

    // A key that is missing or holds text or a list gives the fallback, so a badly written
    // extension falls back to its neutral values and does not fail the model.
    static double number(const tinygltf::Value& value, double otherwise) {
        return value.IsNumber() ? value.GetNumberAsDouble() : otherwise;
    }

    // Offset, turn and scale of a picture's coordinates (uv' = T * R * S * uv), and the
    // coordinate set they replace.
    static glm::mat3 uvTransform(const tinygltf::TextureInfo& info, int& uvSet) {
        // Without the extension the matrix is the identity and uvSet keeps the value the caller
        // put in it, the texture's own set.
        auto it = info.extensions.find("KHR_texture_transform");
        if (it == info.extensions.end() || !it->second.IsObject()) return glm::mat3(1.0f);
        const tinygltf::Value& t = it->second;
        // One of the two numbers under a key. Anything but a list of exactly two gives the
        // fallback for both: 0 for an offset and 1 for a scale, which leave the coordinates as
        // they are.
        auto pair = [&](const char* key, double otherwise, int i) {
            const tinygltf::Value& v = t.Get(key);
            return v.IsArray() && v.ArrayLen() == 2 ? static_cast<float>(number(v.Get(i), otherwise)) : static_cast<float>(otherwise);
        };
        auto angle = static_cast<float>(number(t.Get("rotation"), 0));
        // The extension's coordinate set takes the place of the texture's own. It is handed back
        // through the reference, so the caller must store uvSet after this call.
        if (t.Get("texCoord").IsInt()) uvSet = t.Get("texCoord").GetNumberAsInt();
        glm::mat3 translation(1.0f), rotation(1.0f), scale(1.0f);
        // glm matrices are indexed by column, so the offset goes in the third column and is added
        // to a coordinate whose third part is 1.
        translation[2] = {pair("offset", 0, 0), pair("offset", 0, 1), 1};
        // Columns: the turn runs against the picture's rows, which go down.
        rotation[0] = {std::cos(angle), -std::sin(angle), 0};
        rotation[1] = {std::sin(angle), std::cos(angle), 0};
        scale[0][0] = pair("scale", 1, 0);
        scale[1][1] = pair("scale", 1, 1);
        // The scale applies first and the offset last. With scale (2, 2), offset (0.5, 0) and no
        // turn, the coordinate (0.25, 0.5) becomes (0.5, 1) and then (1, 1).
        return translation * rotation * scale;
    }

    // Adds one entry to data_.materials and one to uvSets_ for each material, so that a primitive
    // can use its material's index in both lists.
    void readMaterials() {
        for (const auto& material : model_.materials) {
            ModelData::Material made;
            made.name = material.name;
            const auto& factor = material.pbrMetallicRoughness.baseColorFactor;
            // The factor is taken only when it has all four parts; otherwise the material keeps
            // the colour that ModelData::Material starts with.
            if (factor.size() == 4)
                made.baseColour = {static_cast<float>(factor[0]), static_cast<float>(factor[1]), static_cast<float>(factor[2]),
                                   static_cast<float>(factor[3])};
            const auto& info = material.pbrMetallicRoughness.baseColorTexture;
            int uvSet = info.texCoord;
            int texture = info.index;
            if (texture >= 0 && static_cast<std::size_t>(texture) < model_.textures.size()) {
                const auto& t = model_.textures[static_cast<std::size_t>(texture)];
                // A picture that readImages left empty is not linked, so made.image keeps its
                // initial value and the material shows its plain colour.
                if (t.source >= 0 && static_cast<std::size_t>(t.source) < data_.images.size() &&
                    !data_.images[static_cast<std::size_t>(t.source)].rgba.empty())
                    made.image = t.source;
                if (t.sampler >= 0 && static_cast<std::size_t>(t.sampler) < model_.samplers.size())
                    made.sampling = sampling(model_.samplers[static_cast<std::size_t>(t.sampler)]);
                made.uvTransform = uvTransform(info, uvSet);
            }
            // Only BLEND counts as blended. The MASK mode is treated as opaque here.
            made.blended = material.alphaMode == "BLEND";
            made.unlit = material.extensions.contains("KHR_materials_unlit");
            data_.materials.push_back(made);
            // A negative set becomes 0, as the number is later put in an attribute name:
            // TEXCOORD_-1 would match nothing.
            uvSets_.push_back(std::max(0, uvSet));
        }
    }

    // Reads the meshes with the primitives that can be drawn. A mesh that loses all of them is
    // still stored, because nodes name their mesh by its index in the file.
    bool readMeshes() {
        for (std::size_t m = 0; m < model_.meshes.size(); ++m) {
            const auto& mesh = model_.meshes[m];
            ModelData::Mesh made;
            made.name = mesh.name;
            std::size_t targets = 0;
            for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
                ModelData::Primitive part;
                bool keep = true;
                if (!readPrimitive(m, p, part, keep)) return false;
                if (!keep) continue;
                targets = std::max(targets, part.mesh.targets.size());
                made.primitives.push_back(std::move(part));
            }
            for (double w : mesh.weights) made.weights.push_back(static_cast<float>(w));
            // The primitives of a mesh share one list of weights, so it is made as long as the
            // most targets found in one of them. Primitives with 2 and 3 targets and the weights
            // {0.5} give {0.5, 0, 0}; weights beyond the targets are cut off. Animations take
            // their width from this length.
            made.weights.resize(targets, 0.0f);
            data_.meshes.push_back(std::move(made));
        }
        return true;
    }

    // Finds the compressed data recorded for a primitive, null when it is not compressed. The
    // indices are those of the file, so readMeshes passes its loop counters and not the place in
    // the list of kept primitives.
    const GltfSource::DracoPrimitive* draco(std::size_t mesh, std::size_t primitive) const {
        for (const auto& d : source_.draco())
            if (d.mesh == mesh && d.primitive == primitive) return &d;
        return nullptr;
    }

    // The triangles of a primitive's corners: its list, its strip or its fan as a list.
    static std::vector<std::uint32_t> triangles(int mode, const std::vector<std::uint32_t>& order) {
        // A plain list is returned as it is, a loose corner or two at its end included; the caller
        // trims those.
        if (mode != TINYGLTF_MODE_TRIANGLE_STRIP && mode != TINYGLTF_MODE_TRIANGLE_FAN) return order;
        std::vector<std::uint32_t> list;
        // The test adds to i and does not subtract from the size, which would wrap round below
        // zero for fewer than two corners. The fan 0 1 2 3 gives 1 2 0 and 2 3 0. The strip 0 1 2
        // 3 gives 0 1 2 and 2 1 3: each second triangle swaps its first two corners, since a
        // strip's winding alternates and those faces would otherwise point backwards.
        for (std::size_t i = 0; i + 2 < order.size(); ++i) {
            if (mode == TINYGLTF_MODE_TRIANGLE_FAN) list.insert(list.end(), {order[i + 1], order[i + 2], order[0]});
            else if (i % 2 == 0) list.insert(list.end(), {order[i], order[i + 1], order[i + 2]});
            else list.insert(list.end(), {order[i + 1], order[i], order[i + 2]});
        }
        return list;
    }

    // Where a primitive's attributes come from: its accessors, or its unpacked Draco data.
    struct Attributes {
        // Both are borrowed: the Attributes must not outlive the primitive and the unpacked data
        // in readPrimitive.
        const tinygltf::Primitive* source;
        const DracoMesh* unpacked;
        int index(const std::string& name) const {
            auto it = source->attributes.find(name);
            return it == source->attributes.end() ? -1 : it->second;
        }
        bool has(const std::string& name) const { return (unpacked && unpacked->attributes.contains(name)) || index(name) >= 0; }
    };

    // Reads an attribute as a flat list of floats, replacing what out held, so that callers can
    // use one buffer for several attributes. Compressed data comes first, and a name it does not
    // hold is looked up among the ordinary accessors, as a primitive may have both.
    bool floats(const Attributes& from, const std::string& name, int components, std::vector<float>& out) {
        if (from.unpacked) {
            auto it = from.unpacked->attributes.find(name);
            if (it != from.unpacked->attributes.end()) {
                const auto& attribute = it->second;
                std::size_t n = static_cast<std::size_t>(components);
                // Sized and filled before copying, so an attribute with fewer components than
                // asked for is padded: three asked for as four get a 1 as their fourth. Components
                // beyond those asked for are skipped.
                out.assign(from.unpacked->points * n, components == 4 ? 1.0f : 0.0f);
                for (std::size_t i = 0; i < from.unpacked->points; ++i)
                    for (std::size_t c = 0; c < std::min(n, static_cast<std::size_t>(attribute.components)); ++c)
                        out[i * n + c] = attribute.values[i * static_cast<std::size_t>(attribute.components) + c];
                return true;
            }
        }
        return accessors_.floats(from.index(name), components, limits::kModelCorners, out);
    }

    // The number of components of an attribute's accessor (or unpacked data).
    int components(const Attributes& from, const std::string& name) const {
        if (from.unpacked && from.unpacked->attributes.contains(name)) return from.unpacked->attributes.at(name).components;
        int index = from.index(name);
        return index < 0
                   ? 0
                   : tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(model_.accessors[static_cast<std::size_t>(index)].type));
    }

    // Reads one primitive into plain lists. False refuses the whole model; true with keep set to
    // false leaves out just this primitive, with a warning. The steps depend on each other: the
    // material decides the coordinate set, the indices are checked before they are followed, and
    // the morph targets are read before the corners may be split.
    bool readPrimitive(std::size_t meshIndex, std::size_t primitiveIndex, ModelData::Primitive& primitive, bool& keep) {
        const auto& mesh = model_.meshes[meshIndex];
        const tinygltf::Primitive& source = mesh.primitives[primitiveIndex];
        std::string where = named("mesh", mesh.name, meshIndex);
        // tinygltf gives -1 when the file names no mode, and glTF then means triangles.
        int mode = source.mode == -1 ? TINYGLTF_MODE_TRIANGLES : source.mode;
        if (mode != TINYGLTF_MODE_TRIANGLES && mode != TINYGLTF_MODE_TRIANGLE_STRIP && mode != TINYGLTF_MODE_TRIANGLE_FAN) {
            keep = false;
            warn("a primitive of " + where + " is made of " + (mode == TINYGLTF_MODE_POINTS ? "points" : "lines") +
                 ", which are not drawn: it is left out");
            return true;
        }
        DracoMesh unpacked;
        const GltfSource::DracoPrimitive* compressed = draco(meshIndex, primitiveIndex);
        if (compressed) {
            std::string why;
            // Data that does not unpack costs only this primitive, so the reason goes in a local
            // string and from there to the warnings, not to error_.
            if (!unpackDraco(*compressed, unpacked, why)) {
                keep = false;
                warn("a Draco-compressed primitive of " + where + " is left out: " + why);
                return true;
            }
        }
        Attributes from{&source, compressed ? &unpacked : nullptr};
        primitive.material =
            source.material >= 0 && static_cast<std::size_t>(source.material) < data_.materials.size() ? source.material : -1;
        MeshData& out = primitive.mesh;
        std::vector<float> flat;
        if (!from.has("POSITION")) return fail("a primitive of " + where + " has no positions");
        if (!floats(from, "POSITION", 3, flat)) return false;
        out.positions = asVectors<glm::vec3, 3>(flat);
        std::size_t corners = out.positions.size();
        if (from.has("NORMAL")) {
            if (!floats(from, "NORMAL", 3, flat)) return false;
            out.normals = asVectors<glm::vec3, 3>(flat);
        }
        // The set must be the one the material's picture uses, which its transform may have
        // changed. When the primitive does not have that set, the first one is used, so the
        // picture still shows in some way.
        int uvSet = primitive.material >= 0 ? uvSets_[static_cast<std::size_t>(primitive.material)] : 0;
        std::string uvName = "TEXCOORD_" + std::to_string(uvSet);
        if (!from.has(uvName)) uvName = "TEXCOORD_0";
        if (from.has(uvName)) {
            if (!floats(from, uvName, 2, flat)) return false;
            out.uvs = asVectors<glm::vec2, 2>(flat);
        }
        if (from.has("COLOR_0")) {
            // The number of components must be known before reading, since it sets the step
            // through the flat list. RGB colours keep the alpha of 1 the list is filled with: (1,
            // 0.5, 0) becomes (1, 0.5, 0, 1).
            int n = components(from, "COLOR_0");
            if (n != 3 && n != 4) return fail("the colours of a primitive of " + where + " are neither RGB nor RGBA");
            if (!floats(from, "COLOR_0", n, flat)) return false;
            out.colours.resize(flat.size() / static_cast<std::size_t>(n), glm::vec4(1.0f));
            for (std::size_t i = 0; i < out.colours.size(); ++i)
                for (int c = 0; c < n; ++c) out.colours[i][c] = flat[i * static_cast<std::size_t>(n) + static_cast<std::size_t>(c)];
        }
        // Joints mean nothing without their weights, nor weights without joints, so one without
        // the other is ignored and the primitive is read as unskinned.
        if (from.has("JOINTS_0") && from.has("WEIGHTS_0")) {
            std::vector<float> joints;
            if (!floats(from, "JOINTS_0", 4, joints) || !floats(from, "WEIGHTS_0", 4, flat)) return false;
            // Joints arrive as floats and are clamped first, because converting a float outside
            // the range of a 16-bit number is undefined in C++.
            for (std::size_t i = 0; i + 3 < joints.size(); i += 4)
                out.joints.push_back(glm::u16vec4(std::clamp(joints[i], 0.0f, 65535.0f), std::clamp(joints[i + 1], 0.0f, 65535.0f),
                                                  std::clamp(joints[i + 2], 0.0f, 65535.0f), std::clamp(joints[i + 3], 0.0f, 65535.0f)));
            out.weights = asVectors<glm::vec4, 4>(flat);
        }
        std::vector<std::uint32_t> order;
        if (compressed) {
            order = unpacked.indices;
        } else if (source.indices >= 0) {
            if (!accessors_.integers(source.indices, 1, 3 * limits::kModelTriangles, order)) return false;
        } else {
            // Without indices the corners are taken in the order they are stored.
            for (std::uint32_t i = 0; i < corners; ++i) order.push_back(i);
        }
        out.indices = triangles(mode, order);
        // Whole division drops an unfinished triangle at the end: 8 indices become 6.
        out.indices.resize(out.indices.size() / 3 * 3);
        // Must come before flatten, which uses each index to look up a position. With 4 corners,
        // index 3 is the last allowed.
        for (auto index : out.indices)
            if (index >= corners) return fail(where + " names a corner past its last");
        // Needs the normals read above, as they decide whether the targets' normals are kept. It
        // must also come before flatten, as the targets match the corners as stored and are split
        // along with them.
        if (!readTargets(source, where, out)) return false;
        if (out.normals.empty()) {
            // Split before it is known to fit: the split's size is checked first.
            if (!fits(out.indices.size(), out.indices.size() / 3)) return false;
            flatten(out);
        }
        if (!sameLengths(out)) return fail("a primitive of " + where + " has lists of different lengths");
        if (!fits(out.positions.size(), out.indices.size() / 3)) return false;
        // Counted only once the primitive is accepted, so those left out take nothing from the
        // model's limits. The corners are counted after a split, as that is what will be drawn.
        corners_ += out.positions.size();
        triangles_ += out.indices.size() / 3;
        return true;
    }

    // Finds the compressed bytes through the buffer view and its buffer, checking each index
    // before it is followed, and hands them to the decoder.
    bool unpackDraco(const GltfSource::DracoPrimitive& compressed, DracoMesh& out, std::string& why) {
        if (compressed.bufferView < 0 || static_cast<std::size_t>(compressed.bufferView) >= model_.bufferViews.size()) {
            why = "its compressed data is in no buffer view";
            return false;
        }
        const auto& view = model_.bufferViews[static_cast<std::size_t>(compressed.bufferView)];
        if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model_.buffers.size()) {
            why = "its compressed data is in no buffer";
            return false;
        }
        const auto& buffer = model_.buffers[static_cast<std::size_t>(view.buffer)].data;
        // Written as a subtraction because offset plus length could wrap round and seem to fit.
        // For a buffer of 100 bytes, offset 90 and length 20, 20 is more than the 10 left and is
        // refused. The first test keeps the subtraction from going below zero.
        if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset) {
            why = "its compressed data reaches past the end of its buffer";
            return false;
        }
        return DracoMesh::decode({buffer.data() + view.byteOffset, view.byteLength}, compressed.attributes, out, why);
    }

    // Adds the primitive's morph targets to out. Too many of them refuse the model, while targets
    // that do not match the corners are dropped with a warning and the mesh is kept in its resting
    // shape.
    bool readTargets(const tinygltf::Primitive& source, const std::string& where, MeshData& out) {
        if (source.targets.empty()) return true;
        if (source.targets.size() > limits::kMorphTargets)
            return fail(where + " has " + std::to_string(source.targets.size()) + " morph targets, more than the " +
                        std::to_string(limits::kMorphTargets) + " a mesh may have");
        std::vector<float> flat;
        for (const auto& target : source.targets) {
            MeshData::MorphTarget made;
            auto position = target.find("POSITION");
            if (position != target.end()) {
                if (!accessors_.floats(position->second, 3, limits::kModelCorners, flat)) return false;
                made.positions = asVectors<glm::vec3, 3>(flat);
            }
            auto normal = target.find("NORMAL");
            // A target's normals are offsets to the mesh's own. When the mesh has none, flatten
            // makes them from its faces and there is nothing here for the offsets to be added to.
            if (normal != target.end() && !out.normals.empty()) {
                if (!accessors_.floats(normal->second, 3, limits::kModelCorners, flat)) return false;
                made.normals = asVectors<glm::vec3, 3>(flat);
            }
            // A target that moves no corner gets zero offsets and is not skipped, because weights
            // are matched to targets by their order: skipping it would give the next target its
            // weight.
            if (made.positions.empty()) made.positions.assign(out.positions.size(), glm::vec3(0.0f));
            if (made.positions.size() != out.positions.size() || (!made.normals.empty() && made.normals.size() != out.positions.size())) {
                warn("the morph targets of " + where + " do not match its corners: they are left out");
                // One target that does not match drops those already read too, so a mesh has all
                // its targets or none.
                out.targets.clear();
                return true;
            }
            out.targets.push_back(std::move(made));
        }
        return true;
    }

    // Every triangle its own three corners, with its face's normal: a mesh that gives no
    // normals is drawn faceted, as its file's makers see it.
    static void flatten(MeshData& mesh) {
        MeshData flat;
        // Writes a list out in the order of the indices, so that shared corners are repeated. The
        // indices 0 1 2 0 2 3 turn four corners into six. An empty list stays empty and still
        // means that the mesh has none.
        auto copy = [&](const auto& from, auto& to) {
            if (from.empty()) return;
            to.reserve(mesh.indices.size());
            for (auto index : mesh.indices) to.push_back(from[index]);
        };
        copy(mesh.positions, flat.positions);
        copy(mesh.uvs, flat.uvs);
        copy(mesh.colours, flat.colours);
        copy(mesh.joints, flat.joints);
        copy(mesh.weights, flat.weights);
        for (const auto& target : mesh.targets) {
            MeshData::MorphTarget moved;
            copy(target.positions, moved.positions);
            flat.targets.push_back(std::move(moved));
        }
        for (std::size_t i = 0; i + 2 < flat.positions.size(); i += 3) {
            glm::vec3 n = glm::cross(flat.positions[i + 1] - flat.positions[i], flat.positions[i + 2] - flat.positions[i]);
            float length = glm::length(n);
            // A triangle with no area has a cross product of length 0, and dividing by it would
            // give NaN. It gets a fixed normal instead.
            n = length > 0 ? n / length : glm::vec3(0, 0, 1);
            flat.normals.insert(flat.normals.end(), {n, n, n});
        }
        // The corners now lie in drawing order, so the indices just count up: 0, 1, 2 and so on.
        for (std::uint32_t i = 0; i < flat.positions.size(); ++i) flat.indices.push_back(i);
        mesh = std::move(flat);
    }

    // Normals must be there for each corner; by now they were read or made. The other lists may be
    // empty, but if not they need one entry a corner, and joints and weights must come as a pair.
    static bool sameLengths(const MeshData& mesh) {
        std::size_t n = mesh.positions.size();
        auto fits = [n](const auto& list) { return list.empty() || list.size() == n; };
        return mesh.normals.size() == n && fits(mesh.uvs) && fits(mesh.colours) && mesh.joints.size() == mesh.weights.size() &&
               fits(mesh.joints);
    }

    // Whether a primitive of so many corners and triangles fits beside those read so far.
    bool fits(std::size_t corners, std::size_t triangles) {
        // Counts against the whole model, not one primitive. The corners and triangles are passed
        // in and not yet added to the totals, so it can be asked about a split that has not been
        // made.
        if (corners_ + corners <= limits::kModelCorners && triangles_ + triangles <= limits::kModelTriangles) return true;
        return fail("it has more than the " + std::to_string(limits::kModelCorners) + " corners or " +
                    std::to_string(limits::kModelTriangles) + " triangles a model may have");
    }

    // Groups a flat list N by N: six floats make two vec3. Floats left over at the end are dropped
    // by the whole division.
    template <class Vec, int N>
    static std::vector<Vec> asVectors(const std::vector<float>& flat) {
        std::vector<Vec> out(flat.size() / N);
        for (std::size_t i = 0; i < out.size(); ++i)
            for (int c = 0; c < N; ++c) out[i][c] = flat[i * N + static_cast<std::size_t>(c)];
        return out;
    }

    bool readNodes() {
        // All nodes are made before the loop, because a node may name a child that comes later in
        // the list, and the child's parent is set at once. It also keeps the reference below valid
        // while others are changed.
        data_.nodes.resize(model_.nodes.size());
        for (std::size_t i = 0; i < model_.nodes.size(); ++i) {
            const auto& source = model_.nodes[i];
            ModelData::Node& node = data_.nodes[i];
            node.name = source.name;
            node.mesh = source.mesh >= 0 && static_cast<std::size_t>(source.mesh) < data_.meshes.size() ? source.mesh : -1;
            // Compared with the file's skins and not data_.skins, which is still empty: readSkins
            // runs after this. It stores each skin at the same index or refuses the model.
            node.skin = source.skin >= 0 && static_cast<std::size_t>(source.skin) < model_.skins.size() ? source.skin : -1;
            for (double w : source.weights) node.weights.push_back(static_cast<float>(w));
            // A matrix is split into the three parts a node stores, since animations replace
            // translation, rotation and scale one by one. The last column is the translation, the
            // lengths of the first three are the scale, and those columns divided by their lengths
            // are the rotation.
            if (source.matrix.size() == 16) {
                glm::mat4 m = glm::make_mat4(std::vector<float>(source.matrix.begin(), source.matrix.end()).data());
                node.translation = glm::vec3(m[3]);
                node.scale = {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
                node.rotation = glm::quat_cast(
                    glm::mat3(glm::vec3(m[0]) / node.scale.x, glm::vec3(m[1]) / node.scale.y, glm::vec3(m[2]) / node.scale.z));
            }
            if (source.translation.size() == 3) node.translation = {source.translation[0], source.translation[1], source.translation[2]};
            // glTF stores a quaternion as x, y, z, w, while this glm constructor takes w first.
            if (source.rotation.size() == 4)
                node.rotation = glm::quat(static_cast<float>(source.rotation[3]), static_cast<float>(source.rotation[0]),
                                          static_cast<float>(source.rotation[1]), static_cast<float>(source.rotation[2]));
            if (source.scale.size() == 3) node.scale = {source.scale[0], source.scale[1], source.scale[2]};
            for (int child : source.children) {
                // The index is tested first, as the next test uses it. A parent already set means
                // that two nodes claim the child, or one lists it twice: either would break the
                // single parent index each node has.
                if (!validNode(child) || data_.nodes[static_cast<std::size_t>(child)].parent >= 0 || child == static_cast<int>(i))
                    return fail("node " + std::to_string(i) + " has a child that is no node of its own");
                data_.nodes[static_cast<std::size_t>(child)].parent = static_cast<int>(i);
                node.children.push_back(child);
            }
        }
        // A tree, not a loop: every node reaches a root within as many steps as there are nodes.
        for (std::size_t i = 0; i < data_.nodes.size(); ++i) {
            int at = static_cast<int>(i);
            // The test on children does not catch a longer ring, as in 0 to 1 to 2 and back to 0
            // each node has just one parent. The walk up from node 0 would then go on for ever;
            // with three nodes it stops when steps reaches 4.
            for (std::size_t steps = 0; at >= 0; ++steps, at = data_.nodes[static_cast<std::size_t>(at)].parent)
                if (steps > data_.nodes.size()) return fail("the nodes form a loop");
            if (data_.nodes[i].parent < 0) data_.roots.push_back(static_cast<int>(i));
        }
        return true;
    }

    // Reads each skin's joints and one matrix for each of them. A joint that is no node refuses
    // the model, since dropping it would shift the joints after it, which corners name by their
    // place in this list.
    bool readSkins() {
        for (const auto& skin : model_.skins) {
            ModelData::Skin made;
            if (skin.joints.size() > limits::kModelJoints)
                return fail("a skin has " + std::to_string(skin.joints.size()) + " joints, more than the " +
                            std::to_string(limits::kModelJoints) + " a skin may have");
            for (int joint : skin.joints) {
                if (!validNode(joint)) return fail("a skin names a joint that is no node");
                made.joints.push_back(joint);
            }
            if (skin.inverseBindMatrices >= 0) {
                std::vector<float> flat;
                if (!accessors_.floats(skin.inverseBindMatrices, 16, limits::kModelJoints, flat)) return false;
                for (std::size_t i = 0; i + 15 < flat.size(); i += 16) made.inverseBindMatrices.push_back(glm::make_mat4(&flat[i]));
            }
            // Makes the matrices match the joints one to one. Missing ones become the identity,
            // which is what glTF means when a skin gives none, and extra ones are cut off.
            made.inverseBindMatrices.resize(made.joints.size(), glm::mat4(1.0f));
            data_.skins.push_back(std::move(made));
        }
        return true;
    }

    // The morph weights a node's mesh has, 0 for none.
    std::size_t morphWidth(int node) const {
        // The node must be a valid index. Its mesh was checked by readNodes, so it is either -1 or
        // one that exists.
        int mesh = data_.nodes[static_cast<std::size_t>(node)].mesh;
        return mesh < 0 ? 0 : data_.meshes[static_cast<std::size_t>(mesh)].weights.size();
    }

    // Reads each animation's channels into times and values of equal count. A channel that cannot
    // be played is skipped without a warning, but an accessor that cannot be read or too many keys
    // refuse the model. An animation left without channels is still stored.
    bool readAnimations() {
        std::size_t keys = 0;
        for (std::size_t a = 0; a < model_.animations.size(); ++a) {
            const auto& animation = model_.animations[a];
            ModelData::Animation made;
            // An unnamed animation gets a name made from its index, so that it can still be told
            // from the others.
            made.name = animation.name.empty() ? ModelData::defaultAnimationName(a) : animation.name;
            for (const auto& channel : animation.channels) {
                if (channel.sampler < 0 || static_cast<std::size_t>(channel.sampler) >= animation.samplers.size() ||
                    !validNode(channel.target_node))
                    continue;
                const auto& sampler = animation.samplers[static_cast<std::size_t>(channel.sampler)];
                ModelData::Channel part;
                part.node = channel.target_node;
                std::size_t components = 3;
                if (channel.target_path == "rotation") {
                    part.path = ModelData::Channel::Path::Rotation;
                    components = 4;
                } else if (channel.target_path == "scale") {
                    part.path = ModelData::Channel::Path::Scale;
                } else if (channel.target_path == "weights") {
                    part.path = ModelData::Channel::Path::Weights;
                    part.width = morphWidth(part.node);
                    // A node without morph weights has nothing to animate, and a width of 0 would
                    // make the stride below 0 too.
                    if (part.width == 0) continue;
                } else if (channel.target_path != "translation") {
                    continue;
                }
                part.step = sampler.interpolation == "STEP";
                // A cubic spline's key holds its in-tangent, its value and its out-tangent:
                // the values are kept, and played linearly between.
                std::size_t perKey = sampler.interpolation == "CUBICSPLINE" ? 3 : 1;
                std::vector<float> values;
                std::size_t width = part.path == ModelData::Channel::Path::Weights ? part.width : 1;
                if (!accessors_.floats(sampler.input, 1, limits::kAnimationKeys, part.times)) return false;
                // The sum runs over all animations, not each one. A channel skipped further down
                // has already been counted, and times shared by two channels count twice, as each
                // channel keeps its own copy.
                keys += part.times.size();
                if (keys > limits::kAnimationKeys)
                    return fail("its animations have more than the " + std::to_string(limits::kAnimationKeys) + " keys a model may have");
                // Weights are stored as single numbers, width of them for each key, while the
                // other paths are stored as vectors of 3 or 4.
                int shape = part.path == ModelData::Channel::Path::Weights ? 1 : static_cast<int>(components);
                if (!accessors_.floats(sampler.output, shape, part.times.size() * perKey * width, values)) return false;
                // The floats one key takes. A rotation on a cubic spline has 3 * 1 * 4 = 12, and
                // its value starts at 12 / 3 = 4, after the in-tangent. Two morph weights on a
                // spline take 3 * 2 = 6 and start at 2. Without a spline the value starts at 0.
                std::size_t stride = perKey * width * (part.path == ModelData::Channel::Path::Weights ? 1 : components);
                // The exact count is what keeps the pointer below inside the list: each key has
                // its full stride. It also rules out empty times, for which back() further down
                // would be undefined.
                if (part.times.empty() || values.size() != part.times.size() * stride) continue;
                std::size_t middle = perKey == 3 ? stride / 3 : 0;
                for (std::size_t k = 0; k < part.times.size(); ++k) {
                    const float* v = &values[k * stride + middle];
                    // Weights go in one flat list, width for each key, as their number differs
                    // between meshes. Other values are stored as four floats, and the fourth is
                    // read only for a rotation: for a vector of 3 at the last key it would lie
                    // past the end.
                    if (part.path == ModelData::Channel::Path::Weights) part.weights.insert(part.weights.end(), v, v + width);
                    else part.values.push_back({v[0], v[1], v[2], components == 4 ? v[3] : 0.0f});
                }
                // Times must not run backwards, though equal ones are allowed. The line below also
                // relies on this, as it takes the last time for the longest.
                if (!std::is_sorted(part.times.begin(), part.times.end())) continue;
                made.length = std::max(made.length, part.times.back());
                made.channels.push_back(std::move(part));
            }
            // Stored even when empty, so that the default names, which are made from the file's
            // index, agree with the place in this list.
            data_.animations.push_back(std::move(made));
        }
        return true;
    }

    // The model, the source and the error string belong to the caller and must outlive the Reader.
    const tinygltf::Model& model_;
    const GltfSource& source_;
    std::string& error_;
    GltfAccessors accessors_;
    ModelData data_;
    std::vector<int> uvSets_;  // each material's picture coordinate set
    // Running totals of the accepted primitives, corners and triangles, which fits compares with
    // the limits of a whole model.
    std::size_t corners_ = 0;
    std::size_t triangles_ = 0;
};

}  // namespace

// Reads a model from memory. The path gives the folder for the names the file refers to, and
// neighbours supplies the contents of those files. On failure the result is empty and error holds
// one sentence, whichever step failed.
std::optional<ModelData> ModelData::read(std::span<const std::uint8_t> bytes, const std::string& path, const ReadFile& neighbours,
                                         std::string& error) {
    auto fail = [&](const std::string& why) {
        // The reason may quote the loader or the file at length, so it is cut to 300 characters,
        // and a step that failed without a word still gives a message.
        error = "the model cannot be read: " + excerpt(why.empty() ? std::string("unknown reason") : why, 300);
        return std::nullopt;
    };
    if (bytes.empty()) return fail("the file is empty");
    std::string why;
    auto source = GltfSource::prepare(bytes, why);
    if (!source) return fail(why);
    tinygltf::TinyGLTF loader;
    // Both must be set before loading, as the loader calls them while it parses: the pictures go
    // through loadPicture with its limits and the files through the neighbours function.
    loader.SetImageLoader(loadPicture, nullptr);
    loader.SetFsCallbacks(source->callbacks(neighbours));
    tinygltf::Model model;
    std::string warning;
    // What is parsed is the prepared data, not the caller's bytes, and the source must stay alive
    // until the Reader is done, as it also holds the Draco primitives.
    auto prepared = source->bytes();
    bool loaded = source->binary() ? loader.LoadBinaryFromMemory(&model, &why, &warning, prepared.data(),
                                                                 static_cast<unsigned int>(prepared.size()), folderOfPath(path))
                                   : loader.LoadASCIIFromString(&model, &why, &warning, reinterpret_cast<const char*>(prepared.data()),
                                                                static_cast<unsigned int>(prepared.size()), folderOfPath(path));
    if (!loaded) return fail(why);
    // The Reader copies what it needs, so the result stays valid after the loader's model and the
    // source are gone at the end of this function.
    auto data = Reader(model, *source, why).read();
    if (!data) return fail(why);
    return data;
}

// For a model that must bring everything within its own bytes: a request for a neighbouring file
// is answered with a failure that names it.
std::optional<ModelData> ModelData::loadBinary(const std::vector<std::uint8_t>& bytes, std::string& error) {
    return read(
        bytes, "model.glb",
        [](const std::string& path, std::vector<std::uint8_t>&, std::string& why) {
            why = "no file '" + excerpt(path, 60) + "' beside it";
            return false;
        },
        error);
}

// Reads a model from disk. An empty file opens well and is refused later, by read.
std::optional<ModelData> ModelData::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "the model '" + excerpt(path) + "' cannot be opened";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The files it names are read from its own folder and below it, never through a link.
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // The folder is captured by value, so the function does not depend on this call's variables.
    ReadFile beside = [folder](const std::string& name, std::vector<std::uint8_t>& out, std::string& why) {
        std::error_code ignored;
        std::filesystem::path file = folder / name;
        // The error codes keep these checks from throwing. When the file cannot be examined,
        // is_regular_file is false and the file is refused like one that does not exist.
        if (std::filesystem::is_symlink(file, ignored) || !std::filesystem::is_regular_file(file, ignored)) {
            why = "no file '" + excerpt(name, 60) + "' beside it";
            return false;
        }
        std::ifstream neighbour(file, std::ios::binary);
        out.assign(std::istreambuf_iterator<char>(neighbour), std::istreambuf_iterator<char>());
        return static_cast<bool>(neighbour) || neighbour.eof();
    };
    // Only the file's name is passed on, without its folder, since the function above puts the
    // folder in front of each name itself; passing the full path could add it twice.
    return read(bytes, std::filesystem::path(path).filename().string(), beside, error);
}

}  // namespace engine
