/*
 * Builds the permission screen: one RequestPermission component, filled with what to ask for and
 * in which words, and two popups, one for each screen shape. makePopup makes both from a size,
 * puts references to their panels and rows into the lists it is given, and returns the popup for
 * the component's own field. The component has to exist first, because each popup's check button
 * calls it.
 */
#include "app/core/RequestPermission.h"
#include "app/scenes/AppScenes.h"
#include "app/scenes/Layout.h"
#include "app/ui/PermissionScale.h"

namespace {

// A popup with two explanation panels, one row per wanted permission and a check button.
engine::GameObject& makePopup(engine::Scene& scene, engine::GameObject& canvas, RequestPermission& screen, const char* name,
                              engine::Vec2 size, std::vector<engine::Ref<engine::GameObject>>& howTo,
                              std::vector<engine::Ref<PermissionItem>>& items, int rows) {
    auto& popup = Layout::panel(scene, canvas, name, size, {0, 0}, {1, 1, 1, 0.97f});
    popup.getComponent<engine::Image>()->sprite = "panel";
    const char* explanations[] = {"앱을 사용하려면 아래 권한이 필요합니다.", "설정에서 권한을 허용해 주세요."};
    for (int i = 0; i < 2; ++i) {
        auto& panel = scene.createObject("HowTo" + std::to_string(i), &popup);
        panel.transform().setSize({size.x - 60, 80});
        // Both panels get the same place (240 above the centre in a 640-high popup), so only one
        // can be read at a time.
        panel.transform().setAnchoredPosition({0, size.y / 2 - 80});
        Layout::label(scene, panel, explanations[i], 34);
        howTo.emplace_back(&panel);
    }
    for (int i = 0; i < rows; ++i) {
        auto& row = scene.createObject("Item" + std::to_string(i), &popup);
        row.transform().setSize({size.x - 60, 120});
        // Rows go down in steps of 140: to 100 and -40 in the landscape popup. A third would be
        // centred at -180 and run into the check button, whose top edge is at -182.
        row.transform().setAnchoredPosition({0, size.y / 2 - 220 - 140.0f * static_cast<float>(i)});
        auto& item = row.addComponent<PermissionItem>();
        auto& icon = Layout::panel(scene, row, "Icon", {96, 96}, {-(size.x - 60) / 2 + 60, 0}, engine::Color::white());
        item.m_IconImage = icon.getComponent<engine::Image>();
        auto& content = scene.createObject("Content", &row);
        // With the offset of 50 this leaves 22 units between icon and text at either popup width.
        content.transform().setSize({size.x - 220, 120});
        content.transform().setAnchoredPosition({50, 0});
        item.m_Content = &content.addComponent<engine::Text>();
        item.m_Content->fontSize = 28;
        // Rows start hidden: the iOS lists have one entry, so there the second row has nothing to
        // show.
        row.setActive(false);
        items.emplace_back(&item);
    }
    engine::Ref<RequestPermission> self(&screen);
    Layout::button(scene, popup, "CheckButton", "확인", {240, 96}, {0, -size.y / 2 + 90}, [self](engine::Button&) {
        if (self) self->On_Check_Button();
    });
    // On screens longer than 2:1 the popup is scaled down to stay whole.
    scene.createObject("ScreenScale", &popup).addComponent<PermissionScale>();
    popup.setActive(false);
    return popup;
}

}  // namespace

void buildPermissionScene(engine::Scene& scene) {
    auto& canvas = Layout::canvas(scene, "PermissionCanvas");
    Layout::fill(scene, canvas, "Background", {0.99f, 0.96f, 0.88f, 1});
    auto& root = scene.createObject("RequestPermission", &canvas);
    auto& screen = root.addComponent<RequestPermission>();
    screen.mPermissionAskType = PermissionAskType::OneMoreAsk;
    // The three Android lists go together by position: entry 0 is storage, entry 1 the camera. A
    // new entry goes into all three and needs a higher row count for makePopup.
    screen._AndroidPermissionType = {PermissionType::Write, PermissionType::Camera};
    screen._AndroidTitleText = {"저장공간", "카메라"};
    screen._AndroidContentText = {"책의 콘텐츠를 내려받아 저장하고 샘플 그림을 갤러리에 저장합니다.", "책의 그림을 비추어 알아봅니다."};
    screen._IosPermissionType = {PermissionType::Camera};
    screen._IosTitleText = {"카메라"};
    screen._IosContentText = {"책의 그림을 비추어 알아봅니다."};
    screen.m_IconSprite = {"icon_storage", "icon_camera", "icon_location", "icon_mic", "icon_bluetooth"};
    screen.LandscapePopup =
        &makePopup(scene, canvas, screen, "LandscapePopup", {1100, 640}, screen.LandscapeHowToContents, screen.m_LandscapeItems, 2);
    screen.PortraitPopup =
        &makePopup(scene, canvas, screen, "PortraitPopup", {600, 900}, screen.PortraitHowToContents, screen.m_PortraitItems, 2);
}
