/*
 * Covers a scene change with a captured frame, moving from Idle through Waiting and Shown to
 * Fading and back. hold starts the cycle and update drives it; both work on frame_, the texture
 * that start gives to the picture.
 */
#include "app/core/ScreenHold.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/ScreenCapture.h"

void ScreenHold::start() {
    if (picture) picture->texture = frame_;
    show(false, 1);
}

void ScreenHold::hold(const std::string& loadingScene) {
    auto* capture = engine().find<engine::ScreenCapture>();
    if (!capture) return;
    capture->request(frame_);
    // A changed generation later tells update that the new frame has arrived, not the one from an
    // earlier hold.
    askedAt_ = frame_->generation;
    from_ = engine().scenes().activeSceneName();
    loading_ = loadingScene;
    state_ = State::Waiting;
}

void ScreenHold::show(bool shown, float alpha) {
    if (!picture) return;
    picture->color = {1, 1, 1, alpha};
    picture->gameObject().setActive(shown);
}

void ScreenHold::update() {
    double now = engine().time().time();
    const std::string& active = engine().scenes().activeSceneName();
    if (state_ == State::Idle) return;
    // The hold watches for its frame, the next scene and its fade at the usual pace.
    engine().requestFrame();
    switch (state_) {
        case State::Idle: return;
        case State::Waiting:
            // The frame asked for has been drawn into the picture: the screen as it was.
            if (frame_->generation == askedAt_) return;
            show(true, 1);
            state_ = State::Shown;
            since_ = now;
            return;
        case State::Shown:
            if ((active != from_ && active != loading_) || now - since_ >= kPatience) {
                state_ = State::Fading;
                since_ = now;
            }
            return;
        case State::Fading: {
            // Alpha falls in a straight line: 0.15 s into the 0.3 s fade it is 0.5. At 0 the
            // picture is switched off.
            auto left = static_cast<float>(std::max(0.0, 1 - (now - since_) / kFade));
            show(left > 0, left);
            if (left <= 0) state_ = State::Idle;
            return;
        }
    }
}
