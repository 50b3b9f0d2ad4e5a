#include "app/ar/qel_AR_ObjectManager.h"
#include "app/scenes/AppScenes.h"
#include "app/scenes/Layout.h"
#include "app/scenes/ScreenAudio.h"
#include "engine/world/Camera.h"

void buildArScene(engine::Scene& scene) {
    Layout::screenAudio(scene, "qel_AR_ObjectManager", {"BtnSnd", "FoundSnd"}).addComponent<qel_AR_ObjectManager>();
    auto& cameraObject = scene.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    auto& camera = cameraObject.addComponent<engine::Camera>();
    camera.backgroundColour = {0, 0, 0, 1};

    auto& canvas = Layout::canvas(scene, "Canvas");
    auto& hint = Layout::panel(scene, canvas, "Hint", {620, 80}, {0, 430}, {0, 0, 0, 0.45f});
    Layout::label(scene, hint, "책의 그림을 카메라에 비춰 주세요", 34).color = engine::Color::white();
    Layout::backAndHomeButtons(scene, canvas);
}
