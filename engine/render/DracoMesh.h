#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace engine {

// A mesh primitive compressed with Draco, unpacked: the attributes a model asks for by
// their glTF names (each as floats, its components one after the other, a point at a
// time) and the triangles as point indices. What the data says is checked before it is
// used: the number of points and triangles against the limits on outside input, every
// attribute's presence and every point's entry in it.
struct DracoMesh {
    struct Attribute {
        int components = 0;
        std::vector<float> values;
    };
    std::size_t points = 0;
    std::map<std::string, Attribute> attributes;
    std::vector<std::uint32_t> indices;

    // `attributes`: a glTF attribute's name to its id in the compressed data. False, with
    // the reason, when the bytes are no Draco mesh or do not give what is asked for.
    [[nodiscard]] static bool decode(std::span<const std::uint8_t> bytes, const std::map<std::string, int>& attributes, DracoMesh& out,
                                     std::string& why);
};

}  // namespace engine
