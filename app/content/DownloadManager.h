#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

// An older, self-starting downloader: when its screen starts it fetches the pack of a
// fixed web folder into the folder of book 1, every file, with no version check, saved
// state or dialogs; it reports through log lines only. Each file is fetched beside that
// folder and moved over its copy there only once it has arrived whole, so a failed fetch
// leaves book 1's files as they were.
class DownloadManager : public engine::Component {
public:
    std::string assetBundlePath;
    // Where each file is fetched before it is moved in.
    std::string fetchingPath;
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
    // Moves a fetched file over its copy in the book folder; false, logged, when it cannot.
    bool moveIn(const std::string& name);
    void discardFetching();
    engine::Task AssetBundleInfo_Download();
    engine::Task AssetBundle_Download();
};
