#pragma once

#include "app/audio/Audio_Controller.h"
#include "app/scenes/Layout.h"
#include "app/scenes/ScreenAudio.h"
#include "app/audio/ShelfSounds.h"
#include "engine/core/Scene.h"

namespace testing_support {

// A shelf screen with nothing on it but the shelf's clips and sound table: tests of one
// shelf part put their own doubles beside it, without the real shelf's items and managers.
inline void buildBareShelfScene(engine::Scene& scene) {
    auto& manager = Layout::screenAudio(scene, "qel_Main_ObjectManager",
                                        {"BtnSnd", "Main_BGM", "Swipe3", "CameraBtn", "CameraGage", "sub1_recycle", "CameraZoomIn",
                                         "Gage_Down", "Gage_Up", "Select", "FailEffect"});
    manager.getComponent<Audio_Controller>()->SetSoundNameDic(ShelfSounds::table());
    auto& canvas = Layout::canvas(scene, "Canvas");
    Layout::fill(scene, canvas, "Background", {0.99f, 0.96f, 0.88f, 1});
    Layout::label(scene, canvas, "책장", 56);
}

}  // namespace testing_support
