#include "app/ui/FadePulse.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace FadePulse {

namespace {
constexpr float kLeg = 0.3f;

// Every graphic of the element and under it: what an element's alpha is made of.
void setElementAlpha(engine::GameObject& element, float alpha) {
    for (engine::Graphic* graphic : element.getComponents<engine::Graphic>()) graphic->color.a = alpha;
    for (engine::GameObject* child : element.children()) setElementAlpha(*child, alpha);
}

}  // namespace

engine::TweenId pulse(engine::GameObject& on, float from, float to, const Shape& shape, std::function<void(float)> setAlpha) {
    auto& tween = on.engine().tweens().value(on, from, to, kLeg, std::move(setAlpha));
    tween.setEase(engine::Ease::Linear).setLoopPingPong(shape.yoyoCount);
    if (shape.withDelay) tween.setDelay(on.engine().randomRange(0, kLeg));
    return tween.id();
}

engine::TweenId start(engine::GameObject& element, engine::Image* image, const Shape& shape, bool elementFallback) {
    if (image) {
        // Only the alpha pulses: the image keeps its own colour.
        image->color.a = 1;
        engine::Ref<engine::Image> target(image);
        bool blink = shape.hardBlink;
        return pulse(image->gameObject(), shape.from, shape.to, shape, [target, blink](float value) {
            if (!target) return;
            // A hard blink switches only when a leg reaches its end exactly.
            if (blink) {
                if (value == 0.0f || value == 1.0f) target->color.a = value;
                return;
            }
            target->color.a = value;
        });
    }
    if (!elementFallback) return 0;
    // The element's alpha goes to 1 at once and the pulse starts from there; its id is the
    // one that runs, so that a later cancel reaches it.
    setElementAlpha(element, 1);
    engine::Ref<engine::GameObject> target(&element);
    return pulse(element, 1, 0, shape, [target](float value) {
        if (target) setElementAlpha(*target, value);
    });
}

void cancel(engine::GameObject& element, engine::Image* image, engine::TweenId& boxID, bool elementFallback) {
    element.engine().tweens().cancel(boxID);
    boxID = 0;
    if (image) image->color.a = 1;
    else if (elementFallback) setElementAlpha(element, 1);
    element.setActive(false);
}

}  // namespace FadePulse
