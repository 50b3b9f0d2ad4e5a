#include "app/content/BookFolder.h"

#include <cstdio>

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

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20) return false;
    return true;
}

}  // namespace BookFolder
