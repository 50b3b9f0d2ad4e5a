#include "app/core/RequestPermission.h"
#include "app/scenes/AppScenes.h"
#include "engine/Scene.h"

namespace {

// A popup with two explanation panels, one row per wanted permission and a check button.
engine::GameObject& makePopup(engine::Scene& scene, engine::GameObject& parent, const char* name,
                              engine::Vec2 size, std::vector<engine::Ref<engine::GameObject>>& howTo,
                              std::vector<engine::Ref<PermissionItem>>& items, int rows) {
    auto& popup = scene.createObject(name, &parent);
    popup.transform().setSize(size);
    popup.addComponent<engine::Image>().color = {1, 1, 1, 0.97f};
    for (int i = 0; i < 2; ++i) {
        auto& panel = scene.createObject("HowTo" + std::to_string(i), &popup);
        panel.addComponent<engine::Text>().text = i == 0 ? "앱을 사용하려면 아래 권한이 필요합니다." : "권한을 허용해 주세요.";
        howTo.emplace_back(&panel);
    }
    for (int i = 0; i < rows; ++i) {
        auto& row = scene.createObject("Item" + std::to_string(i), &popup);
        auto& item = row.addComponent<PermissionItem>();
        item.m_IconImage = &scene.createObject("Icon", &row).addComponent<engine::Image>();
        item.m_Content = &scene.createObject("Content", &row).addComponent<engine::Text>();
        row.setActive(false);
        items.emplace_back(&item);
    }
    scene.createObject("CheckButton", &popup).addComponent<engine::Text>().text = "확인";
    popup.setActive(false);
    return popup;
}

}  // namespace

void buildPermissionScene(engine::Scene& scene) {
    auto& root = scene.createObject("RequestPermission");
    auto& screen = root.addComponent<RequestPermission>();
    screen.mPermissionAskType = PermissionAskType::OneMoreAsk;
    screen._AndroidPermissionType = {PermissionType::Write, PermissionType::Camera};
    screen._AndroidTitleText = {"저장공간", "카메라"};
    screen._AndroidContentText = {"책의 콘텐츠를 내려받아 저장하고 샘플 그림을 갤러리에 저장합니다.",
                                  "책의 그림을 비추어 알아봅니다."};
    screen._IosPermissionType = {PermissionType::Camera};
    screen._IosTitleText = {"카메라"};
    screen._IosContentText = {"책의 그림을 비추어 알아봅니다."};
    screen.m_IconSprite = {"icon_storage", "icon_camera", "icon_location", "icon_mic", "icon_bluetooth"};
    screen.LandscapePopup = &makePopup(scene, root, "LandscapePopup", {1000, 600}, screen.LandscapeHowToContents,
                                       screen.m_LandscapeItems, 2);
    screen.PortraitPopup = &makePopup(scene, root, "PortraitPopup", {600, 1000}, screen.PortraitHowToContents,
                                      screen.m_PortraitItems, 2);
}
