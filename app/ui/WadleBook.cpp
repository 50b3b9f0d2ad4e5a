/*
 * Wobbles the object with tweens: a first turn to -3 degrees, whose completion starts three
 * endless ones for the turn, x and y. WadlePlay stops an earlier wobble first, so that the rest
 * position is read from an object that has been put back.
 */
#include "app/ui/WadleBook.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"

void WadleBook::WadlePlay() {
    WadleStop();
    currentPos = transform().localPosition();
    engine::GameObject& book = gameObject();
    engine::Ref<engine::GameObject> self(&book);
    engine().tweens().rotateTo(book, {0, 0, -3}, 0.25f).setOnComplete([self] {
        if (!self) return;
        engine::TweenManager& tweens = self->engine().tweens();
        engine::Vec3 at = self->transform().localPosition();
        tweens.rotateTo(*self, {0, 0, 3}, 0.5f).setLoopPingPong();
        tweens.moveLocalX(*self, at.x + 5, 0.2f).setLoopPingPong();
        tweens.moveLocalY(*self, at.y - 5, 0.2f).setLoopPingPong();
    });
}

void WadleBook::WadleStop() {
    // The first call records the position before restoring it; currentPos is zero until then and
    // would move the object there.
    if (!isInitPos) {
        currentPos = transform().localPosition();
        isInitPos = true;
    }
    if (engine().tweens().isTweening(gameObject())) engine().tweens().cancel(gameObject());
    transform().setLocalRotation(engine::Quat::identity());
    transform().setLocalPosition(currentPos);
}
