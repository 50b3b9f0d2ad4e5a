#pragma once

#include "app/content/PackManager.h"

// The shelf's download manager for one book item's request: its download button, or its
// camera button, which goes on to the AR camera for that book once the pack is current.
class AssetBundle_Manager : public PackManager {
public:
    void AssetBundle_Content_Checking(int _bookNum, engine::ProgressBar* _downLoadSlider, engine::Text* _downloadText,
                                      BookItemHooks* _bookState_Controller, bool _isCameraClick = false) {
        check(_bookNum, _downLoadSlider, _downloadText, _bookState_Controller, _isCameraClick);
    }
    void ContentsCall() override;

protected:
    std::string packFolderUrl(int slot) override;
    void onCurrent() override;
    void StartAssetBundleDownLoad() override;
    void onSuccess() override;

private:
    void endRequest();
};
