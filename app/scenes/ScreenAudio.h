#pragma once

#include <initializer_list>
#include <string>

#include "app/audio/Audio_Controller.h"
#include "engine/core/Scene.h"

namespace Layout {

// A screen's clip list (tagged "AudioList") with the named built-in clips, and its
// manager object (tagged "ObjectManager") carrying the audio controller.
engine::GameObject& screenAudio(engine::Scene& scene, const std::string& managerName, std::initializer_list<const char*> clips);

}  // namespace Layout
