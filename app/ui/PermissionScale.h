#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"

// On screens longer than 2:1, scales its element's parent down every frame so that a layout
// made for 16:9 fits whole: by 16/9 over the screen's long-side aspect.
class PermissionScale : public engine::Component {
public:
    static constexpr float TargetAspect = 16.0f / 9.0f;

    engine::Ref<engine::GameObject> objSceneParent;
    engine::ScreenOrientation screenOrientation = engine::ScreenOrientation::Portrait;

    void SetObjectScaleByScreenRatio();
    float CaclScaleRatio();
    bool IsIPhoneX() const;
    float DeviceScreenAspect() const;

protected:
    void start() override;
    void update() override;
};
