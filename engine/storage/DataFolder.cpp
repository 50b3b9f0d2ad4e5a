/*
 * Derives the persistent data path from the data folder, the platform and, on Android, the app id,
 * once at construction; create() later makes it on disk.
 */
#include "engine/storage/DataFolder.h"

#include <filesystem>
#include <system_error>

#include "engine/platform/PlatformKind.h"

namespace engine {

namespace {
std::string persistentPathFor(const std::string& dataDir, PlatformKind platform, const std::string& appId) {
    switch (platform) {
        case PlatformKind::Android: return dataDir + "/sdcard/Android/data/" + appId + "/files";
        case PlatformKind::IPhone: return dataDir + "/Documents";
        case PlatformKind::Editor:
        case PlatformKind::Other: return dataDir + "/files";
    }
    return dataDir + "/files";
}
}  // namespace

// The path is built from dataDir_, not from the parameter, which has been moved from by then; this
// needs dataDir_ declared before persistentDataPath_.
DataFolder::DataFolder(std::string dataDir, PlatformKind platform, const std::string& appId)
    : dataDir_(std::move(dataDir)), persistentDataPath_(persistentPathFor(dataDir_, platform, appId)) {}

bool DataFolder::create() const {
    std::error_code error;
    std::filesystem::create_directories(persistentDataPath_, error);
    return !error;
}

}  // namespace engine
