#pragma once

#include <string>
#include <vector>

#include "app/core/PermissionItem.h"
#include "engine/core/Component.h"

enum class PermissionType { Write = 0, Camera = 1, Location = 2, Mic = 3, Bluetooth = 4 };
enum class PermissionAskType { Unlimite = 0, OneMoreAsk = 1 };

// The first scene: clears the store on the very first start, checks the permissions the
// app wants and opens the start scene once they are granted; otherwise shows a popup that
// explains them and asks for them one after the other.
class RequestPermission : public engine::Component {
public:
    static constexpr int kStartScene = 1;

    PermissionAskType mPermissionAskType = PermissionAskType::Unlimite;
    engine::Ref<engine::GameObject> LandscapePopup;
    engine::Ref<engine::GameObject> PortraitPopup;
    std::vector<engine::Ref<engine::GameObject>> LandscapeHowToContents;
    std::vector<engine::Ref<engine::GameObject>> PortraitHowToContents;
    std::vector<PermissionType> _AndroidPermissionType;
    std::vector<std::string> _AndroidTitleText;
    std::vector<std::string> _AndroidContentText;
    std::vector<PermissionType> _IosPermissionType;
    std::vector<std::string> _IosTitleText;
    std::vector<std::string> _IosContentText;
    std::vector<PermissionType> mPermissionType;
    std::vector<std::string> m_TitleText;
    std::vector<std::string> m_ContentText;
    std::vector<std::string> WantedPermissions;
    std::vector<engine::Ref<PermissionItem>> m_LandscapeItems;
    std::vector<engine::Ref<PermissionItem>> m_PortraitItems;
    int wantedPermissions_Count = 0;
    bool first_Check = true;
    std::vector<std::string> m_IconSprite;
    bool on_PermissionSetting = false;
    std::vector<bool> m_IsCheckOneAsk;

    static std::string androidPermissionName(PermissionType type);

    void CallPermission();
    void On_Check_Button();
    void RequestPermission_Check();
    bool WantedPermissionCheck();
    void PermissionSetting();
    // For a close button of the popup: skips the permission being asked for.
    void SkipPermission();

protected:
    void awake() override;
    void start() override;
    void onApplicationFocus(bool focused) override;

private:
    void fillPopup(engine::GameObject* popup, std::vector<engine::Ref<engine::GameObject>>& howTo,
                   std::vector<engine::Ref<PermissionItem>>& items);
    void askCurrent();
    void onDenied(std::size_t index, const std::string& permission);
    void showDeniedForGoodDialog(const std::string& permission);
    void openStartScene();

    bool startSceneOpened_ = false;
};
