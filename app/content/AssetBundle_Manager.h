#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shelf/ShelfHooks.h"
#include "engine/Component.h"
#include "engine/NativeDialog.h"

// Fetches one book's content pack into its book folder: the info file, a version check
// against the saved version, then every bundle file, with progress on the requesting item.
// The pack is gathered beside the book folder and moved in only when every file has
// arrived, the info file last, so the book folder always holds one whole pack.
class AssetBundle_Manager : public engine::Component {
public:
    void AssetBundle_Content_Checking(int _bookNum, engine::ProgressBar* _downLoadSlider, engine::Text* _downloadText,
                                      BookItemHooks* _bookState_Controller, bool _isCameraClick = false);
    void ErrorCall(const std::string& msg, bool isPopup = true);
    void ContentsCall();
    void FolderCheck();
    bool IsUseUpdatePopup() const { return isUseUpdatePopup; }
    void SetIsUseUpdatePopup(bool ask) { isUseUpdatePopup = ask; }

    ShelfHooks* objectManager = nullptr;
    std::shared_ptr<engine::NativeDialog> dialog;
    std::string assetBundleRootPath;
    std::string assetBundleFullPath;
    const std::string assetBundleInfo = "AssetBundleInfo.txt";
    std::string downloadFullURL;
    std::vector<std::string> assetBundleNames;
    int selectBookNum = 0;
    int iniVer = 1;
    int localVersion = 0;
    int newVersion = 0;
    engine::Ref<engine::ProgressBar> downLoadSlider;
    engine::Ref<engine::Text> downloadText;
    BookItemHooks* bookState_Controller = nullptr;
    BookItemState oldBookState = BookItemState::NoDownLoad;
    bool isUseUpdatePopup = true;
    bool isCameraClick = false;

    static constexpr const char* kTaskName = "AssetBundle_Download";

protected:
    void start() override;
    void onDestroy() override;

private:
    bool NetworkChecking();
    engine::Task AssetBundleInfo_Download();
    void StartAssetBundleDownLoad();
    engine::Task AssetBundle_Download();
    void decide();
    void restore();
    void finishRequest();
    bool readInfoFile();
    bool movePackIn();
    void discardStaging();
    std::string infoUrl();
    void showDialog(const std::string& message, std::function<void()> action);

    std::string stagingPath_;
};
