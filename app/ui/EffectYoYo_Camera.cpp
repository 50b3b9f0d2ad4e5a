/*
 * Fades an element's image from opaque to clear and back for a given count; a restart cancels the
 * tween held in boxID before a new id replaces it, so the old pulse does not run on beside it.
 */
#include "app/ui/EffectYoYo_Camera.h"

#include "app/ui/FadePulse.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

void EffectYoYo_Camera::awake() { currentImg = getComponent<engine::Image>(); }

void EffectYoYo_Camera::ResetEffect(bool delay, int yoyoCount) {
    isDelay = delay;
    gameObject().setActive(true);
    currentImg = getComponent<engine::Image>();
    engine().tweens().cancel(boxID);
    engine().log().info("EffectYoYo_Camera: pulse " + gameObject().name());
    boxID = FadePulse::start(gameObject(), currentImg.get(), {1, 0, yoyoCount, isDelay, false}, true);
}

void EffectYoYo_Camera::CancleTween() {
    currentImg = getComponent<engine::Image>();
    FadePulse::cancel(gameObject(), currentImg.get(), boxID, true);
}
