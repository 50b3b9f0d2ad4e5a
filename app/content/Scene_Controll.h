#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/content/ContentsCheck.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/platform/NativeDialog.h"
#include "engine/storage/AssetBundle.h"
#include "engine/ui/ProgressBar.h"
#include "engine/world/Camera.h"

// The container scene's controller: checks that the book's pack is whole, loads the bundle
// named after the content the app manager holds, puts the content object of that name under
// itself and hides the cover overlay. Content that cannot be opened (the pack is not whole,
// the bundle does not open or does not hold it) says so instead of leaving the child under
// the cover with nothing; the back button goes back to the camera as usual.
class Scene_Controll : public engine::Component {
public:
    static constexpr const char* kCannotOpen = "콘텐츠를 열 수 없습니다.";
    // The share of a frame that making the content's objects may take.
    static constexpr std::chrono::microseconds kCreationBudget{4000};

    engine::Ref<engine::ProgressBar> Slider;
    engine::Ref<engine::Camera> loadingCam;
    engine::Ref<engine::GameObject> currentGameObject;
    std::vector<std::string> assetBundleNames;
    const std::string assetFolder = "Data";
    const std::string assetBundleInfo = "AssetBundleInfo.txt";
    std::string assetFullFolder = "Data";
    std::string bookFolder;
    std::string iniFile;
    std::string contentFile;
    std::string bundleTxt = ".bundle";

    bool ContentsChecking(const std::string& bundleName);
    engine::Task LoadAssetBundle(std::string strBundleName);
    void SetScene(engine::GameObject& obj);
    void SetScene(const std::string& _str);

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void cannotOpen(const std::string& why);
    void loaded(const std::string& name);
    std::unique_ptr<engine::AssetBundle> bundle_;
    std::shared_ptr<engine::BundleLoad> loading_;
    std::shared_ptr<engine::NativeDialog> dialog_;
};
