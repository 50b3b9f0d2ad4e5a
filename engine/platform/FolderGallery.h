#pragma once

#include <string>

#include "engine/core/Forward.h"
#include "engine/platform/Gallery.h"

namespace engine {

// A gallery kept in a folder: each album a subfolder, each picture a file. It answers the
// permission it is given (granted unless told otherwise) and saves only when granted;
// saves are written to the trace as {"event":"gallery_save",...}.
class FolderGallery : public Gallery {
public:
    FolderGallery(std::string folder, Trace& trace) : folder_(std::move(folder)), trace_(trace) {}

    void setPermission(GalleryPermission answer) { permission_ = answer; }
    const std::string& folder() const { return folder_; }
    int settingsOpened() const { return settingsOpened_; }

    GalleryPermission requestPermission(bool readOnly) override;
    bool canOpenSettings() const override { return true; }
    void openSettings() override { ++settingsOpened_; }
    SaveResult saveImageToAlbum(const std::vector<std::uint8_t>& png, const std::string& album, const std::string& fileName) override;

private:
    std::string folder_;
    Trace& trace_;
    GalleryPermission permission_ = GalleryPermission::Granted;
    int settingsOpened_ = 0;
};

}  // namespace engine
