#pragma once

#include <vector>

#include "app/content/PackManager.h"

// The shelf camera button's update pass: every book in use and downloaded, one after
// another, brought up to date from the service's host; the shelf goes on to the camera
// after the last. At most one question per pass; any failure ends the pass.
class UpdateAssetBundle_Manager : public PackManager {
public:
    std::vector<int> GetDownLoadBookList();
    int UpdateCnt() const { return updateCnt; }
    void SetUpdateCnt(int count) { updateCnt = count; }
    void AssetBundle_Content_Checking(int _bookNum, engine::ProgressBar* _downLoadSlider, BookItemHooks* _bookState_Controller) {
        check(_bookNum, _downLoadSlider, nullptr, _bookState_Controller, false);
    }
    void ContentsCall() override;

    std::string downloadRootURL;
    std::vector<int> updateBookList;
    int updateCnt = 0;

protected:
    void awake() override;
    std::string packFolderUrl(int slot) override;
    void onCurrent() override;
    void beforeAsking() override { isUseUpdatePopup = true; }
    void StartAssetBundleDownLoad() override;
    void onSuccess() override;
    void afterRestore() override;

private:
    // Goes on with the next book of the pass, or ends the pass; true while books are left.
    bool nextBook();
};
