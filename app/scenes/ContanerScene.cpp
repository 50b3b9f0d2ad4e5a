#include "app/content/Scene_Controll.h"
#include "app/scenes/AppScenes.h"
#include "app/scenes/Layout.h"
#include "app/scenes/ScreenAudio.h"
#include "app/ui/CameraControllAspect.h"
#include "engine/ui/ProgressBar.h"
#include "engine/world/Camera.h"

namespace {
constexpr engine::Color kSky{0.93f, 0.95f, 1.0f, 1};
}  // namespace

// The container of a pack's content: the camera that shows it, a second one that is on
// while the content is put in place, the loading bar, the back and home buttons, and the
// controller under which the content goes.
void buildContanerScene(engine::Scene& scene) {
    Layout::screenAudio(scene, "qel_Contaner_ObjectManager", {"BtnSnd"});
    auto& cameraObject = scene.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.transform().setLocalPosition({0, 0, 10});
    cameraObject.addComponent<engine::Camera>().backgroundColour = kSky;
    // The content is made for an upright 9:16 view: other screens get it whole, in bands.
    auto& aspect = cameraObject.addComponent<CameraControllAspect>();
    aspect.widthAspect = 9;
    aspect.heightAspect = 16;
    // Behind it, the bands beside the upright view take the content's sky, not black.
    auto& bandsObject = scene.createObject("BandsCamera");
    auto& bands = bandsObject.addComponent<engine::Camera>();
    bands.backgroundColour = kSky;
    bands.depth = -1;
    bandsObject.transform().setLocalPosition({0, 0, -1000});
    auto& loadingObject = scene.createObject("LoadingCamera");
    auto& loadingCamera = loadingObject.addComponent<engine::Camera>();
    loadingCamera.backgroundColour = kSky;
    loadingObject.setActive(false);

    auto& canvas = Layout::canvas(scene, "Canvas");
    auto& bar = scene.createObject("Slider", &canvas);
    bar.transform().setSize({520, 28});
    Layout::anchor(bar, {0.5f, 0});
    bar.transform().setAnchoredPosition({0, 80});
    auto& progress = bar.addComponent<engine::ProgressBar>();
    Layout::backAndHomeButtons(scene, canvas);

    auto& controller = scene.createObject("Scene_Controll").addComponent<Scene_Controll>();
    controller.Slider = &progress;
    controller.loadingCam = &loadingCamera;
}
