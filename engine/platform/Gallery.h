#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// What the system answers when the app asks for the photo gallery.
enum class GalleryPermission { Denied = 0, Granted = 1, ShouldAsk = 2 };

// The device's photo gallery: its permission, the app's settings page, and saving a
// picture into a named album.
class Gallery {
public:
    virtual ~Gallery() = default;
    // Asks for the gallery (only to read it when `readOnly`); the answer comes at once.
    virtual GalleryPermission requestPermission(bool readOnly) = 0;
    virtual bool canOpenSettings() const = 0;
    virtual void openSettings() = 0;

    struct SaveResult {
        GalleryPermission permission = GalleryPermission::Denied;
        bool saved = false;
    };
    // Stores PNG bytes in the album under the file name, replacing a picture of that name.
    virtual SaveResult saveImageToAlbum(const std::vector<std::uint8_t>& png, const std::string& album, const std::string& fileName) = 0;
};

}  // namespace engine
