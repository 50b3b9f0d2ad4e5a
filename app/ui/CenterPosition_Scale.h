#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"

// Scales its element's parent (and, on a wide screen, an element of the layout's choosing)
// by how far the screen's shape is from 16:9, when asked: 1 on 16:9, less on longer or
// squarer screens.
class CenterPosition_Scale : public engine::Component {
public:
    static constexpr float TargetAspect = 9.0f / 16.0f;

    engine::Ref<engine::GameObject> objScaleUp;
    engine::Ref<engine::GameObject> objSceneParent;
    engine::ScreenOrientation screenOrientation = engine::ScreenOrientation::Portrait;

    void SetObjectScaleByScreenRatio();
    float CaclScaleRatio() const;
    bool IsIPhoneX() const { return false; }
    float DeviceScreenAspect() const;

protected:
    void awake() override;
};
