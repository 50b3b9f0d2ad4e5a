#include "app/content/AssetBundleLoad.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/AssetBundle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

engine::Ref<AssetBundleLoad> AssetBundleLoad::assetLoad;

void AssetBundleLoad::awake() {
    assetLoad = this;
    addDebugButton();
}

void AssetBundleLoad::addDebugButton() {
    // The on-screen debug interface: a button in screen pixels, 200 from the left at the top,
    // 180 x 50, that does nothing.
    auto& canvasObject = engine().createObject("AssetBundleLoad_Debug", &gameObject());
    auto& canvas = canvasObject.addComponent<engine::Canvas>();
    canvas.scaleMode = engine::CanvasScaleMode::ConstantPixelSize;
    canvas.sortingOrder = 100;
    auto& button = engine().createObject("에셋로드", &canvasObject);
    button.transform().setAnchors({0, 1}, {0, 1});
    button.transform().setPivot({0, 1});
    button.transform().setAnchoredPosition({200, 0});
    button.transform().setSize({180, 50});
    button.addComponent<engine::Image>().color = {0.9f, 0.9f, 0.9f, 1};
    button.addComponent<engine::Button>();
    auto& label = engine().createObject("Label", &button);
    label.transform().setAnchors({0, 0}, {1, 1});
    label.transform().setSize({0, 0});
    auto& text = label.addComponent<engine::Text>();
    text.text = "에셋로드";
    text.fontSize = 24;
}

void AssetBundleLoad::start() { ContentsChecking("book01.bundle"); }

void AssetBundleLoad::onDestroy() {
    if (assetLoad.get() == this) assetLoad.reset();
}

bool AssetBundleLoad::ContentsChecking(const std::string& bundleName) {
    ContentsCheck check;
    bool whole = check.run(engine(), bookFolder, [this](const std::string& line) { Log(LogType::Info, line); });
    assetFullFolder = check.assetFullFolder;
    if (!whole) return false;
    startTask("LoadAssetBundle", LoadAssetBundle(bundleName));
    return true;
}

engine::Task AssetBundleLoad::LoadAssetBundle(std::string bundleName) {
    // The bundle is a file of the book folder, opened where it lies: the web client fetches
    // only web addresses. The archive is read entry by entry within the bundle limits.
    co_await engine::nextFrame();
    std::string why;
    auto bundle = engine::AssetBundle::LoadFromFile(engine(), assetFullFolder + "/" + bundleName, why);
    if (!bundle) {
        Log(LogType::Error, "다운로드 오류 : " + why);
        co_return;
    }
    subObjects.assign(subBundleNames.size(), {});
    for (std::size_t i = 0; i < subBundleNames.size(); ++i) {
        const std::string& name = subBundleNames[i];
        auto asset = bundle->LoadAsset(name, why);
        // A name the bundle does not hold is said and passed over; the others are made.
        if (!asset) {
            Log(LogType::Warning, name + ": " + why);
            continue;
        }
        engine::GameObject& made = bundle->Instantiate(*asset, contentObject.get());
        made.setActive(false);
        made.setName(name.substr(0, name.find('(')));
        subObjects[i] = &made;
    }
    bundle->Unload();
}

void AssetBundleLoad::SubObject_Show(const std::string& name) {
    for (auto& object : subObjects)
        if (object) object->setActive(false);
    for (auto& object : subObjects)
        if (object && object->name() == name) object->setActive(true);
}

void AssetBundleLoad::Log(LogType logType, const std::string& text) {
    switch (logType) {
        case LogType::Info: engine().log().info(text); break;
        case LogType::Warning: engine().log().warning(text); break;
        case LogType::Error: engine().log().error(text); break;
    }
}

void AssetBundleLoad::ShaderRefresh(engine::GameObject&) {}
