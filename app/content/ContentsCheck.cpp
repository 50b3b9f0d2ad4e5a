/*
 * Walks from the book folder to its info file to each listed file and stops at the first one
 * missing. The fields are filled along the way, so after a failure they show how far it came.
 */
#include "app/content/ContentsCheck.h"

#include <filesystem>
#include <system_error>

#include "app/content/BookFolder.h"
#include "app/content/IniFile.h"
#include "app/content/PackInfo.h"
#include "engine/core/Engine.h"
#include "engine/storage/DataFolder.h"

bool ContentsCheck::run(engine::Engine& engine, const std::string& bookFolder, const std::function<void(const std::string&)>& failed) {
    std::error_code error;
    assetFullFolder = engine.dataFolder().persistentDataPath() + "/Data/" + bookFolder;
    if (!std::filesystem::is_directory(assetFullFolder, error)) return false;
    iniFile = assetFullFolder + "/" + BookFolder::kInfoFile;
    if (!std::filesystem::is_regular_file(iniFile, error)) return false;
    // IniFile puts the persistent data folder in front itself, so it gets the relative path, not
    // iniFile.
    IniFile info(engine, "Data/" + bookFolder + "/" + BookFolder::kInfoFile);
    PackInfo pack = PackInfo::read(info);
    assetBundleNames = pack.bundleNames;
    for (const auto& name : pack.bundleNames) {
        contentFile = assetFullFolder + "/" + name;
        // The name is tested first, so one with a separator is never looked up on disk.
        if (!BookFolder::isPlainFileName(name) || !std::filesystem::is_regular_file(contentFile, error)) {
            failed("경로 체크 실패 : " + assetFullFolder);
            return false;
        }
    }
    return true;
}
