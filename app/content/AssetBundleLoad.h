#pragma once

#include <string>
#include <vector>

#include "app/content/ContentsCheck.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

// A second content loader on the same pack check: opens a fixed bundle file of the book
// folder and makes a list of named sub-objects from it, hidden, of
// which one at a time can be shown. No road of the app reaches it.
class AssetBundleLoad : public engine::Component {
public:
    enum class LogType { Info = 0, Warning = 1, Error = 2 };

    static engine::Ref<AssetBundleLoad> assetLoad;

    std::string bookFolder;
    std::vector<std::string> subBundleNames;
    engine::Ref<engine::GameObject> contentObject;
    bool debugMode = false;
    std::vector<engine::Ref<engine::GameObject>> subObjects;
    std::string assetFullFolder;

    bool ContentsChecking(const std::string& bundleName);
    engine::Task LoadAssetBundle(std::string bundleName);
    void SubObject_Show(const std::string& name);
    void Log(LogType logType, const std::string& text);
    // Looks every active renderer's material up again by name. Materials here are no more
    // than their colour and picture, so there is nothing to look up.
    static void ShaderRefresh(engine::GameObject& obj);

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void addDebugButton();
};
