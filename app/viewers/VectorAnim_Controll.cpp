#include "app/viewers/VectorAnim_Controll.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/world/Camera.h"

void VectorAnim_Controll::start() {
    clip = getComponent<engine::VectorAnimationPlayer>();
    if (!clip || !clip->clip) return;
    clip->playSequence("idle_1", true);
    engine().log().info("sequences: " + std::to_string(clip->clip->sequences().size()));
    for (const auto& s : clip->clip->sequences())
        engine().log().info(s.name + " " + std::to_string(s.start) + " - " + std::to_string(s.end));
    engine::Ref<VectorAnim_Controll> self(this);
    subscription_ = clip->stopped.subscribe([self](engine::VectorAnimationPlayer& p) {
        if (self) self->Callback(p);
    });
}

void VectorAnim_Controll::update() {
    const engine::Input& input = engine().input();
    bool touched = input.getMouseButtonDown(0) || (input.touchCount() > 0 && input.touch(0).phase == engine::TouchPhase::Began);
    if (!touched) return;
    engine::Camera* camera = engine::Camera::main(engine());
    auto* world = engine().find<engine::Physics2D>();
    if (!camera || !world) return;
    engine::Vec2 at = input.touchCount() > 0 ? input.touch(0).position : input.mousePosition();
    engine::Vec2 screen{static_cast<float>(engine().screen().width()), static_cast<float>(engine().screen().height())};
    auto hit = world->getRayIntersection(camera->screenPointToRay(at, screen));
    if (hit && hit->collider->gameObject().compareTag("COLLECT")) PlayMovie();
}

void VectorAnim_Controll::PlayMovie() {
    const engine::VectorClip::Sequence* now = clip ? clip->currentSequence() : nullptr;
    engine().log().info("sequence: " + (now ? now->name : std::string("none")));
    if (!now || now->name != "idle_1") return;
    engine().log().info("click");
    clip->playSequence("play_1");
}

void VectorAnim_Controll::Callback(engine::VectorAnimationPlayer& stoppedClip) {
    if (stoppedClip.currentSequenceIndex() == stoppedClip.sequenceIndex("play_1")) stoppedClip.playSequence("idle_1", true);
}

void VectorAnim_Controll::onDestroy() {
    if (clip) clip->stopped.unsubscribe(subscription_);
}
