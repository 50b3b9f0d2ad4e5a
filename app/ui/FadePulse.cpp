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

void shapeTween(engine::Tween& tween, engine::GameObject& element, const Shape& shape) {
    tween.setEase(engine::Ease::Linear).setLoopPingPong(shape.yoyoCount);
    if (shape.withDelay) tween.setDelay(element.engine().randomRange(0, kLeg));
}
}  // namespace

engine::TweenId start(engine::GameObject& element, engine::Image* image, const Shape& shape, bool elementFallback) {
    engine::TweenManager& tweens = element.engine().tweens();
    if (image) {
        image->color = {1, 1, 1, 1};
        engine::Ref<engine::Image> target(image);
        bool blink = shape.hardBlink;
        auto& tween = tweens.value(image->gameObject(), shape.from, shape.to, kLeg, [target, blink](float value) {
            if (!target) return;
            // A hard blink switches only when a leg reaches its end exactly.
            if (blink) {
                if (value == 0.0f) target->color = {1, 1, 1, 0};
                else if (value == 1.0f) target->color = {1, 1, 1, 1};
                return;
            }
            target->color = {1, 1, 1, value};
        });
        shapeTween(tween, element, shape);
        return tween.id();
    }
    if (!elementFallback) return 0;
    // The element's alpha goes to 1 at once and the pulse starts from there; its id is the
    // one that runs, so that a later cancel reaches it.
    setElementAlpha(element, 1);
    engine::Ref<engine::GameObject> target(&element);
    auto& tween = tweens.value(element, 1, 0, kLeg, [target](float value) {
        if (target) setElementAlpha(*target, value);
    });
    shapeTween(tween, element, shape);
    return tween.id();
}

void cancel(engine::GameObject& element, engine::Image* image, engine::TweenId& boxID, bool elementFallback) {
    element.engine().tweens().cancel(boxID);
    boxID = 0;
    if (image) image->color = {1, 1, 1, 1};
    else if (elementFallback) setElementAlpha(element, 1);
    element.setActive(false);
}

}  // namespace FadePulse
