/*
 * Resolves a role key in two look-ups: the controller's dictionary gives the clip name, then its
 * AudioList gives the clip. The dictionary is the one set on the controller found by tag; table()
 * is not consulted directly, so keys resolve only once a dictionary has been set there.
 */
#include "app/audio/ShelfSounds.h"

#include "app/audio/AudioManager.h"
#include "app/audio/Audio_Controller.h"
#include "engine/core/Engine.h"

namespace ShelfSounds {

const std::map<std::string, std::string>& table() {
    static const std::map<std::string, std::string> sounds{
        {"touch", "BtnSnd"},
        {"bgm", "Main_BGM"},
        {"drag", "Swipe3"},
        {"cameraBtn", "CameraBtn"},
        {"cameraGage", "CameraGage"},
        {"recycle", "sub1_recycle"},
        {"cameraZoomIn", "CameraZoomIn"},
        {"gage_Down", "Gage_Down"},
        {"gage_Up", "Gage_Up"},
        {"select", "Select"},
        {"fail", "FailEffect"},
    };
    return sounds;
}

namespace {
// The clip name of a role key in the screen's audio controller, and that controller.
std::string clipNameOf(engine::Engine& engine, const std::string& key, Audio_Controller*& controller) {
    // Cleared first, so callers can test it for null. It is filled in even when the key turns out
    // to be unknown.
    controller = nullptr;
    if (auto* holder = engine.findWithTag("ObjectManager")) controller = holder->getComponent<Audio_Controller>();
    if (!controller || !controller->SoundNameDic()) return {};
    auto it = controller->SoundNameDic()->find(key);
    return it == controller->SoundNameDic()->end() ? std::string() : it->second;
}
}  // namespace

engine::AudioClipPtr clip(engine::Engine& engine, const std::string& key) {
    Audio_Controller* controller = nullptr;
    std::string clipName = clipNameOf(engine, key, controller);
    return controller && controller->Audio_List() ? controller->Audio_List()->GetAudioClip(clipName) : nullptr;
}

std::shared_ptr<Sound> play(engine::Engine& engine, const std::string& key, bool loop) {
    Audio_Controller* controller = nullptr;
    std::string clipName = clipNameOf(engine, key, controller);
    // The clip name becomes the sound's name: with table() as the dictionary, "touch" plays as
    // "BtnSnd", the name SoundAllStop compares to spare the click. Without a name the key stands
    // in, so the error tells what was asked for.
    return AudioManager::Main(engine).PlayNewSoundClip(clip(engine, key), clipName.empty() ? key : clipName, 1.0f, loop, false, nullptr);
}

}  // namespace ShelfSounds
