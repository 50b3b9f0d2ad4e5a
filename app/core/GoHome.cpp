/*
 * Plays a click, then opens the loading scene with "Menu_Scene" as its target. A timer and the
 * sound's end callback both lead to goNow, and BackBtnFn resets the shared gone_ flag for each
 * press.
 */
#include "app/core/GoHome.h"

#include "app/audio/AudioManager.h"
#include "app/core/DataManager.h"
#include "engine/core/Engine.h"

void GoHome::start() {
    if (auto* holder = engine().findWithTag("AudioList")) g_audioList = holder->getComponent<AudioList>();
}

void GoHome::BackBtnFn() {
    stopTask("NextSceneCorutine");
    gone_ = false;
    engine::AudioClipPtr click = g_audioList ? g_audioList->GetAudioClip("btn") : nullptr;
    // Half a second beyond the click: a 0.3 s clip gives 0.8 s, no clip gives 0.5 s.
    startTask("NextSceneCorutine", NextSceneCorutine((click ? click->length() : 0.0) + 0.5));
    engine::Ref<GoHome> self(this);
    AudioManager::Main(engine()).PlayNewSoundClip(click, "btn", 1.0f, false, false, [self](Sound&) {
        if (self) self->goNow();
    });
}

engine::Task GoHome::NextSceneCorutine(double seconds) {
    co_await engine::seconds(seconds);
    goNow();
}

void GoHome::goNow() {
    // The timer and the click's end race; whichever comes first goes, once.
    if (gone_) return;
    gone_ = true;
    stopTask("NextSceneCorutine");
    if (DataManager::current) DataManager::current->nextSceneName = "Menu_Scene";
    engine().scenes().loadScene("Loading_Scene");
}
