/*
 * Builds a screen's two sound objects, the clip list and then the manager, which is returned so
 * that the caller can add its own components.
 */
#include "app/scenes/ScreenAudio.h"

#include "app/audio/AudioList.h"
#include "engine/core/Engine.h"
#include "engine/storage/Resources.h"

namespace Layout {

engine::GameObject& screenAudio(engine::Scene& scene, const std::string& managerName, std::initializer_list<const char*> clips) {
    auto& list = scene.createObject("AudioList");
    list.setTag("AudioList");
    auto& audioList = list.addComponent<AudioList>();
    // A name without a clip is skipped, so positions in audioClip may differ from those in clips.
    for (const char* name : clips)
        if (auto clip = scene.engine().resources().clip(name)) audioList.audioClip.push_back(clip);
    auto& manager = scene.createObject(managerName);
    manager.setTag("ObjectManager");
    manager.addComponent<Audio_Controller>();
    return manager;
}

}  // namespace Layout
