#include "app/core/BackPopup_Controll.h"
#include "app/core/DataManager.h"
#include "app/core/DupgeMessage.h"
#include "app/core/PermissionNotice.h"
#include "app/core/ScreenHold.h"
#include "app/scenes/AppScenes.h"
#include "app/scenes/Layout.h"
#include "engine/core/Engine.h"
#include "engine/storage/Resources.h"
#include "engine/ui/RawImage.h"

namespace {
constexpr int kHoldOrder = 90;
constexpr int kOverlayOrder = 100;
constexpr int kQuitPopupOrder = 110;  // above the overlay: the back key works during loads

void buildQuitPopup(engine::Scene& scene, engine::GameObject& manager) {
    auto& back = Layout::canvas(scene, "BackCanvas", &manager, kQuitPopupOrder);
    Layout::fill(scene, back, "Shade", {0, 0, 0, 0.55f});
    auto& popup = back.addComponent<BackPopup_Controll>();
    auto& box = Layout::panel(scene, back, "Box", {560, 360}, {0, 0}, {1, 1, 1, 1});
    box.getComponent<engine::Image>()->sprite = "panel";
    // The question above the buttons, each in its own place.
    Layout::text(scene, box, "Message", "앱을 종료하시겠습니까?", 40, {0, 70}, {520, 100});
    engine::Ref<BackPopup_Controll> self(&popup);
    Layout::button(scene, back, "Yes", "예", {220, 100}, {-130, -90}, [self](engine::Button&) {
        if (self) self->YesBtnFn();
    });
    Layout::button(scene, back, "No", "아니오", {220, 100}, {130, -90}, [self](engine::Button&) {
        if (self) self->NoBtnFn();
    });
    back.setActive(false);
}

// The title art while the start road runs, and under it why the app waits when a
// permission it needs was refused for good.
void buildTitle(engine::Scene& scene) {
    auto& canvas = Layout::canvas(scene, "StartCanvas");
    Layout::fill(scene, canvas, "Background", {0.99f, 0.96f, 0.88f, 1});
    auto& art = Layout::panel(scene, canvas, "TitleArt", {640, 420}, {0, 140}, engine::Color::white());
    art.getComponent<engine::Image>()->sprite = "title_art";
    Layout::place(art, {{0.5f, 0.5f}, {0, 140}, {640, 420}}, {{0.5f, 0.5f}, {0, 70}, {640, 420}});
    auto& notice = scene.createObject("PermissionNotice", &canvas);
    Layout::place(notice, {{0.5f, 0.5f}, {0, -170}, {700, 120}}, {{0.5f, 0.5f}, {0, -240}, {700, 100}});
    auto& text = notice.addComponent<engine::Text>();
    text.text = "앱을 사용하려면 저장 공간과 카메라 권한이 필요합니다.";
    text.fontSize = 26;  // one line on the narrowest screens
    text.color = {0.35f, 0.3f, 0.45f, 1};
    auto& watcher = canvas.addComponent<PermissionNotice>();
    watcher.notice = &notice;
    watcher.permissions = {DataManager::kWritePermission, DataManager::kCameraPermission};
}

// The cover overlay takes every touch while a move or a download runs; it is clear, so that
// the screen under it is seen as it is, with no grey frame.
void buildCoverOverlay(engine::Scene& scene, engine::GameObject& manager) {
    auto& cover = Layout::canvas(scene, "DupgeCanvas", &manager, kOverlayOrder);
    auto& shade = Layout::fill(scene, cover, "Shade", {0, 0, 0, 0});
    auto& message = shade.addComponent<DupgeMessage>();
    message.dupge = &cover;
    engine::Ref<DupgeMessage> self(&message);
    shade.addComponent<engine::Button>().addClickAction([self] {
        if (self) self->DupgeMsg();
    });
    cover.setActive(false);
}
}  // namespace

// Under the cover and the quit popup, over every scene: the screen held still during a move.
void buildScreenHold(engine::Scene& scene, engine::GameObject& manager) {
    auto& canvas = Layout::canvas(scene, "HoldCanvas", &manager, kHoldOrder);
    auto& pictureObject = scene.createObject("Picture", &canvas);
    pictureObject.transform().setAnchors({0, 0}, {1, 1});
    pictureObject.transform().setSize({0, 0});
    auto& picture = pictureObject.addComponent<engine::RawImage>();
    picture.raycastTarget = false;
    canvas.addComponent<ScreenHold>().picture = &picture;
}

void buildStartScene(engine::Scene& scene) {
    buildTitle(scene);
    auto& root = scene.createObject("DataManager");
    root.addComponent<engine::AudioSource>();
    auto& manager = root.addComponent<DataManager>();
    manager.btn = scene.engine().resources().clip("BtnSnd");
    buildQuitPopup(scene, root);
    buildCoverOverlay(scene, root);
    buildScreenHold(scene, root);
}
