/*
 * Gives the shelf's short sound keys their clip names and plays a sound by key. play reads the
 * names from the Audio_Controller and not from table(), so the controller has to be given its
 * names beforehand.
 */
#include "app/shelf/ShelfSounds.h"

#include "app/audio/AudioManager.h"
#include "app/audio/Audio_Controller.h"
#include "engine/core/Engine.h"

namespace ShelfSounds {

const std::map<std::string, std::string>& table() {
    static const std::map<std::string, std::string> sounds{
        {"touch", "BtnSnd"},          {"bgm", "Main_BGM"},         {"drag", "Swipe3"},
        {"cameraBtn", "CameraBtn"},   {"cameraGage", "CameraGage"}, {"recycle", "sub1_recycle"},
        {"cameraZoomIn", "CameraZoomIn"}, {"gage_Down", "Gage_Down"}, {"gage_Up", "Gage_Up"},
        {"select", "Select"},         {"fail", "FailEffect"},
    };
    return sounds;
}

void play(engine::Engine& engine, const std::string& key) {
    Audio_Controller* controller = nullptr;
    if (auto* holder = engine.findWithTag("ObjectManager")) controller = holder->getComponent<Audio_Controller>();
    // Stays empty when there is no controller, no name table or no such key. The key itself is
    // then passed to the AudioManager as the name, and the clip is null if the controller or its
    // list is missing.
    std::string clipName;
    if (controller && controller->SoundNameDic()) {
        auto it = controller->SoundNameDic()->find(key);
        if (it != controller->SoundNameDic()->end()) clipName = it->second;
    }
    engine::AudioClipPtr clip = controller && controller->Audio_List() ? controller->Audio_List()->GetAudioClip(clipName) : nullptr;
    AudioManager::Main(engine).PlayNewSoundClip(clip, clipName.empty() ? key : clipName, 1.0f, false, false, nullptr);
}

}  // namespace ShelfSounds
