#include "app/scenes/AppScenes.h"
#include "app/scenes/Layout.h"
#include "app/scenes/ScreenAudio.h"
#include "app/shelf/ShelfSounds.h"

// The shelf until its own screen exists: a titled page with the shelf's clips.
void buildShelfStandInScene(engine::Scene& scene) {
    auto& manager = Layout::screenAudio(scene, "qel_Main_ObjectManager",
                        {"BtnSnd", "Main_BGM", "Swipe3", "CameraBtn", "CameraGage", "sub1_recycle", "CameraZoomIn",
                         "Gage_Down", "Gage_Up", "Select", "FailEffect"});
    manager.getComponent<Audio_Controller>()->SetSoundNameDic(ShelfSounds::table());
    auto& canvas = Layout::canvas(scene, "Canvas");
    Layout::fill(scene, canvas, "Background", {0.99f, 0.96f, 0.88f, 1});
    Layout::label(scene, canvas, "책장", 56);
}
