/*
 * Stands in for a device gallery by writing pictures into a folder per album. Permission requests
 * and saves are both traced, refused or failed saves too. A save goes to a temporary file first
 * and counts as saved only once the rename has succeeded.
 */
#include "engine/platform/FolderGallery.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"

namespace engine {

namespace {
// An album or file name that stays inside the gallery's folder.
bool isPlainName(const std::string& name) {
    // Refuses "..", "a/b" and the like; an embedded zero byte would cut the path short at the
    // system call.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}
}  // namespace

GalleryPermission FolderGallery::requestPermission(bool readOnly) {
    trace_.emit("gallery_permission", {{"read_only", readOnly}, {"answer", static_cast<int>(permission_)}});
    return permission_;
}

Gallery::SaveResult FolderGallery::saveImageToAlbum(const std::vector<std::uint8_t>& png, const std::string& album,
                                                    const std::string& fileName) {
    SaveResult result{permission_, false};
    if (permission_ == GalleryPermission::Granted && isPlainName(album) && isPlainName(fileName) && !png.empty()) {
        namespace fs = std::filesystem;
        std::error_code error;
        fs::path folder = fs::path(folder_) / album;
        // The error is not tested here: without the folder the stream below fails to open and the
        // save is reported as failed.
        fs::create_directories(folder, error);
        // Written beside the old picture and moved over it, so a failed write keeps the old one.
        fs::path target = folder / fileName;
        // In the same folder, so the rename need not cross file systems.
        fs::path partial = folder / (fileName + ".part");
        {
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            // Flushing first makes errors of still buffered bytes count; the scope then closes the
            // file before it is moved.
            result.saved = static_cast<bool>(out.flush());
        }
        if (result.saved) fs::rename(partial, target, error);
        if (!result.saved || error) {
            result.saved = false;
            // Clears away the partial file; whether that works does not change the result.
            fs::remove(partial, error);
        }
    }
    trace_.emit("gallery_save", {{"album", album}, {"file", fileName}, {"saved", result.saved}});
    return result;
}

}  // namespace engine
