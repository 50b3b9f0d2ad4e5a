#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

// An older, self-starting downloader: when its screen starts it fetches the pack of a
// fixed web folder into the folder of book 1, every file, with no version check, saved
// state or dialogs; it reports through log lines only.
class DownloadManager : public engine::Component {
public:
    std::string assetBundlePath;
    const std::string assetBundleInfo = "AssetBundleInfo.txt";
    std::string downloadRootURL;
    std::vector<std::string> assetBundleNames;
    int iniVer = 1;

    static constexpr const char* kFolder = "/webdata/appfile/86/1430/";

    void FolderCheck();
    void AssetBundle_Content_Checking();

protected:
    void awake() override;
    void start() override;

private:
    bool NetworkChecking();
    engine::Task AssetBundleInfo_Download();
    engine::Task AssetBundle_Download();
};
