/*
 * Prepares a glTF file's bytes for the library and answers the library's file requests. prepare()
 * finds the JSON text, and only if that mentions the Draco extension does it parse the text, note
 * the compressed primitives and build new bytes around the changed text. Otherwise bytes() is a
 * view of the caller's own data, which must then outlive this object. The file callbacks share a
 * small store: the question whether a file exists fills it, and the read that follows empties it.
 */
#include "engine/render/GltfSource.h"

#include <cstring>
#include <string_view>

#include "engine/core/JsonParse.h"
#include "engine/core/RelativePath.h"

namespace engine {

namespace {

constexpr std::uint32_t kGlbMagic = 0x46546C67;   // "glTF"
constexpr std::uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
constexpr const char* kDraco = "KHR_draco_mesh_compression";

// Does no range check, so the caller must know that four bytes exist at this place. The word is
// taken in the machine's byte order, and putWord writes it back the same way.
std::uint32_t word(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

void putWord(std::vector<std::uint8_t>& out, std::uint32_t v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof v);
}

// The JSON chunk of a binary file: its offset and length, checked against the file.
bool jsonChunk(std::span<const std::uint8_t> bytes, std::size_t& offset, std::size_t& length, std::string& why) {
    // 20 bytes are the file header of 12 and the first chunk's header of 8, whose length is at 12
    // and type at 16. This test also keeps the subtraction of 20 below from wrapping.
    if (bytes.size() < 20 || word(bytes, 0) != kGlbMagic) {
        why = "not a binary glTF file";
        return false;
    }
    length = word(bytes, 12);
    if (word(bytes, 16) != kJsonChunk || length > bytes.size() - 20) {
        why = "its first chunk is no JSON inside the file";
        return false;
    }
    offset = 20;
    return true;
}

}  // namespace

std::optional<GltfSource> GltfSource::prepare(std::span<const std::uint8_t> bytes, std::string& why) {
    GltfSource source;
    source.original_ = bytes;
    source.binary_ = bytes.size() >= 4 && word(bytes, 0) == kGlbMagic;
    std::size_t offset = 0, length = bytes.size();
    // A file that is no binary glTF is left for the library to refuse with its reason.
    if (source.binary_ && !jsonChunk(bytes, offset, length, why)) return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()) + offset, length);
    // A plain text search spares most files the parsing. The name may also stand outside a
    // primitive, in a list of used extensions for instance; then the text is parsed and written
    // again with nothing taken aside.
    if (text.find(kDraco) == std::string_view::npos) return source;
    std::string json(text);
    if (!source.takeDracoAside(json, why)) return std::nullopt;
    if (!source.binary_) {
        source.rewritten_.assign(json.begin(), json.end());
        return source;
    }
    // The binary file again, around its new JSON chunk (padded with spaces to a whole word).
    while (json.size() % 4) json.push_back(' ');
    // Whatever follows the JSON chunk is copied unchanged. A new text of 101 bytes is padded to
    // 104, so the total is 124 plus those remaining bytes, and both length words in the headers
    // are written to match.
    std::size_t rest = offset + length;
    std::size_t total = 20 + json.size() + (bytes.size() - rest);
    auto& out = source.rewritten_;
    out.reserve(total);
    putWord(out, kGlbMagic);
    putWord(out, word(bytes, 4));
    putWord(out, static_cast<std::uint32_t>(total));
    putWord(out, static_cast<std::uint32_t>(json.size()));
    putWord(out, kJsonChunk);
    out.insert(out.end(), json.begin(), json.end());
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(rest), bytes.end());
    return source;
}

// Records each compressed primitive by its positions in the mesh and primitive arrays. Parts of an
// unexpected shape are skipped, not refused, and without a mesh list the text stays as it was.
bool GltfSource::takeDracoAside(std::string& json, std::string& why) {
    std::optional<nlohmann::json> parsed = parseJson(json, why);
    if (!parsed) return false;
    nlohmann::json& root = *parsed;
    if (!root.is_object() || !root.contains("meshes") || !root["meshes"].is_array()) return true;
    auto& meshes = root["meshes"];
    for (std::size_t m = 0; m < meshes.size(); ++m) {
        if (!meshes[m].is_object() || !meshes[m].contains("primitives") || !meshes[m]["primitives"].is_array()) continue;
        auto& primitives = meshes[m]["primitives"];
        for (std::size_t p = 0; p < primitives.size(); ++p) {
            auto& primitive = primitives[p];
            if (!primitive.is_object() || !primitive.contains("extensions") || !primitive["extensions"].is_object() ||
                !primitive["extensions"].contains(kDraco))
                continue;
            const auto& extension = primitive["extensions"][kDraco];
            // The buffer view stays -1 when the extension names none as a whole number, and the
            // primitive is recorded all the same.
            DracoPrimitive taken{m, p, -1, {}};
            if (extension.is_object() && extension.contains("bufferView") && extension["bufferView"].is_number_integer())
                taken.bufferView = extension["bufferView"].get<int>();
            if (extension.is_object() && extension.contains("attributes") && extension["attributes"].is_object())
                for (const auto& [name, id] : extension["attributes"].items())
                    if (id.is_number_integer()) taken.attributes[name] = id.get<int>();
            primitive.erase("indices");
            draco_.push_back(std::move(taken));
        }
    }
    json = root.dump();
    return true;
}

// The callbacks hold plain pointers to this object and to the reader, so neither may be moved or
// destroyed while the library uses them.
tinygltf::FsCallbacks GltfSource::callbacks(const ReadFile& read) {
    read_ = &read;
    tinygltf::FsCallbacks fs{};
    fs.user_data = this;
    fs.ExpandFilePath = [](const std::string& path, void*) { return path; };
    // The library asks whether a file is there before it reads it: the answer reads it.
    fs.FileExists = [](const std::string& path, void* user) {
        auto* self = static_cast<GltfSource*>(user);
        // Both callbacks look files up by the normalised path, so different spellings of one path
        // share an entry.
        auto normal = normaliseRelativePath(path);
        if (!normal) return false;
        if (self->fetched_.contains(*normal)) return true;
        std::vector<std::uint8_t> bytes;
        std::string why;
        if (!(*self->read_)(*normal, bytes, why)) return false;
        self->fetched_[*normal] = std::move(bytes);
        return true;
    };
    fs.ReadWholeFile = [](std::vector<unsigned char>* out, std::string* error, const std::string& path, void* user) {
        auto* self = static_cast<GltfSource*>(user);
        auto normal = normaliseRelativePath(path);
        auto it = normal ? self->fetched_.find(*normal) : self->fetched_.end();
        if (it == self->fetched_.end()) {
            if (error) *error = "not found";
            return false;
        }
        *out = std::move(it->second);
        // The entry's bytes have been moved out, so it is removed; left in place, it would make a
        // later request find an empty file.
        self->fetched_.erase(it);
        return true;
    };
    fs.WriteWholeFile = [](std::string* error, const std::string&, const std::vector<unsigned char>&, void*) {
        if (error) *error = "a model is only read";
        return false;
    };
    return fs;
}

}  // namespace engine
