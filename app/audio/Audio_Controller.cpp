/*
 * Finds the screen's clip list on waking and ends sounds, singly by slot or all together. Each
 * stop is paired with Finish, so a sound cut short still runs its callback and gives up its
 * output.
 */
#include "app/audio/Audio_Controller.h"

#include "app/audio/AudioManager.h"
#include "engine/core/Engine.h"

void Audio_Controller::awake() {
    if (auto* holder = engine().findWithTag("AudioList")) audioList = holder->getComponent<AudioList>();
}

void Audio_Controller::stopSlot(const std::shared_ptr<Sound>& slot) {
    if (!slot || !slot->playing()) return;
    slot->stop();
    slot->Finish();
}

void Audio_Controller::SoundAllStop() {
    NaSndStop();
    std::string touchClip;
    if (soundNameDic) {
        auto touch = soundNameDic->find("touch");
        if (touch != soundNameDic->end()) touchClip = touch->second;
    }
    // A copy, since a callback run by Finish may register new sounds.
    auto sounds = AudioManager::Main(engine()).sounds;
    for (const auto& sound : sounds) {
        if (!sound->playing()) continue;
        // Compared by name, so another sound with the music's name is spared too.
        if (bgmSndItem && sound->name == bgmSndItem->name) continue;
        if (soundNameDic && sound->name == touchClip) continue;
        sound->stop();
        sound->Finish();
    }
}
