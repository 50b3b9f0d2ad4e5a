/*
 * Shows one of two buttons for the sound state and flips that state on a press, storing it through
 * DataManager. The stored flag means muted, so isOn is its opposite.
 */
#include "app/ui/SoundToggleSetting.h"

#include "app/audio/AudioManager.h"
#include "app/core/DataManager.h"
#include "app/core/PrefsValues.h"
#include "engine/core/Engine.h"
#include "engine/storage/PrefsStore.h"

void SoundToggleSetting::start() {
    if (auto* holder = engine().findWithTag("AudioList")) audioList = holder->getComponent<AudioList>();
    btnSound = "BtnSnd";
    // Without a manager the sound counts as on, and later presses change isOn without storing it.
    isOn = DataManager::current ? !DataManager::current->LoadIsMute_PP() : true;
    SoundBtnOnOff();
}

void SoundToggleSetting::SoundBtnOnOff() {
    if (muteBtn_On) muteBtn_On->setActive(isOn);
    if (muteBtn_Off) muteBtn_Off->setActive(!isOn);
}

void SoundToggleSetting::SoundToggleChangedHandler() {
    if (isOn) {
        isOn = false;
        if (DataManager::current) DataManager::current->SaveIsMute_PP(true);
    } else {
        isOn = true;
        if (DataManager::current) DataManager::current->SaveIsMute_PP(false);
        // The click is played only when the sound is turned on, after the unmuted state has been
        // saved.
        engine::AudioClipPtr click = audioList ? audioList->GetAudioClip(btnSound) : nullptr;
        AudioManager::Main(engine()).PlayNewSoundClip(click, btnSound, 1.0f, false, false, nullptr);
    }
    SoundBtnOnOff();
    std::string stored = DataManager::current ? engine().prefs().getString("IsMute") : "(no manager)";
    engine().log().info("mute stored " + stored + ", sound on " + PrefsValues::boolText(isOn));
}
