/*
 * Runs a counted fade on the object's image, or on the graphics on and under it when it has none,
 * in the direction fixed by from_ and to_.
 */
#include "app/ui/PulseEffect.h"

#include "app/ui/FadePulse.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

void PulseEffect::awake() { currentImg = getComponent<engine::Image>(); }

void PulseEffect::ResetEffect(bool delay, int yoyoCount) {
    isDelay = delay;
    gameObject().setActive(true);
    currentImg = getComponent<engine::Image>();
    // The old tween must go before boxID is overwritten, as its id is lost after that.
    engine().tweens().cancel(boxID);
    engine().log().info("pulse on " + gameObject().name());
    boxID = FadePulse::start(gameObject(), currentImg.get(), {from_, to_, yoyoCount, isDelay, false}, true);
}

void PulseEffect::CancleTween() {
    currentImg = getComponent<engine::Image>();
    FadePulse::cancel(gameObject(), currentImg.get(), boxID, true);
}
