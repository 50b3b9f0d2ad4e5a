#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

// How each kind of asset that a saved object tree may hold (a model, a picture, a clip) is
// made from its file's bytes: one type and decoder a file ending (".glb"), registered by the
// folder that owns the type. A decoder may run on any thread: it touches nothing but its
// bytes, and the other files of the same source that its file names (a text model's
// buffers and pictures, an animation's images), which it reads through `neighbours`.
class AssetTypes {
public:
    // Another file of the same source by its path there ("files/robot.bin"); false, with
    // the reason, when there is none.
    using ReadNeighbour = std::function<bool(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why)>;
    using Decode = std::function<std::shared_ptr<const void>(std::span<const std::uint8_t> bytes, const std::string& path,
                                                             const ReadNeighbour& neighbours, std::string& why)>;
    struct Kind {
        std::type_index type;
        Decode decode;
    };

    template <class T>
    void add(const std::string& ending,
             std::function<std::shared_ptr<const T>(std::span<const std::uint8_t>, const std::string&, std::string&)> decode) {
        add<T>(
            ending,
            std::function<std::shared_ptr<const T>(std::span<const std::uint8_t>, const std::string&, const ReadNeighbour&, std::string&)>(
                [decode](std::span<const std::uint8_t> bytes, const std::string& path, const ReadNeighbour&, std::string& why) {
                    return decode(bytes, path, why);
                }));
    }
    // A kind whose files name other files of their source.
    template <class T>
    void add(const std::string& ending,
             std::function<std::shared_ptr<const T>(std::span<const std::uint8_t>, const std::string&, const ReadNeighbour&, std::string&)>
                 decode) {
        kinds_.insert_or_assign(
            ending, Kind{std::type_index(typeid(T)),
                         [decode](std::span<const std::uint8_t> bytes, const std::string& path, const ReadNeighbour& neighbours,
                                  std::string& why) -> std::shared_ptr<const void> { return decode(bytes, path, neighbours, why); }});
    }
    // The kind of a file by its ending (lower case, with the dot); null when none is known.
    const Kind* kindOf(const std::string& path) const {
        auto dot = path.rfind('.');
        if (dot == std::string::npos) return nullptr;
        std::string ending = path.substr(dot);
        for (char& c : ending) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        auto it = kinds_.find(ending);
        return it == kinds_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, Kind> kinds_;
};

}  // namespace engine
