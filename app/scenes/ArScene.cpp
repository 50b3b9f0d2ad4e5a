#include "app/ar/AR_Listener.h"
#include "app/ar/pvAugmentedImage.h"
#include "app/content/ContentStandIn.h"
#include "app/core/UIBtn_Controll.h"
#include "app/scenes/AppScenes.h"
#include "app/scenes/Layout.h"
#include "app/scenes/ScreenAudio.h"
#include "engine/core/Engine.h"
#include "engine/render/MeshShapes.h"
#include "engine/storage/Resources.h"
#include "engine/world/Camera.h"
#include "engine/world/MeshRenderer.h"

namespace {

// A soft frame laid over a found page, one unit wide, so that the user sees what was found.
void addPageFrame(engine::Scene& scene, engine::GameObject& pivot, float aspect) {
    auto& frame = scene.createObject("PageFrame", &pivot);
    frame.transform().setLocalScale({1, aspect, 1});
    auto& quad = frame.addComponent<engine::MeshRenderer>();
    quad.mesh = std::make_shared<engine::MeshData>(engine::MeshShapes::quad(1, 1));
    quad.colour = {1.0f, 0.85f, 0.2f, 0.35f};
    quad.lit = false;
    quad.blended = true;
}

// The camera screen's tracking set-up: for now the books' sample page alone.
void addTracking(engine::Scene& scene, AR_Listener& listener) {
    auto& setUp = scene.createObject("AR_Object");
    auto& driver = setUp.addComponent<pvAugmentedImage>();
    driver.ar_Listener = &listener;
    driver.m_videoParameters.videoCaptureMode = 1;
    driver.m_videoParameters.UseFrontal = false;
    driver.m_videoParameters.VideoPlaneScale = 1;
    driver.m_videoParameters.CameraVerticalFOV = 50;
    driver.m_videoParameters.videoPlaneFittingMode = engine::pvVideoPlaneFittingMode::FitScreenVertically;
    driver.m_visionParameters.FilterStrength = 1;
    auto& pivot = scene.createObject("qel_000_03_3D", &setUp);
    pivot.setActive(false);
    addPageFrame(scene, pivot, 0.75f);
    engine::pvObjectPivotLink link;
    link.ScenePivot = &pivot;
    link.Classifier = scene.engine().resources().text("qel_000_03_3D");
    link.ObjectRealWidth = 1;
    driver.m_visionParameters.ObjectPivotLinks.push_back(link);
}

}  // namespace

void buildArScene(engine::Scene& scene) {
    Layout::screenAudio(scene, "qel_AR_ObjectManager", {"BtnSnd"});
    auto& cameraObject = scene.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    auto& camera = cameraObject.addComponent<engine::Camera>();
    camera.backgroundColour = {0, 0, 0, 1};
    auto& listener = scene.createObject("AR_Listener").addComponent<AR_Listener>();
    addTracking(scene, listener);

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
