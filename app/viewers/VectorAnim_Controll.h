#pragma once

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/world/VectorAnimation.h"

// A character drawn by the vector-animation player: it loops "idle_1", plays "play_1" once
// when the child taps a collider tagged "COLLECT", and goes back to "idle_1" after it. A tap
// during "play_1" changes nothing. Each tap is heard: the jump with a spring, a tap during
// one with a soft knock. A clip without "idle_1" loops whole, and a tap on it only knocks.
class VectorAnim_Controll : public engine::Component {
public:
    static constexpr const char* kJumpClip = "FriendSnd";
    static constexpr const char* kBusyClip = "WaitSnd";

    engine::Ref<engine::VectorAnimationPlayer> clip;

    void PlayMovie();
    void Callback(engine::VectorAnimationPlayer& stoppedClip);

protected:
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    engine::Signal<engine::VectorAnimationPlayer&>::Id subscription_ = 0;
};
