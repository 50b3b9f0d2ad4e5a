#pragma once

#include <string>

#include "engine/platform/PlatformKind.h"

namespace engine {

// The app's data folder and, inside it, the persistent data folder that the app's files go
// to. On Android the persistent folder is laid out as a device lays it out
// (DIR/sdcard/Android/data/<app id>/files), so that code which finds the shared-storage
// root from that path works unchanged.
class DataFolder {
public:
    DataFolder(std::string dataDir, PlatformKind platform, const std::string& appId);

    const std::string& dataDir() const { return dataDir_; }
    const std::string& persistentDataPath() const { return persistentDataPath_; }
    // Creates both folders with their parents; false when that fails.
    bool create() const;

private:
    std::string dataDir_;
    std::string persistentDataPath_;
};

}  // namespace engine
