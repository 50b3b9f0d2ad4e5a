#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Forward.h"

// The pack check both content loaders make before they load: the book folder, its info file
// and every file the info file lists must be on the device, not only the one to be loaded.
// A name that would not stay inside the book folder counts as missing.
struct ContentsCheck {
    std::string assetFullFolder;  // the book folder
    std::string iniFile;          // its info file
    std::string contentFile;      // the listed file examined last
    std::vector<std::string> assetBundleNames;

    // False at the first thing missing; `failed` hears "경로 체크 실패 : " + the folder when a
    // listed file is missing.
    bool run(engine::Engine& engine, const std::string& bookFolder, const std::function<void(const std::string&)>& failed);
};
