/*
 * Works as EffectYoYo does, cancelling the tween in boxID before starting another, but takes no
 * arguments.
 */
#include "app/ui/EffectYoYo_Blink.h"

#include "app/ui/FadePulse.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

void EffectYoYo_Blink::awake() { currentImg = getComponent<engine::Image>(); }

void EffectYoYo_Blink::ResetEffect() {
    gameObject().setActive(true);
    currentImg = getComponent<engine::Image>();
    engine().tweens().cancel(boxID);
    // Passes 0 and false where EffectYoYo passes its count and delay, and the opposite of its last
    // two flags.
    boxID = FadePulse::start(gameObject(), currentImg.get(), {0, 1, 0, false, true}, false);
}

void EffectYoYo_Blink::CancleTween() {
    currentImg = getComponent<engine::Image>();
    FadePulse::cancel(gameObject(), currentImg.get(), boxID, false);
}
