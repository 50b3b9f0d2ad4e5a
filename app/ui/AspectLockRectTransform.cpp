/*
 * Looks up the picture's transform and fitter once in awake(), then uses them on each update and
 * whenever UpdateRect() is called. Without a picture both stay unset and the other methods leave
 * everything alone.
 */
#include "app/ui/AspectLockRectTransform.h"

#include "app/ui/ScreenRatio.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiLayout.h"

void AspectLockRectTransform::awake() {
    if (!aspectLockedImage) return;
    rectTransform = &aspectLockedImage->transform();
    aspectRatioFitter = aspectLockedImage->getComponent<engine::RatioFitter>();
}

void AspectLockRectTransform::update() {
    if (aspectRatioFitter) aspectRatioFitter->setEnabled(true);
    if (rectTransform) rectTransform->setSize({1280, 720});
}

float AspectLockRectTransform::DeviceScreenAspect() const { return ScreenRatio::of(engine()).shortSide; }

void AspectLockRectTransform::UpdateRect() {
    if (!aspectLockedImage || !rectTransform) return;
    engine::Vec2 picture = rectTransform->size();
    engine::GameObject* parent = aspectLockedImage->gameObject().parent();
    auto area = parent ? engine::UiLayout::localRect(*parent, engine().screen()) : std::nullopt;
    // A picture of no height has no aspect: it is left as it is.
    if (picture.y <= 0 || !area) return;
    // The width follows from the picture's present size, not its source image: at 1280 x 720 under
    // a parent 900 high, the result is 1600 x 900. No parent, or no rectangle for it, means no
    // change.
    ResizeRect(picture.x / picture.y * area->height, area->height);
}

void AspectLockRectTransform::ResizeRect(float width, float height) {
    if (rectTransform) rectTransform->setSize({width, height});
}
