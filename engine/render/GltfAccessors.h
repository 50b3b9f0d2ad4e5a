#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/TinyGltf.h"

namespace engine {

// Reads a glTF model's accessors as numbers after checking that every element lies inside
// its buffer: floats (normalised integers become 0 to 1, or -1 to 1 when signed), or whole
// numbers. An accessor without a buffer view reads as zeros; a sparse one has its listed
// elements replaced. Each read is held to a most number of elements, so that a small file
// cannot ask for a large allocation.
class GltfAccessors {
public:
    GltfAccessors(const tinygltf::Model& model, std::string& error) : model_(model), error_(error) {}

    [[nodiscard]] bool floats(int index, int components, std::size_t most, std::vector<float>& out);
    [[nodiscard]] bool integers(int index, int components, std::size_t most, std::vector<std::uint32_t>& out);
    // The accessor's element count, 0 for none.
    std::size_t count(int index) const;

private:
    // Where the bytes of elements of a kind lie in a buffer, each checked.
    struct Span {
        const unsigned char* start = nullptr;
        std::size_t stride = 0;
    };
    bool fail(const std::string& why);
    const tinygltf::Accessor* check(int index, int components, std::size_t most);
    // The bytes of `count` elements of `elementSize` bytes at `offset` into a buffer view.
    bool span(int view, std::size_t offset, std::size_t count, std::size_t elementSize, std::size_t stride, Span& out,
              const std::string& what);
    template <class Out, class Convert>
    bool read(int index, int components, std::size_t most, std::vector<Out>& out, Convert convert);

    const tinygltf::Model& model_;
    std::string& error_;
};

}  // namespace engine
