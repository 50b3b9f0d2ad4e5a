/*
 * Loads the scene the app manager names while a progress bar follows it. The load starts with its
 * switch-over held and is polled at each frame's end; the switch is allowed only after the bar is
 * full and the cover overlay is hidden.
 */
#include "app/core/EnterLoadPage.h"

#include "app/core/DataManager.h"
#include "engine/core/Engine.h"

void EnterLoadPage::awake() {
    engine().log().info("loading page for " + (DataManager::current ? DataManager::current->nextSceneName : std::string()));
    if (DataManager::current) DataManager::current->RotaionSetting(false);
    engine().scenes().freeUnusedMemory();
}

void EnterLoadPage::start() {
    if (!DataManager::current) {
        engine().log().warning("loading page: no app manager, nothing to load");
        return;
    }
    startTask("LoadNextScene", LoadNextScene(DataManager::current->nextSceneName));
}

void EnterLoadPage::onDestroy() {
    if (load_) engine().scenes().release(load_);
    load_.reset();
}

engine::Task EnterLoadPage::LoadNextScene(std::string scene) {
    engine().scenes().freeUnusedMemory();
    engine().log().info("loading " + scene);
    auto load = engine().scenes().loadSceneAsync(scene, engine::SwitchOver::Held);
    if (!load) co_return;
    load_ = load;
    for (;;) {
        co_await engine::endOfFrame();
        bool loaded = load->progress() >= engine::SceneLoad::kHeldProgress;
        // A held load counts as complete at kHeldProgress, so the bar jumps to 1.0 there.
        if (Slider) Slider->setValue(loaded ? 1.0f : load->progress());
        if (loaded) break;
    }
    co_await engine::endOfFrame();
    // Fetched after the last wait, so the raw pointer is not kept across a suspension.
    auto* manager = DataManager::current.get();
    if (manager) manager->SetDupgePopupVisible(false);
    load->setAllowSwitchOver(true);
    if (manager) manager->RotaionSetting(scene == manager->projectFolder + "_Ani");
}
