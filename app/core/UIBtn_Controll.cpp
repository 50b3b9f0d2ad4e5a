/*
 * Plays a click for the back and home buttons and then asks DataManager for the scene change.
 * start looks up the audio controller, and a task waits for its sound list, which pressThen uses
 * for the click. Both buttons go through pressThen, so the scene work sits in the action it is
 * given.
 */
#include "app/core/UIBtn_Controll.h"

#include "app/audio/SoundDelayCall.h"
#include "app/core/DataManager.h"
#include "engine/core/Engine.h"

void UIBtn_Controll::start() {
    btnSound = "BtnSnd";
    if (auto* holder = engine().findWithTag("ObjectManager")) audioCon = holder->getComponent<Audio_Controller>();
    startTask("InitSoundPlay", InitSoundPlay());
}

// Ends both tasks with the component; without a controller the sound task would otherwise go on
// waiting.
void UIBtn_Controll::onDestroy() {
    stopTask(SoundDelayCall::kTaskName);
    stopTask("InitSoundPlay");
}

engine::Task UIBtn_Controll::InitSoundPlay() {
    while (!audioList) {
        co_await engine::endOfFrame();
        if (audioCon) audioList = audioCon->Audio_List();
    }
    co_await engine::nextFrame();
}

// The button is disabled before the click starts, so a second press cannot queue the action twice.
// The action has to enable it again if no scene change follows. Until the sound list is there, the
// clip is null.
void UIBtn_Controll::pressThen(engine::Button& button, std::function<void(engine::Button&)> action) {
    button.interactable = false;
    engine::Ref<engine::Button> pressed(&button);
    engine::AudioClipPtr click = audioList ? audioList->GetAudioClip(btnSound) : nullptr;
    SoundDelayCall::press(*this, click, [pressed, action] {
        if (pressed) action(*pressed);
    });
}

void UIBtn_Controll::BackBtnClickFn(engine::Button& button) {
    engine::Ref<UIBtn_Controll> self(this);
    pressThen(button, [self](engine::Button& b) {
        if (!self) return;
        if (!DataManager::current) {
            b.interactable = true;
            return;
        }
        self->BackSceneFindFn(self->engine().scenes().activeSceneName());
    });
}

void UIBtn_Controll::HomeBtnClickFn(engine::Button& button) {
    engine::Ref<UIBtn_Controll> self(this);
    pressThen(button, [self](engine::Button& b) {
        if (!self) return;
        self->engine().log().info("home button");
        DataManager* manager = DataManager::current.get();
        if (!manager) {
            b.interactable = true;
            return;
        }
        manager->nextSceneName = manager->projectFolder + "_Main";
        // Goes to the main scene directly, where the back button passes by the loading scene.
        manager->GoToLoad(manager->projectFolder + "_Main");
    });
}

void UIBtn_Controll::BackSceneFindFn(const std::string& sceneName) {
    DataManager* manager = DataManager::current.get();
    if (!manager) return;
    // Takes the part after the last underscore: "a_000_AR" gives "AR", which leads to the main
    // scene. A name without an underscore is taken whole.
    std::string last = sceneName.substr(sceneName.rfind('_') == std::string::npos ? 0 : sceneName.rfind('_') + 1);
    const std::string& qel = manager->projectFolder;
    if (last == "Contaner" || last == "Ani") manager->nextSceneName = qel + "_AR";
    else if (last == "AR") manager->nextSceneName = qel + "_Main";
    else return;
    manager->GoToLoad(qel + "_Loading");
}
