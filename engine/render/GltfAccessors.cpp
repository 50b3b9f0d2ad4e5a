/*
 * Turns glTF accessors into flat lists of numbers. Both public reads go through one template,
 * which checks the accessor, sizes the output, copies the elements from the buffer view and then
 * lays the sparse replacements over them; they differ only in the function that converts one
 * component. Bytes are reached only through a Span whose whole range has been checked against its
 * view and buffer. The first failed check writes the reason to the caller's string and ends the
 * read, so the output counts only when the result is true.
 */
#include "engine/render/GltfAccessors.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Signed values are widened with their sign, so the byte 0xFE becomes 0xFFFFFFFE and a cast back
// to a signed 32-bit number gives -2. The wider types are copied with memcpy because the address
// in the buffer need not be aligned for them.
std::uint32_t rawValue(int componentType, const unsigned char* p) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return *p;
        case TINYGLTF_COMPONENT_TYPE_BYTE: return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(*p)));
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, p, sizeof v);
            return componentType == TINYGLTF_COMPONENT_TYPE_SHORT
                       ? static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(v)))
                       : v;
        }
        default: {
            std::uint32_t v;
            std::memcpy(&v, p, sizeof v);
            return v;
        }
    }
}

// Normalised signed values are divided by the largest positive value, so the lowest one falls just
// below -1 and is clamped: a byte of -128 gives about -1.008, then -1. An unsigned byte of 51
// gives 0.2.
float floatValue(int componentType, bool normalized, const unsigned char* p) {
    if (componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
        float v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    std::uint32_t raw = rawValue(componentType, p);
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            auto v = static_cast<float>(static_cast<std::int32_t>(raw));
            return normalized ? std::max(v / 127.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            auto v = static_cast<float>(static_cast<std::int32_t>(raw));
            return normalized ? std::max(v / 32767.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? static_cast<float>(raw) / 255.0f : static_cast<float>(raw);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return normalized ? static_cast<float>(raw) / 65535.0f : static_cast<float>(raw);
        default: return static_cast<float>(raw);
    }
}

}  // namespace

// Returns false so that a caller can report and leave in one statement; check() follows it with a
// comma and null, as it returns a pointer.
bool GltfAccessors::fail(const std::string& why) {
    error_ = "accessor " + why;
    return false;
}

// An index out of range gives 0 and leaves the error text alone, unlike the reads.
std::size_t GltfAccessors::count(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= model_.accessors.size()) return 0;
    return model_.accessors[static_cast<std::size_t>(index)].count;
}

// Runs before anything is allocated. The limit counts elements, not components, and a component
// size of zero or less is refused here because read() later divides by it.
const tinygltf::Accessor* GltfAccessors::check(int index, int components, std::size_t most) {
    if (index < 0 || static_cast<std::size_t>(index) >= model_.accessors.size()) return fail("index out of range"), nullptr;
    const auto& accessor = model_.accessors[static_cast<std::size_t>(index)];
    std::string name = std::to_string(index);
    if (tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type)) != components)
        return fail(name + " has the wrong shape"), nullptr;
    if (tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor.componentType)) <= 0)
        return fail(name + " has an unknown component type"), nullptr;
    if (accessor.count > most)
        return fail(name + " holds " + std::to_string(accessor.count) + " elements, more than the " + std::to_string(most) +
                    " a model may have there"),
               nullptr;
    return &accessor;
}

bool GltfAccessors::span(int view, std::size_t offset, std::size_t count, std::size_t elementSize, std::size_t stride, Span& out,
                         const std::string& what) {
    if (view < 0 || static_cast<std::size_t>(view) >= model_.bufferViews.size()) return fail(what + " has no buffer view");
    const auto& bufferView = model_.bufferViews[static_cast<std::size_t>(view)];
    if (bufferView.buffer < 0 || static_cast<std::size_t>(bufferView.buffer) >= model_.buffers.size()) return fail(what + " has no buffer");
    std::size_t bufferSize = model_.buffers[static_cast<std::size_t>(bufferView.buffer)].data.size();
    // A stride of 0 is the view's own, or the elements' size when the view has none.
    if (stride == 0) stride = bufferView.byteStride ? bufferView.byteStride : elementSize;
    // The last element's end must lie inside both the view and the buffer.
    std::size_t start = bufferView.byteOffset + offset;
    // The last element needs only its own bytes, not a whole stride: 3 elements of 12 bytes at a
    // stride of 16 end at 2 * 16 + 12 = 44, not 48. A count of 0 is handled apart, since count - 1
    // would wrap.
    std::size_t end = count == 0 ? start : start + (count - 1) * stride + elementSize;
    // The view's length is compared with what is left after its offset, a subtraction that cannot
    // wrap once the first test has passed. An end that wrapped to below the start is refused as
    // well.
    if (bufferView.byteOffset > bufferSize || bufferView.byteLength > bufferSize - bufferView.byteOffset ||
        end > bufferView.byteOffset + bufferView.byteLength || end < start)
        return fail(what + " reaches past the end of its buffer");
    // The Span points into the model's own buffer and holds no copy, so it is good only while that
    // buffer is unchanged.
    out = {model_.buffers[static_cast<std::size_t>(bufferView.buffer)].data.data() + start, stride};
    return true;
}

template <class Out, class Convert>
bool GltfAccessors::read(int index, int components, std::size_t most, std::vector<Out>& out, Convert convert) {
    const tinygltf::Accessor* accessor = check(index, components, most);
    if (!accessor) return false;
    std::string name = std::to_string(index);
    auto size = static_cast<std::size_t>(tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor->componentType)));
    auto n = static_cast<std::size_t>(components);
    // Filled with zeros first, so elements that neither a view nor the sparse list supplies are
    // already right.
    out.assign(accessor->count * n, Out{});
    // Strided source elements are packed tightly on the way out. For three floats at a stride of
    // 16, component 1 of element 2 is read at byte 2 * 16 + 4 = 36 and written to out[7].
    auto copy = [&](const Span& from, std::size_t element, std::size_t into) {
        for (std::size_t c = 0; c < n; ++c) out[into * n + c] = convert(*accessor, from.start + element * from.stride + c * size);
    };
    // Without a view the elements are zeros (a sparse accessor lists the rest).
    if (accessor->bufferView >= 0) {
        Span values;
        if (!span(accessor->bufferView, accessor->byteOffset, accessor->count, size * n, 0, values, name)) return false;
        // Every element must begin a whole number of components after the first: floats at a
        // stride of 14 are refused, at 16 accepted.
        if (values.stride % size != 0) return fail(name + " has a stride that does not fit its elements");
        for (std::size_t i = 0; i < accessor->count; ++i) copy(values, i, i);
    }
    if (!accessor->sparse.isSparse) return true;
    const auto& sparse = accessor->sparse;
    // The sign is tested before the cast, which would turn a negative count into a huge one.
    if (sparse.count < 0 || static_cast<std::size_t>(sparse.count) > accessor->count)
        return fail(name + " replaces more elements than it has");
    int indexType = sparse.indices.componentType;
    auto indexSize = static_cast<std::size_t>(tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(indexType)));
    if (indexType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && indexType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        indexType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
        return fail(name + " lists its replaced elements in numbers of an unknown kind");
    Span indices, values;
    auto count = static_cast<std::size_t>(sparse.count);
    // Negative offsets are refused before their casts. Both lists are read as tightly packed:
    // passing the element size as the stride keeps span() from taking the view's own.
    if (sparse.indices.byteOffset < 0 || sparse.values.byteOffset < 0 ||
        !span(sparse.indices.bufferView, static_cast<std::size_t>(sparse.indices.byteOffset), count, indexSize, indexSize, indices,
              name + "'s replaced elements") ||
        !span(sparse.values.bufferView, static_cast<std::size_t>(sparse.values.byteOffset), count, size * n, size * n, values,
              name + "'s replacements"))
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        // The index comes from the file and decides where copy() writes, so it is checked against
        // the element count first. When an index is listed twice, the later replacement stays.
        std::uint32_t at = rawValue(indexType, indices.start + i * indexSize);
        if (at >= accessor->count) return fail(name + " replaces an element past its last");
        copy(values, i, at);
    }
    return true;
}

bool GltfAccessors::floats(int index, int components, std::size_t most, std::vector<float>& out) {
    return read(index, components, most, out,
                [](const tinygltf::Accessor& a, const unsigned char* p) { return floatValue(a.componentType, a.normalized, p); });
}

// Floats are refused because rawValue would hand back their bit pattern as a number. An index out
// of range passes this test and is reported by check() inside read(). Negative integers arrive as
// their 32-bit pattern, -1 as 4294967295.
bool GltfAccessors::integers(int index, int components, std::size_t most, std::vector<std::uint32_t>& out) {
    if (index >= 0 && static_cast<std::size_t>(index) < model_.accessors.size() &&
        model_.accessors[static_cast<std::size_t>(index)].componentType == TINYGLTF_COMPONENT_TYPE_FLOAT)
        return fail(std::to_string(index) + "'s whole numbers are stored as floats");
    return read(index, components, most, out,
                [](const tinygltf::Accessor& a, const unsigned char* p) { return rawValue(a.componentType, p); });
}

}  // namespace engine
