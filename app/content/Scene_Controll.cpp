#include "app/content/Scene_Controll.h"

#include "app/content/BookFolder.h"
#include "app/core/DataManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/DialogService.h"
#include "engine/platform/PlatformKind.h"
#include "engine/storage/BundleObjects.h"
#include "engine/storage/Resources.h"

void Scene_Controll::awake() { bookFolder = BookFolder::twoDigits(DataManager::partNum - 1); }

void Scene_Controll::start() {
    if (Slider) Slider->setValue(0);
    std::string content = DataManager::current ? DataManager::current->GetCurrentSceneName() : "";
    if (!ContentsChecking(content + bundleTxt)) cannotOpen("the book's pack is not whole");
}

bool Scene_Controll::ContentsChecking(const std::string& bundleName) {
    ContentsCheck check;
    bool whole = check.run(engine(), bookFolder, [this](const std::string& line) { engine().log().info(line); });
    assetFullFolder = check.assetFullFolder;
    iniFile = check.iniFile;
    contentFile = check.contentFile;
    assetBundleNames = check.assetBundleNames;
    if (!whole) return false;
    startTask("LoadAssetBundle", LoadAssetBundle(bundleName));
    return true;
}

engine::Task Scene_Controll::LoadAssetBundle(std::string strBundleName) {
    // Every way this ends, a failure among them, ends with the content shown or with the
    // child told: what the load throws (memory running out) is a failure too.
    std::string failed;
    std::string content = DataManager::current ? DataManager::current->GetCurrentSceneName() : "";
    try {
        std::string why;
        bundle_ = engine::AssetBundle::LoadFromFile(engine(), assetFullFolder + "/" + strBundleName, why);
        if (!bundle_) {
            engine().log().error("Failed to load AssetBundle");
            engine().log().warning(strBundleName + ": " + why);
            cannotOpen(why);
            co_return;
        }
        loading_ = bundle_->LoadAssetAsync(content);
        while (!loading_->isDone()) {
            if (Slider) Slider->setValue(loading_->progress());
            co_await engine::endOfFrame();
        }
        if (Slider) Slider->setValue(loading_->progress());
        auto asset = loading_->asset();
        if (!asset) {
            engine().log().warning(content + ": " + loading_->error());
            bundle_->Unload();
            cannotOpen(loading_->error());
            co_return;
        }
        // The bundle goes; the objects made from it stay.
        loading_.reset();
        bundle_->Unload();
        // The objects are made over as many frames as they take, a few milliseconds of each.
        engine::BundleObjects making(engine(), asset);
        while (!making.step(kCreationBudget)) co_await engine::endOfFrame();
        if (!making.root()) {
            cannotOpen("the content went while it was made");
            co_return;
        }
        SetScene(*making.root());
        loaded(content);
    } catch (const std::exception& e) {
        failed = e.what();
    }
    if (failed.empty()) co_return;
    loading_.reset();
    bundle_.reset();
    engine().log().error(content + ": the load failed: " + failed);
    cannotOpen("the load failed: " + failed);
}

void Scene_Controll::SetScene(engine::GameObject& obj) {
    if (loadingCam) loadingCam->gameObject().setActive(true);
    if (currentGameObject) engine().destroy(*currentGameObject);
    currentGameObject = &obj;
    obj.setParent(&gameObject());
    obj.transform().setPosition({0, 0, 0});
    obj.transform().setLocalScale({1, 1, 1});
    if (loadingCam) loadingCam->gameObject().setActive(false);
    if (DataManager::current) DataManager::current->SetDupgePopupVisible(false);
}

void Scene_Controll::SetScene(const std::string& _str) {
    std::string path = (DataManager::current ? DataManager::current->projectFolder : std::string("qel")) + "_" +
                       BookFolder::twoDigits(DataManager::partNum - 1) + "/" + _str;
    engine::GameObject* made = engine().resources().instantiate(path, gameObject().scene());
    if (!made) {
        engine().log().warning("no built-in object '" + path + "'");
        return;
    }
    made->transform().setPosition({0, 0, 0});
    made->transform().setRotation({});
    SetScene(*made);
}

void Scene_Controll::loaded(const std::string& name) {
    engine().trace().emit("content_load", {{"name", name}, {"state", "loaded"}});
    // Its work done, the bar leaves the content to the child.
    if (Slider) Slider->gameObject().setActive(false);
}

void Scene_Controll::cannotOpen(const std::string& why) {
    std::string name = DataManager::current ? DataManager::current->GetCurrentSceneName() : "";
    engine().trace().emit("content_load", {{"name", name}, {"state", "failed"}, {"why", why}});
    // Not left under the cover with nothing: the child sees why, and the buttons are there.
    if (DataManager::current) DataManager::current->SetDupgePopupVisible(false);
    if (!engine::isDevice(engine().platform())) return;
    dialog_ = engine().dialogs().create(DataManager::APP_NAME, kCannotOpen);
    dialog_->addButton("확인", nullptr);
    dialog_->show();
}

void Scene_Controll::onDestroy() {
    // Leaving during a load: the load stops and the bundle goes with the scene.
    loading_.reset();
    bundle_.reset();
}
