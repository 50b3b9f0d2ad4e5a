/*
 * Listens to the animator on the same object and passes the event named "ActivateEff" on to the
 * manager found in awake; other event names are ignored.
 */
#include "app/viewers/AnimationEvents.h"

#include "app/viewers/BookTemplate_Manager.h"
#include "engine/core/GameObject.h"

void AnimationEvents::awake() { objMgr = BookTemplate_Manager::find(engine()); }

void AnimationEvents::start() {
    animator_ = gameObject().getComponent<engine::Animator>();
    if (!animator_) return;
    engine::Ref<AnimationEvents> self(this);
    subscription_ = animator_->animationEvent.subscribe([self](const std::string& name) {
        if (self && name == "ActivateEff") self->ActivateEff();
    });
}

void AnimationEvents::onDestroy() {
    // Without this the animator would keep a handler for a component that is gone.
    if (animator_) animator_->animationEvent.unsubscribe(subscription_);
}

void AnimationEvents::ActivateEff() {
    if (objMgr) objMgr->AnimationForEff();
}
