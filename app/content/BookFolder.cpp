#include "app/content/BookFolder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/core/DataManager.h"
#include "engine/core/Engine.h"
#include "engine/storage/DataFolder.h"

namespace BookFolder {

std::string twoDigits(int slot) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", slot + 1);
    return text;
}

std::string rootPath(int slot) { return "/Data/" + twoDigits(slot); }

std::string fullPath(engine::Engine& engine, int slot) { return engine.dataFolder().persistentDataPath() + rootPath(slot); }

std::string stagingRootPath(int slot) { return "/Data/.staging-" + twoDigits(slot); }

std::string stagingPath(engine::Engine& engine, int slot) {
    return engine.dataFolder().persistentDataPath() + stagingRootPath(slot);
}

std::string trashPath(engine::Engine& engine, int slot) {
    return engine.dataFolder().persistentDataPath() + "/Data/.trash-" + twoDigits(slot);
}

bool moveToTrash(engine::Engine& engine, int slot, std::string& why) {
    namespace fs = std::filesystem;
    std::string book = fullPath(engine, slot), trash = trashPath(engine, slot);
    std::error_code error;
    fs::remove_all(trash, error);
    if (!fs::exists(fs::symlink_status(book, error))) return true;
    fs::rename(book, trash, error);
    if (error) why = "cannot move " + book + " aside: " + error.message();
    return !error;
}

bool replace(engine::Engine& engine, int slot, const std::string& packFolder, std::string& why) {
    namespace fs = std::filesystem;
    if (!moveToTrash(engine, slot, why)) return false;
    std::error_code error;
    fs::rename(packFolder, fullPath(engine, slot), error);
    if (error) {
        why = "cannot move " + packFolder + " into place: " + error.message();
        return false;
    }
    fs::remove_all(trashPath(engine, slot), error);
    return true;
}

void emptyTrash(engine::Engine& engine) {
    std::error_code error;
    for (int slot = 0; slot < DataManager::kBookCount; ++slot) std::filesystem::remove_all(trashPath(engine, slot), error);
}

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20) return false;
    return true;
}

}  // namespace BookFolder
