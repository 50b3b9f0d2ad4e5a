#include "app/ar/qel_AR_ObjectManager.h"
#include "app/content/ContentStandIn.h"
#include "app/core/UIBtn_Controll.h"
#include "app/scenes/AppScenes.h"
#include "app/scenes/Layout.h"
#include "app/scenes/ScreenAudio.h"
#include "engine/world/Camera.h"

void buildArScene(engine::Scene& scene) {
    Layout::screenAudio(scene, "qel_AR_ObjectManager", {"BtnSnd"}).addComponent<qel_AR_ObjectManager>();
    auto& cameraObject = scene.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    auto& camera = cameraObject.addComponent<engine::Camera>();
    camera.backgroundColour = {0, 0, 0, 1};

    auto& canvas = Layout::canvas(scene, "Canvas");
    auto& hint = Layout::panel(scene, canvas, "Hint", {620, 80}, {0, 430}, {0, 0, 0, 0.45f});
    Layout::label(scene, hint, "책의 그림을 카메라에 비춰 주세요", 34).color = engine::Color::white();
    auto& buttons = canvas.addComponent<UIBtn_Controll>();
    engine::Ref<UIBtn_Controll> self(&buttons);
    Layout::button(scene, canvas, "BackBtn", "뒤로", {160, 90}, {-260, 560}, [self](engine::Button& b) {
        if (self) self->BackBtnClickFn(b);
    });
    Layout::button(scene, canvas, "HomeBtn", "처음으로", {200, 90}, {240, 560}, [self](engine::Button& b) {
        if (self) self->HomeBtnClickFn(b);
    });
    scene.createObject("ContentStandIn", &canvas).addComponent<ContentStandIn>();
}
