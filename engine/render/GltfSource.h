#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/render/TinyGltf.h"

namespace engine {

// A glTF file made ready for the glTF library, and the files it names served to it.
//
// The library cannot take a primitive compressed with Draco without unpacking it itself,
// which it does without checking what the file says: such primitives are taken aside here
// (the place of their compressed bytes and their attributes) and their index lists dropped
// from the text the library reads, so that the model's own reader unpacks them, checked.
//
// The files a model names are read only through the reader given, by paths that stay
// inside the model's source: a name that climbs out of it ("../") or starts at the root
// reads as missing.
class GltfSource {
public:
    using ReadFile = std::function<bool(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why)>;
    struct DracoPrimitive {
        std::size_t mesh = 0, primitive = 0;
        int bufferView = -1;
        std::map<std::string, int> attributes;  // a glTF attribute's name to its id in the compressed data
    };

    // Nothing, with the reason, for a binary file whose chunks do not hold together, or a
    // text whose Draco primitives cannot be found for a JSON error.
    [[nodiscard]] static std::optional<GltfSource> prepare(std::span<const std::uint8_t> bytes, std::string& why);

    bool binary() const { return binary_; }
    // The bytes to give the library (the file's own when nothing was taken aside).
    std::span<const std::uint8_t> bytes() const { return rewritten_.empty() ? original_ : rewritten_; }
    const std::vector<DracoPrimitive>& draco() const { return draco_; }

    // The library's file access, through `read`; the files it asks for are read once.
    tinygltf::FsCallbacks callbacks(const ReadFile& read);

private:
    GltfSource() = default;
    [[nodiscard]] bool takeDracoAside(std::string& json, std::string& why);

    std::span<const std::uint8_t> original_;
    std::vector<std::uint8_t> rewritten_;
    bool binary_ = false;
    std::vector<DracoPrimitive> draco_;
    const ReadFile* read_ = nullptr;
    std::map<std::string, std::vector<std::uint8_t>> fetched_;
};

}  // namespace engine
