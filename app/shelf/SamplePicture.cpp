/*
 * Stores one PNG in the place that suits the platform and tells the caller whether it arrived.
 * prepare runs first and readies the album folder or the gallery; save then picks the platform's
 * road. On Android the bytes go to the data folder first and are moved into the album folder from
 * there, while the editor stops at the data folder. File roads report their path back, so that
 * save can look for the file itself before it answers true.
 */
#include "app/shelf/SamplePicture.h"

#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Gallery.h"
#include "engine/platform/HostActivity.h"
#include "engine/storage/DataFolder.h"

namespace fs = std::filesystem;

namespace {

// Writes the bytes beside the file and moves them over it, so that a failed write never
// leaves half a file where a whole one was.
bool writeWhole(const std::string& path, const std::vector<std::uint8_t>& bytes, engine::Log& log) {
    std::string partial = path + ".part";
    bool written = false;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A buffered stream may show a failed write only when it is flushed, so the test comes
        // after that. Empty bytes count as a failure, which keeps an empty picture from replacing
        // a good one.
        written = !bytes.empty() && static_cast<bool>(out.flush());
    }
    std::error_code error;
    // The stream was closed by the end of the block above, so the whole file is on its path before
    // it takes the final name.
    if (written) fs::rename(partial, path, error);
    if (written && !error) return true;
    log.error("cannot write '" + path + "'" + (error ? ": " + error.message() : std::string()));
    fs::remove(partial, error);
    return false;
}

// Moves a file, copying it when the two places lie on different file systems.
bool moveFile(const std::string& from, const std::string& to, engine::Log& log) {
    std::error_code error;
    fs::rename(from, to, error);
    if (!error) return true;
    std::error_code copyError;
    // A rename cannot cross file systems, so any failed rename is tried again as a copy that may
    // overwrite the target.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, copyError);
    if (copyError) {
        log.error("cannot move '" + from + "' to '" + to + "': " + copyError.message());
        return false;
    }
    // The copy is already in place, so a source that cannot be removed does not turn the move into
    // a failure.
    fs::remove(from, error);
    return true;
}

}  // namespace

// Cuts the path at the first "Android": "/storage/emulated/0/Android/data/app/files" gives
// "/storage/emulated/0/" followed by the album folder. The result ends in a slash, so a file name
// can be added directly.
std::string SamplePicture::albumFolderOf(const std::string& persistentDataPath) {
    auto at = persistentDataPath.find("Android");
    if (at == std::string::npos) return {};
    return persistentDataPath.substr(0, at) + kAlbumFolder;
}

void SamplePicture::computeAlbumFolder() {
    app_Path = engine_.dataFolder().persistentDataPath();
    auto at = app_Path.find("Android");
    location = at == std::string::npos ? -1 : static_cast<int>(at);
    myFolderLocation = albumFolderOf(app_Path);
    // The shared storage of this build is the simulated device's: a root outside the data
    // folder (a data folder whose own path holds "Android") is not written to.
    const std::string& device = engine_.dataFolder().dataDir();
    // rfind with position 0 tests for a prefix only. The slash is part of it, so that a sibling
    // such as "device2" does not pass for "device".
    if (!myFolderLocation.empty() && myFolderLocation.rfind(device + "/", 0) != 0) {
        engine_.log().warning("sample picture: '" + myFolderLocation + "' lies outside the device folder; not used");
        myFolderLocation.clear();
    }
}

bool SamplePicture::FolderCheck(const std::string& _path) {
    std::error_code error;
    if (fs::is_directory(_path, error)) return true;
    // Errors are logged, but the answer comes from looking at the folder again.
    fs::create_directories(_path, error);
    if (error) engine_.log().error("cannot create the folder '" + _path + "': " + error.message());
    return fs::is_directory(_path, error);
}

void SamplePicture::prepare() {
    if (engine_.platform() == engine::PlatformKind::Android) {
        computeAlbumFolder();
        // An empty location means there is no usable shared storage; the folder is then not made,
        // and a later save reports the failure.
        if (!myFolderLocation.empty()) FolderCheck(myFolderLocation);
        return;
    }
    auto* gallery = engine_.find<engine::Gallery>();
    if (engine_.platform() != engine::PlatformKind::IPhone || !gallery) return;
    auto answer = gallery->requestPermission(false);
    engine_.log().info("gallery permission " + std::to_string(static_cast<int>(answer)));
    answer = gallery->requestPermission(false);
    if (answer == engine::GalleryPermission::Denied) gallery->requestPermission(false);
    else if (answer == engine::GalleryPermission::ShouldAsk && gallery->canOpenSettings()) gallery->openSettings();
}

bool SamplePicture::save(const std::vector<std::uint8_t>& png) {
    std::string resultPath;
    bool saved = false;
    switch (engine_.platform()) {
        case engine::PlatformKind::Android: saved = saveOnAndroid(png, resultPath); break;
        case engine::PlatformKind::Editor: saved = saveInEditor(png, resultPath); break;
        // The gallery's own answer judges a gallery save; a file save is judged by the file.
        case engine::PlatformKind::IPhone: return saveToGallery(png);
        case engine::PlatformKind::Other: return false;
    }
    std::error_code error;
    // The error_code form of exists answers false on an error instead of throwing, so a doubtful
    // file counts as not saved.
    return saved && fs::exists(resultPath, error);
}

bool SamplePicture::saveOnAndroid(const std::vector<std::uint8_t>& png, std::string& resultPath) {
    // Worked out afresh, so a save does not depend on prepare having run.
    computeAlbumFolder();
    if (myFolderLocation.empty()) {
        engine_.log().error("sample picture: the data folder '" + app_Path + "' gives no shared storage");
        return false;
    }
    std::string source = engine_.dataFolder().persistentDataPath() + "/" + kSampleFileName;
    if (png.empty() || !writeWhole(source, png, engine_.log())) return false;
    std::string target = myFolderLocation + kSampleFileName;
    resultPath = target;
    std::error_code error;
    if (fs::exists(target, error)) {
        // The permission error is overwritten by the result of remove, so only a failed removal
        // ends the save. The new PNG then stays in the data folder.
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, error);
        fs::remove(target, error);
        if (error) {
            engine_.log().error("cannot replace '" + target + "': " + error.message());
            return false;
        }
    }
    if (!FolderCheck(myFolderLocation) || !moveFile(source, target, engine_.log())) return false;
    // Sent only once the picture is in place, because the scanner reads the file it is told about.
    engine_.get<engine::HostActivity>().sendBroadcast(engine::HostActivity::kMediaScannerScanFile, "file://" + target);
    return true;
}

bool SamplePicture::saveInEditor(const std::vector<std::uint8_t>& png, std::string& resultPath) {
    resultPath = engine_.dataFolder().persistentDataPath() + "/" + kSampleFileName;
    return writeWhole(resultPath, png, engine_.log());
}

bool SamplePicture::saveToGallery(const std::vector<std::uint8_t>& png) {
    auto* gallery = engine_.find<engine::Gallery>();
    if (!gallery || png.empty()) return false;
    auto result = gallery->saveImageToAlbum(png, kAlbum, kSampleFileName);
    engine_.log().info("gallery permission " + std::to_string(static_cast<int>(result.permission)));
    return result.saved;
}
