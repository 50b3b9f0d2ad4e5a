/*
 * Unpacks Draco-compressed bytes into a flat index list and one float array per requested
 * attribute. The steps run from the geometry type through decoding and size limits to the indices
 * and attributes, and the first failure puts its reason in why and returns false. By then out may
 * be partly filled, so callers should use it only after true.
 */
#include "engine/render/DracoMesh.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wcast-align"
#include <draco/compression/decode.h>
#include <draco/core/decoder_buffer.h>
#pragma GCC diagnostic pop

#include "engine/core/InputLimits.h"

namespace engine {

bool DracoMesh::decode(std::span<const std::uint8_t> bytes, const std::map<std::string, int>& attributes, DracoMesh& out,
                       std::string& why) {
    draco::DecoderBuffer buffer;
    buffer.Init(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // This reads the type without moving the buffer on, so the decoder below still starts at the
    // first byte.
    auto kind = draco::Decoder::GetEncodedGeometryType(&buffer);
    if (!kind.ok() || kind.value() != draco::TRIANGULAR_MESH) {
        why = "its compressed data is no Draco mesh";
        return false;
    }
    draco::Decoder decoder;
    auto decoded = decoder.DecodeMeshFromBuffer(&buffer);
    if (!decoded.ok() || !decoded.value()) {
        why = "its compressed data does not unpack: " + (decoded.ok() ? std::string("no mesh") : decoded.status().error_msg_string());
        return false;
    }
    const draco::Mesh& mesh = *decoded.value();
    out.points = mesh.num_points();
    // Checked before the arrays below are sized from these counts.
    if (out.points > limits::kModelCorners || mesh.num_faces() > limits::kModelTriangles) {
        why = "it unpacks into " + std::to_string(out.points) + " corners and " + std::to_string(mesh.num_faces()) +
              " triangles, more than a model may have";
        return false;
    }
    out.indices.clear();
    out.indices.reserve(static_cast<std::size_t>(mesh.num_faces()) * 3);
    for (draco::FaceIndex f(0); f < mesh.num_faces(); ++f)
        for (int corner = 0; corner < 3; ++corner) out.indices.push_back(mesh.face(f)[corner].value());
    for (const auto& [name, id] : attributes) {
        // A negative id counts as missing; cast to unsigned it would become a large id instead.
        const draco::PointAttribute* attribute = id >= 0 ? mesh.GetAttributeByUniqueId(static_cast<std::uint32_t>(id)) : nullptr;
        if (!attribute || attribute->num_components() <= 0 || attribute->num_components() > 4) {
            why = "its compressed data has no usable " + name;
            return false;
        }
        Attribute& made = out.attributes[name];
        made.components = attribute->num_components();
        // Values lie point after point: with 3 components, point 2 starts at index 6.
        made.values.assign(out.points * static_cast<std::size_t>(made.components), 0.0f);
        for (draco::PointIndex p(0); p < static_cast<std::uint32_t>(out.points); ++p) {
            // Points may share a stored value, so each is looked up through the mapping and
            // written out in full. One index then serves every attribute.
            draco::AttributeValueIndex entry = attribute->mapped_index(p);
            // The entry is checked against the attribute's size before ConvertValue reads it.
            if (entry.value() >= attribute->size() ||
                !attribute->ConvertValue<float>(entry, static_cast<std::int8_t>(made.components),
                                                &made.values[p.value() * static_cast<std::size_t>(made.components)])) {
                why = "its compressed " + name + " does not read";
                return false;
            }
        }
    }
    return true;
}

}  // namespace engine
