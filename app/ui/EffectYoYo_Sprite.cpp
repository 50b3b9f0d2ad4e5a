/*
 * Pulses the alpha of a world object without end, either on its own sprite renderer or, without
 * one, on every sprite and mesh renderer on it and below it. ResetEffect cancels the tween in
 * boxID before it starts another; CancleTween stops it, leaves the object opaque and hides it.
 */
#include "app/ui/EffectYoYo_Sprite.h"

#include "app/ui/FadePulse.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/world/MeshRenderer.h"

namespace {

// What a screen object's alpha is made of: the colours of every renderer on it and under it.
void setObjectAlpha(engine::GameObject& object, float alpha) {
    for (auto* sprite : object.getComponents<engine::SpriteRenderer>()) sprite->color.a = alpha;
    for (auto* mesh : object.getComponents<engine::MeshRenderer>()) mesh->colour.a = alpha;
    for (engine::GameObject* child : object.children()) setObjectAlpha(*child, alpha);
}
}  // namespace

void EffectYoYo_Sprite::awake() { currentImg = getComponent<engine::SpriteRenderer>(); }

void EffectYoYo_Sprite::ResetEffect(bool delay) {
    isDelay = delay;
    gameObject().setActive(true);
    currentImg = getComponent<engine::SpriteRenderer>();
    engine().tweens().cancel(boxID);
    // The count of 0 means no end. FadePulse::pulse reads only the count and the delay from this
    // shape and takes the range from its own arguments.
    FadePulse::Shape endless{0, 1, 0, isDelay, false};
    if (currentImg) {
        // Only the alpha pulses: the picture keeps its own colour.
        currentImg->color.a = 1;
        engine::Ref<engine::SpriteRenderer> target = currentImg;
        boxID = FadePulse::pulse(gameObject(), 0, 1, endless, [target](float value) {
            if (target) target->color.a = value;
        });
        return;
    }
    // The fallback starts opaque and runs from 1 to 0, the opposite way to the sprite's 0 to 1.
    setObjectAlpha(gameObject(), 1);
    engine::Ref<engine::GameObject> target(&gameObject());
    boxID = FadePulse::pulse(gameObject(), 1, 0, endless, [target](float value) {
        if (target) setObjectAlpha(*target, value);
    });
}

void EffectYoYo_Sprite::CancleTween() {
    engine().tweens().cancel(boxID);
    boxID = 0;
    currentImg = getComponent<engine::SpriteRenderer>();
    if (currentImg) currentImg->color.a = 1;
    else setObjectAlpha(gameObject(), 1);
    gameObject().setActive(false);
}
