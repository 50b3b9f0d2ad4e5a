#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Forward.h"

// Where and how the shelf keeps its sample picture on each platform: on Android a PNG in the
// shared storage's album folder, announced to the media scanner; on the iPhone the gallery's
// album (asked for its permission when the shelf opens); in the editor a file in the data
// folder. Elsewhere nothing is kept.
class SamplePicture {
public:
    static constexpr const char* kSampleFileName = "SampleImage.png";
    static constexpr const char* kAlbum = "Nura과학 생명과학";
    static constexpr const char* kAlbumFolder = "DCIM/Camera/Nura과학 생명과학/";

    // The data folder's path, the place of "Android" in it, and the album folder made from
    // them: computed when the shelf opens on Android and again at every save.
    std::string app_Path;
    int location = -1;
    std::string myFolderLocation;

    explicit SamplePicture(engine::Engine& engine) : engine_(engine) {}

    // What the shelf does for the gallery when it opens: the album folder made on Android,
    // the gallery's permission asked on the iPhone.
    void prepare();
    // Keeps the picture's PNG where the platform keeps pictures; true only when it is there.
    [[nodiscard]] bool save(const std::vector<std::uint8_t>& png);
    // Makes the folder (with missing parents) when it does not exist; true when it is there.
    bool FolderCheck(const std::string& _path);

    // The shared-storage root of the data folder (its path before "Android") + the album
    // folder; empty when it has none.
    static std::string albumFolderOf(const std::string& persistentDataPath);

private:
    void computeAlbumFolder();
    // Each platform's road; true when the picture was stored (for a file, at resultPath).
    bool saveOnAndroid(const std::vector<std::uint8_t>& png, std::string& resultPath);
    bool saveInEditor(const std::vector<std::uint8_t>& png, std::string& resultPath);
    bool saveToGallery(const std::vector<std::uint8_t>& png);

    engine::Engine& engine_;
};
