#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "app/content/BookFolder.h"
#include "engine/storage/PrefsStore.h"
#include "tests/support/AppRig.h"
#include "tests/support/ShelfDoubles.h"

namespace testing_support {

constexpr const char* kOldPackInfo = "[VerSion]\nVer = 1\n[AssetBundleInfo]\nBundle0 = a.bundle\n";

// Book 3 (slot 2) downloaded at version 1 with one file, "a.bundle" saying "old", as the
// device holds it before a request, with nothing gathered beside it.
inline void putOldPack(AppRig& app, TestItem& item) {
    namespace fs = std::filesystem;
    std::string book = BookFolder::fullPath(app.engine(), 2);
    std::error_code error;
    fs::remove_all(book, error);
    fs::remove_all(BookFolder::stagingPath(app.engine(), 2), error);
    fs::create_directories(book);
    std::ofstream(book + "/a.bundle") << "old";
    std::ofstream(book + "/AssetBundleInfo.txt") << kOldPackInfo;
    app.manager().bookVersionList[2] = 1;
    app.manager().bookDownLoadList[2] = 1;
    app.engine().prefs().setString("bookVersion", "[0,0,1,0,0,0,0,0,0,0]");
    app.engine().prefs().setString("bookDownLoad", "[0,0,1,0,0,0,0,0,0,0]");
    item.state = BookItemState::DownLoad;
}

}  // namespace testing_support
