/*
 * Lays out the camera screen: an object manager, a main camera with a black background, and a
 * canvas with a hint, the back and home buttons and a hidden notice. The manager is given the
 * notice last, once everything on the canvas exists. The notice's own button uses the navigation
 * component that the canvas gets along with the corner buttons, so those must be built first.
 */
#include "app/ar/qel_AR_ObjectManager.h"
#include "app/core/UIBtn_Controll.h"
#include "app/scenes/AppScenes.h"
#include "app/scenes/Layout.h"
#include "app/scenes/ScreenAudio.h"
#include "engine/world/Camera.h"

namespace {

// Over the whole screen when there is no camera: its picture, what happened, what to do and
// a button back, the same way as the screen's own back button.
engine::GameObject& noCameraNotice(engine::Scene& scene, engine::GameObject& canvas) {
    auto& notice = Layout::fill(scene, canvas, "NoCamera", {0.13f, 0.16f, 0.24f, 1});
    auto& card = Layout::panel(scene, notice, "Card", {600, 640}, {0, 0}, engine::Color::white());
    card.getComponent<engine::Image>()->sprite = "panel";
    Layout::panel(scene, card, "Picture", {240, 240}, {0, 170}, engine::Color::white()).getComponent<engine::Image>()->sprite =
        "icon_camera";
    // Fully transparent: the panel only gives the label its box, because a label stretches over
    // its parent.
    auto& title = Layout::panel(scene, card, "Title", {560, 70}, {0, -10}, {1, 1, 1, 0});
    Layout::label(scene, title, "카메라를 찾을 수 없어요", 40);
    auto& help = Layout::panel(scene, card, "Help", {560, 100}, {0, -100}, {1, 1, 1, 0});
    Layout::label(scene, help, "카메라를 연결한 뒤\n다시 들어와 주세요", 30);
    // Empty if the canvas has no UIBtn_Controll yet, and the button below would then do nothing
    // when pressed.
    engine::Ref<UIBtn_Controll> navigation(canvas.getComponent<UIBtn_Controll>());
    Layout::button(scene, card, "BackBtn", "돌아가기", {300, 100}, {0, -235}, [navigation](engine::Button& b) {
        if (navigation) navigation->BackBtnClickFn(b);
    });
    // Hidden from the start, so the screen opens with just the hint and the corner buttons over
    // the camera's view.
    notice.setActive(false);
    return notice;
}

}  // namespace

void buildArScene(engine::Scene& scene) {
    auto& manager = Layout::screenAudio(scene, "qel_AR_ObjectManager", {"BtnSnd", "FoundSnd"}).addComponent<qel_AR_ObjectManager>();
    auto& cameraObject = scene.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    auto& camera = cameraObject.addComponent<engine::Camera>();
    camera.backgroundColour = {0, 0, 0, 1};

    auto& canvas = Layout::canvas(scene, "Canvas");
    // Under the top corners' buttons, on screens of both shapes.
    auto& hint = Layout::panel(scene, canvas, "Hint", {600, 76}, {0, -206}, {0, 0, 0, 0.45f});
    hint.getComponent<engine::Image>()->sprite = "button";
    Layout::anchor(hint, {0.5f, 1});
    Layout::label(scene, hint, "책의 그림을 카메라에 비춰 주세요", 32).color = engine::Color::white();
    Layout::backAndHomeButtons(scene, canvas);
    manager.noCameraNotice = &noCameraNotice(scene, canvas);
}
