/*
 * Starts and cancels the fade through FadePulse, with boxID holding the running tween. The image
 * is looked up again on each call, and may be null.
 */
#include "app/ui/EffectYoYo.h"

#include "app/ui/FadePulse.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

void EffectYoYo::awake() { currentImg = getComponent<engine::Image>(); }

void EffectYoYo::ResetEffect(bool delay, int yoyoCount) {
    isDelay = delay;
    gameObject().setActive(true);
    currentImg = getComponent<engine::Image>();
    // The old tween must go before boxID is overwritten, or its id would be lost.
    engine().tweens().cancel(boxID);
    engine().log().info("EffectYoYo: pulse " + gameObject().name());
    boxID = FadePulse::start(gameObject(), currentImg.get(), {0, 1, yoyoCount, isDelay, false}, true);
}

void EffectYoYo::CancleTween() {
    currentImg = getComponent<engine::Image>();
    FadePulse::cancel(gameObject(), currentImg.get(), boxID, true);
}
