#pragma once

#include "engine/core/Component.h"
#include "engine/ui/RatioFitter.h"
#include "engine/ui/Image.h"

// Keeps a picture at its 16:9 design size every frame, with its aspect-ratio fitter on,
// and on asking sizes it to its parent's height at the picture's own aspect.
class AspectLockRectTransform : public engine::Component {
public:
    engine::Ref<engine::Image> aspectLockedImage;
    engine::Transform* rectTransform = nullptr;
    engine::Ref<engine::RatioFitter> aspectRatioFitter;

    void UpdateRect();
    void ResizeRect(float width, float height);
    bool IsIPhoneX() const { return false; }
    float DeviceScreenAspect() const;

protected:
    void awake() override;
    void update() override;
};
