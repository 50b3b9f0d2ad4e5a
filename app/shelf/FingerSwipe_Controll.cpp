/*
 * Listens for finger swipes while the component is enabled and passes their main direction to the
 * shelf's SwipeControll, dropping them while isSwipe is off.
 */
#include "app/shelf/FingerSwipe_Controll.h"

#include <cmath>

#include "engine/core/Engine.h"

void FingerSwipe_Controll::start() {
    if (auto* holder = engine().findWithTag("ObjectManager")) objectManager = holder->getComponent<ShelfHooks>();
}

void FingerSwipe_Controll::onEnable() {
    auto* gestures = engine().find<engine::Gestures>();
    // A non-zero listener_ means already registered, so enabling twice adds no second listener.
    if (!gestures || listener_) return;
    engine::Ref<FingerSwipe_Controll> self(this);
    listener_ = gestures->onFingerSwipe([self](const engine::Finger& finger) {
        if (self) self->OnFingerSwipe(finger);
    });
}

void FingerSwipe_Controll::onDisable() {
    if (auto* gestures = engine().find<engine::Gestures>(); gestures && listener_) gestures->removeFingerSwipe(listener_);
    listener_ = 0;
}

void FingerSwipe_Controll::OnFingerSwipe(const engine::Finger& finger) {
    if (!isSwipe) return;
    engine::Vec2 d = finger.swipeScreenDelta();
    auto report = [this](const char* text, SwipeState state) {
        infoStr = text;
        if (objectManager) objectManager->SwipeControll(state);
    };
    // The comparisons are strict, so at most one of the four holds: (30, -10) is a swipe to the
    // right, while an exact diagonal such as (10, 10) reports nothing and infoStr keeps its
    // earlier text.
    if (d.x < -std::fabs(d.y)) report("You swiped left!", SwipeState::Left);
    if (d.x > std::fabs(d.y)) report("You swiped right!", SwipeState::Right);
    if (d.y < -std::fabs(d.x)) report("You swiped down!", SwipeState::Down);
    if (d.y > std::fabs(d.x)) report("You swiped up!", SwipeState::Up);
    if (InfoText) InfoText->text = infoStr;
}
