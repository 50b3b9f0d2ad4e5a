/*
 * Turns PNG or JPEG bytes into RGBA pixels through stb_image, and pixels back into PNG bytes
 * through stb_image_write. load() reads a file and hands its bytes to decode(), which checks the
 * size in the header before stb decodes anything. A failure comes back as an empty optional or an
 * empty vector.
 */
#include "engine/storage/Picture.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "engine/core/FileBytes.h"
#include "engine/core/PictureHeader.h"

namespace engine {

std::optional<Picture> Picture::load(const std::string& path) {
    auto bytes = readFileBytes(path);
    std::string why;
    return bytes ? decode(*bytes, why) : std::nullopt;
}

std::optional<Picture> Picture::decode(std::span<const std::uint8_t> bytes, std::string& why) {
    // The size is read from the header first: a picture too large to decode takes nothing.
    auto header = PictureHeader::read(bytes);
    // stb takes the length as an int, so longer input is refused before the cast below.
    if (!header || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        why = "not a PNG or JPEG picture";
        return std::nullopt;
    }
    if (!header->fits(why)) return std::nullopt;
    int width = 0, height = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds, so the copy below can
    // count on width * height * 4 bytes.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!pixels) {
        why = "a PNG or JPEG picture that does not decode";
        return std::nullopt;
    }
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(pixels);
    return picture;
}

std::vector<std::uint8_t> Picture::encodePng() const {
    std::vector<std::uint8_t> bytes;
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) return bytes;
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* from = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), from, from + size);
    };
    // A failed write may already have appended something, so the partial output is dropped.
    if (!stbi_write_png_to_func(append, &bytes, width, height, 4, rgba.data(), width * 4)) bytes.clear();
    return bytes;
}

}  // namespace engine
